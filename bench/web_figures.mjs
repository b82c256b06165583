// The web page's figures in headless Chromium: bytes the page loads, CPU of the page
// at unit 1 (and, beside it, what a bare page animating a canvas costs the same
// browser), sweep steps per second at unit 0. Prints them; asserts nothing.
//   node bench/web_figures.mjs SITE_DIR [SECONDS]
// (puppeteer-core from tests/web/node_modules: run `npm ci` there first.)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchBrowser, serveSite } from '../tests/web/harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);

const site = path.resolve(process.argv[2] || path.join(here, '../build-web/site'));
const seconds = Number(process.argv[3] || 10);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'radarscope-web-bench-'));

const { server, origin } = await serveSite(site);
const browser = await launchBrowser(scratch);

// CPU seconds of the browser and all its processes (renderer, GPU, audio, ...).
function browserCpuSeconds() {
  const tick = 100;  // USER_HZ
  const root = browser.process().pid;
  const parent = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(entry), Number(fields[1]));
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / tick);
    } catch { /* gone */ }
  }
  let total = 0;
  for (const [pid, seconds_] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p)) {
      if (p === root) { total += seconds_; break; }
      if (!parent.has(p)) break;
    }
  }
  return total;
}

async function startScope(page, code, query) {
  await page.goto(origin + query);
  await page.waitForFunction(() => document.getElementById('console').textContent.includes('Enter authorization'));
  await page.keyboard.type(code);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('screen').hidden, { timeout: 20000 });
  await new Promise((resolve) => setTimeout(resolve, 1000));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

{
  const page = await browser.newPage();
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
  await page.waitForFunction(() => document.getElementById('console').textContent.includes('Enter authorization'));
  await sleep(500);
  console.log(`bytes loaded: ${bytes} (${files.join(', ')})`);
  await page.close();
}
{
  const page = await browser.newPage();
  await startScope(page, '1', '');
  const before = await page.metrics();
  const cpuBefore = browserCpuSeconds();
  await sleep(seconds * 1000);
  const after = await page.metrics();
  const cpuAfter = browserCpuSeconds();
  console.log(`unit 1: page main thread ${((after.TaskDuration - before.TaskDuration) / seconds).toFixed(3)} CPU s/s, ` +
              `browser in all ${((cpuAfter - cpuBefore) / seconds).toFixed(3)} CPU s/s`);
  await page.close();
}
{
  // What Chromium itself costs here for a canvas that changes every frame: a bare page
  // putting a 180 × 60 box into a 640 × 480 canvas at each animation frame.
  const page = await browser.newPage();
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
  const before = await page.metrics();
  await sleep(seconds * 1000);
  const after = await page.metrics();
  console.log(`a bare page painting a canvas box every frame: main thread ` +
              `${((after.TaskDuration - before.TaskDuration) / seconds).toFixed(3)} CPU s/s`);
  await page.close();
}
{
  const page = await browser.newPage();
  await startScope(page, '0', '?at=2026-12-24T18:00:00');
  const count = () => page.evaluate(() => Module._WebPollCount());
  const start = await count();
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const steps = (await count()) - start;
  const rate = steps / ((Date.now() - t0) / 1000);
  console.log(`unit 0: ${rate.toFixed(0)} sweep steps/s (${(rate / 361).toFixed(1)} revolutions/s)`);
  await page.close();
}
await browser.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
