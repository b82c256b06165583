// The web page's figures in headless Chromium and Firefox ESR: bytes the page loads,
// the time to the first prompt, CPU of the page at unit 1 (and, beside it, what a
// bare page animating a canvas costs the same browser), the same with the picture
// shrunk (below 1×), the length of a turn of the beam at unit 1, sweep steps per
// second at unit 0. Prints them; asserts nothing.
//   node bench/web_figures.mjs SITE_DIR [SECONDS [BROWSER...]]
// (puppeteer-core from tests/web/node_modules: run `npm ci` there first.)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { browsers, launchBrowser, serveSite } from '../tests/web/harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);

const site = path.resolve(process.argv[2] || path.join(here, '../build-web/site'));
const seconds = Number(process.argv[3] || 10);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'radarscope-web-bench-'));

const chosen = process.argv.length > 4 ? process.argv.slice(4) : browsers;

const { server, origin } = await serveSite(site);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every process: pid -> { parent, command line, CPU seconds of the process and of its
// main thread }.
function processes() {
  const tick = 100;  // USER_HZ
  const cpuOf = (file) => {
    const stat = fs.readFileSync(file, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { parent: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / tick };
  };
  const all = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const { parent, cpu } = cpuOf(`/proc/${entry}/stat`);
      const main = cpuOf(`/proc/${entry}/task/${entry}/stat`).cpu;
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').replace(/\0/g, ' ');
      all.set(Number(entry), { pid: Number(entry), parent, cpu, main, command });
    } catch { /* gone */ }
  }
  return all;
}

// CPU seconds of the browser in all, and of the main threads of its page processes
// (Chromium's renderers, Firefox's content processes): the pages' script, layout and
// painting. One page is open at a time.
function cpuSeconds(browser) {
  const all = processes();
  const root = browser.process().pid;
  const mine = [];
  for (const [pid, p] of all) {
    for (let q = pid; all.has(q); q = all.get(q).parent) {
      if (q === root) { mine.push(p); break; }
    }
  }
  const pages = mine.filter((p) => p.command.includes('--type=renderer') || /-contentproc.*\btab\b/.test(p.command));
  return { all: mine.reduce((sum, p) => sum + p.cpu, 0), pages: pages.reduce((sum, p) => sum + p.main, 0),
           workers: pages.reduce((sum, p) => sum + workerSeconds(p.pid), 0) };
}

// CPU seconds of the page process's worker threads (Chromium's "DedicatedWorker",
// Firefox's "DOM Worker"): where the program runs.
function workerSeconds(pid) {
  let sum = 0;
  try {
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      try {
        if (!/worker/i.test(fs.readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8'))) continue;
        const stat = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        sum += (Number(fields[11]) + Number(fields[12])) / 100;
      } catch { /* gone */ }
    }
  } catch { /* gone */ }
  return sum;
}

async function measure(browser, seconds_) {
  const before = cpuSeconds(browser);
  await sleep(seconds_ * 1000);
  const after = cpuSeconds(browser);
  return { pages: (after.pages - before.pages) / seconds_, all: (after.all - before.all) / seconds_,
           workers: (after.workers - before.workers) / seconds_ };
}

async function startScope(page, code, query) {
  await page.goto(origin + query);
  await page.waitForFunction(() => document.getElementById('console').textContent.includes('Enter authorization'));
  await page.keyboard.type(code);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('screen').hidden, { timeout: 20000 });
  await sleep(1000);
}

// Firefox makes every page that the benchmark evaluates script in (over WebDriver
// BiDi) a debuggee, and then records the script's stack at every promise, timer and
// animation frame request, for the debugger's async stacks (an await then takes four
// to six times as long). A visitor's page is no debuggee and records none: the
// benchmark's Firefox does without them (RADARSCOPE_BENCH_ASYNC_STACKS=1 keeps them).
const firefoxPrefs = process.env.RADARSCOPE_BENCH_ASYNC_STACKS === '1' ? {} : { 'javascript.options.asyncstack': false };

for (const name of chosen) {
  const browser = await launchBrowser(scratch, name, { firefoxPrefs });
  if (name === 'firefox') {
    console.log(`firefox: the debugger's async stacks ${firefoxPrefs['javascript.options.asyncstack'] === false ? 'off' : 'on'}`);
  }
  {
    const page = await browser.newPage();
    const servedBefore = server.served;
    let bytes = 0;
    const files = [];
    page.on('response', async (response) => {
      try {
        const body = await response.buffer();
        bytes += body.length;
        files.push(`${path.basename(new URL(response.url()).pathname) || 'index.html'} ${body.length}`);
      } catch { /* no body */ }
    });
    await page.goto(origin);
    // From the start of the navigation to the prompt on the page.
    const prompt = await page.waitForFunction(
      () => document.getElementById('console').textContent.includes('Enter authorization') && performance.now(),
      { polling: 5 });
    const promptMs = await prompt.jsonValue();
    await sleep(500);
    console.log(`${name}: bytes loaded: ${bytes} (${files.join(', ')})`);
    // A service worker, where the page has one, fetches the site once more to keep it.
    await page.evaluate(() => Promise.race([navigator.serviceWorker ? navigator.serviceWorker.ready : null,
                                            new Promise((resolve) => setTimeout(resolve, 5000))]));
    await sleep(500);
    console.log(`${name}: served by the host in all at the first visit: ${server.served - servedBefore} bytes`);
    console.log(`${name}: the first prompt ${promptMs.toFixed(0)} ms after the navigation started`);
    await page.close();
  }
  let atUnit1;
  // The page and the bare page both show their canvas at 1× (the picture's own size,
  // no scaling by the browser): in the headless default of 800 × 600 the page's
  // introduction and controls leave the picture less than that.
  const viewport = { width: 880, height: 660 };
  {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await startScope(page, '1', '');
    const scale = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width / 640);
    console.log(`${name}: the picture at ${scale.toFixed(2)}× in ${viewport.width} × ${viewport.height}`);
    const own = name === 'chromium' ? await page.metrics() : null;
    atUnit1 = await measure(browser, seconds);
    let ownText = '';
    if (own) {
      const after = await page.metrics();
      ownText = ` (by its own task figures ${((after.TaskDuration - own.TaskDuration) / seconds).toFixed(3)})`;
    }
    console.log(`${name}: unit 1: the page's main thread ${atUnit1.pages.toFixed(3)} CPU s/s${ownText}, ` +
                `the program's worker ${atUnit1.workers.toFixed(3)}, the browser in all ${atUnit1.all.toFixed(3)} CPU s/s`);
    await page.close();
  }
  {
    // What the browser itself costs here for a canvas that changes every frame: a bare
    // page putting a 180 × 60 box into a 640 × 480 canvas at each animation frame.
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.setContent(`<canvas width="640" height="480"></canvas><script>
      const context = document.querySelector('canvas').getContext('2d', { alpha: false, desynchronized: true });
      const picture = new ImageData(640, 480);
      let n = 0;
      const frame = () => {
        context.putImageData(picture, 0, 0, 200, 100 + (++n % 100), 180, 60);
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    </script>`);
    await sleep(1000);
    const bare = await measure(browser, seconds);
    console.log(`${name}: a bare page painting a canvas box every frame: main thread ${bare.pages.toFixed(3)} CPU s/s; ` +
                `the page at unit 1 takes ${(atUnit1.pages / bare.pages).toFixed(2)} times that`);
    await page.close();
  }
  {
    // Below 1×: in 800 × 600 the picture is shown smaller than its pixels (shrunk by
    // the program's thread where it does that).
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    await startScope(page, '1', '');
    const scale = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width / 640);
    const small = await measure(browser, seconds);
    console.log(`${name}: unit 1 at ${scale.toFixed(2)}× in 800 × 600: the page's main thread ${small.pages.toFixed(3)} ` +
                `CPU s/s, the program's worker ${small.workers.toFixed(3)}, the browser in all ${small.all.toFixed(3)}`);
    await page.close();
  }
  {
    // A turn of the beam at unit 1 (361 steps of 2 ms: 722 ms of pauses), over at least
    // 20 s: the steps counted by the program's thread with the moment it counted them
    // where the page tells it, else as the page's thread sees them.
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await startScope(page, '1', '');
    await sleep(1000);
    const steps = () => page.evaluate(async () => (window.radarscope.pollsAt ? window.radarscope.pollsAt()
      : { count: await window.radarscope.pollCount(), at: performance.now() }));
    const start = await steps();
    await sleep(Math.max(20, seconds) * 1000);
    const end = await steps();
    console.log(`${name}: unit 1: a turn of the beam ${((end.at - start.at) / ((end.count - start.count) / 361)).toFixed(2)} ms ` +
                `over ${((end.at - start.at) / 1000).toFixed(1)} s`);
    await page.close();
  }
  {
    const page = await browser.newPage();
    await startScope(page, '0', '?at=2026-12-24T18:00:00');
    const count = () => page.evaluate(() => window.radarscope.pollCount());
    const start = await count();
    const t0 = Date.now();
    await sleep(seconds * 1000);
    const steps = (await count()) - start;
    const rate = steps / ((Date.now() - t0) / 1000);
    console.log(`${name}: unit 0: ${rate.toFixed(0)} sweep steps/s (${(rate / 361).toFixed(1)} revolutions/s)`);
    await page.close();
  }
  await browser.close();
}
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
