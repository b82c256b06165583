// Drives the web page in headless Chromium as a person would: keys in, page text,
// canvas pixels, the speaker's log and the exit report out.
//   node page_test.mjs SITE_DIR FRAME_TOOL
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, serveSite } from './harness.mjs';

const [site, frameTool] = process.argv.slice(2).map((p) => path.resolve(p));
if (!site || !frameTool) {
  console.error('usage: node page_test.mjs SITE_DIR FRAME_TOOL');
  process.exit(2);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'radarscope-web-'));

const { server, origin } = await serveSite(site);
const browser = await launchBrowser(scratch);

const ConnectedRow = ' '.repeat(9) + 'Connected at 9600 baud   ..........';

async function open(page, query = '') {
  await page.goto(origin + query);
}

async function consoleRows(page) {
  return page.evaluate(() => document.getElementById('console').textContent.split('\n'));
}

async function waitForRow(page, row, pattern, timeout = 10000) {
  await page.waitForFunction(
    (r, source) => new RegExp(source).test(document.getElementById('console').textContent.split('\n')[r - 1]),
    { timeout, polling: 20 }, row, pattern.source);
}

async function waitForPrompt(page) {
  await waitForRow(page, 1, /^ {8}Enter authorization code now {44}$/);
}

async function waitForEnd(page, timeout = 15000) {
  await page.waitForFunction(() => window.radarscope.exitCode !== null, { timeout, polling: 20 });
  return page.evaluate(() => ({ code: window.radarscope.exitCode, status: document.getElementById('status').textContent }));
}

async function waitForScreen(page, timeout = 15000) {
  await page.waitForFunction(() => !document.getElementById('screen').hidden, { timeout, polling: 20 });
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Types the code at the prompt and waits for the radar screen.
async function startScope(page, code, query = '') {
  await open(page, query);
  await waitForPrompt(page);
  await page.keyboard.type(code);
  await page.keyboard.press('Enter');
  await waitForScreen(page);
}

async function pressWith(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

async function expectEnd(page, exitCode) {
  const end = await waitForEnd(page);
  check(end.code === exitCode && end.status === `ended with exit code ${exitCode}`,
        `expected "ended with exit code ${exitCode}", the page says "${end.status}"`);
  check(await page.evaluate(() => !document.getElementById('again').hidden), 'no offer to start again');
}

// Non-black pixels of the canvas: the last picture is still there.
async function litPixels(page) {
  return page.evaluate(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] || data[i + 1] || data[i + 2]) ++lit;
    return lit;
  });
}

const tests = {
  async 'prompt, typing with Backspace and Esc, a bad entry ends with 106'(page) {
    await open(page);
    await waitForPrompt(page);
    await page.keyboard.type('3x');
    await page.keyboard.press('Backspace');
    await waitForRow(page, 2, /^3 {79}$/);
    await page.keyboard.type('$7');
    await page.keyboard.press('Escape');
    await waitForRow(page, 2, /^ {80}$/);
    await page.keyboard.type('3abc');
    await page.keyboard.press('Enter');
    await expectEnd(page, 106);
    const rows = await consoleRows(page);
    check(rows[1] === '3abc'.padEnd(80), `row 2 reads "${rows[1]}"`);
    check(/^Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\. *$/.test(rows[2]), `row 3 reads "${rows[2]}"`);
    check(await page.evaluate(() => window.radarscope.audioLog.length === 0), 'the speaker sounded');
  },

  async 'dial-up at code 1: row 10 and its timing'(page) {
    await open(page);
    await waitForPrompt(page);
    await page.evaluate(() => {
      window.addEventListener('keydown', (e) => { if (e.key === 'Enter') window.enterAt = performance.now(); }, true);
      new MutationObserver(() => {
        const row = document.getElementById('console').textContent.split('\n')[9];
        if (row.includes('Connected') && !window.connectedAt) window.connectedAt = performance.now();
      }).observe(document.getElementById('console'), { subtree: true, childList: true, characterData: true });
    });
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await waitForRow(page, 10, /Connected/);
    const rows = await consoleRows(page);
    check(rows[9] === ConnectedRow.padEnd(80), `row 10 reads "${rows[9]}"`);
    // Eleven digits of 50 + 25 ms, a second, ten dots of 100 ms.
    const took = await page.evaluate(() => window.connectedAt - window.enterAt);
    check(Math.abs(took - 2825) <= 2825 * 0.02, `the connected line came ${took.toFixed(1)} ms after Enter, not 2825`);
    const tones = await page.evaluate(() => window.radarscope.audioLog.filter((e) => e.hertz).map((e) => e.hertz));
    check(tones.join() === '1500,1600,1400,1200,1400,1450,1660,1600,1400,1400,1450', `dialled ${tones}`);
    await waitForScreen(page);
  },

  async 'the canvas equals the simulated framebuffer'(page) {
    // 5243: the prelude's pauses wrap to a few milliseconds, the sweep's to 10.5 s, so
    // the picture stands still after the first step.
    await startScope(page, '5243', '?at=2026-06-01T12:00:00');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const read = await page.evaluate(() => {
      const d = window.radarscope.lastClockRead;
      const two = (n) => String(n).padStart(2, '0');
      return [`${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`,
              `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`];
    });
    const ppm = path.join(scratch, 'first-step.ppm');
    execFileSync(frameTool, ['first-step', read[0], read[1], '5243', ppm]);
    const data = fs.readFileSync(ppm);
    const expected = data.subarray(data.length - 640 * 480 * 3).toString('base64');
    const differ = await page.evaluate((base64) => {
      const want = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const have = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
      const wrong = [];
      for (let i = 0; i < 640 * 480; ++i) {
        if (have[4 * i] !== want[3 * i] || have[4 * i + 1] !== want[3 * i + 1] || have[4 * i + 2] !== want[3 * i + 2])
          wrong.push(i);
      }
      return { count: wrong.length, first: wrong.slice(0, 5).map((i) => [i % 640, Math.floor(i / 640)]) };
    }, expected);
    check(differ.count === 0, `${differ.count} pixels differ, first at ${JSON.stringify(differ.first)}`);
  },

  async 'Christmas Eve with ?at=: the alert tones, then the first message'(page) {
    await startScope(page, '1', '?at=2026-12-24T17:59:57');
    // The first message is light red at the top left, outside the scope.
    await page.evaluate(() => {
      const context = document.getElementById('screen').getContext('2d');
      const look = () => {
        const data = context.getImageData(1, 50, 190, 10).data;
        for (let i = 0; i < data.length; i += 4) {
          if (data[i] === 0xff && data[i + 1] === 0x55 && data[i + 2] === 0x55) {
            window.messageAt = performance.now();
            return;
          }
        }
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await page.waitForFunction(() => window.messageAt, { timeout: 15000, polling: 50 });
    const log = await page.evaluate(() => window.radarscope.audioLog.filter((e) => e.at < window.messageAt));
    const warble = log.slice(-6);
    check(warble.map((e) => e.hertz).join() === '1000,1500,1000,1500,1000,0',
          `the tones before the message: ${log.map((e) => e.hertz)}`);
    for (let i = 1; i < warble.length; ++i) {
      const gap = warble[i].at - warble[i - 1].at;
      check(Math.abs(gap - 100) <= 10, `alert tone ${i} lasted ${gap.toFixed(1)} ms`);
      const placed = (warble[i].audioTime - warble[i - 1].audioTime) * 1000;
      check(Math.abs(placed - gap) <= 5, `alert tone ${i} placed ${placed.toFixed(1)} ms apart on the audio clock`);
    }
  },

  async 'q on the scope ends with 0 and keeps the picture'(page) {
    await startScope(page, '0');
    await new Promise((resolve) => setTimeout(resolve, 300));
    await page.keyboard.type('Q');  // uppercase does nothing
    await new Promise((resolve) => setTimeout(resolve, 100));
    check(await page.evaluate(() => window.radarscope.exitCode === null), 'Q ended the run');
    await page.keyboard.type('q');
    await expectEnd(page, 0);
    check(await litPixels(page) > 1000, 'the last picture is gone');
  },

  async 'Alt+F10 ends with 0'(page) {
    await startScope(page, '0');
    await pressWith(page, 'Alt', 'F10');
    await expectEnd(page, 0);
  },

  async 'Ctrl+C at the prompt writes ^C and ends with 255'(page) {
    await open(page);
    await waitForPrompt(page);
    await page.keyboard.type('12');
    await pressWith(page, 'Control', 'c');
    await expectEnd(page, 255);
    const rows = await consoleRows(page);
    check(rows[1] === '12^C'.padEnd(80), `row 2 reads "${rows[1]}"`);
  },

  async 'Ctrl+C on the scope ends with 255'(page) {
    await startScope(page, '0');
    await pressWith(page, 'Control', 'c');
    await expectEnd(page, 255);
    check(await litPixels(page) > 1000, 'the last picture is gone');
  },

  async 'a page frozen for 2 s goes on at its pace, with no burst of steps'(page) {
    await startScope(page, '1');
    const steps = () => page.evaluate(() => Module._WebPollCount());
    const session = await page.createCDPSession();
    await session.send('Page.setWebLifecycleState', { state: 'frozen' });
    await new Promise((resolve) => setTimeout(resolve, 2000));
    await session.send('Page.setWebLifecycleState', { state: 'active' });
    const before = await steps();
    await new Promise((resolve) => setTimeout(resolve, 200));
    // At unit 1 a step takes 2 ms: about 100 in 200 ms; catching up would be 1000 more.
    const taken = (await steps()) - before;
    check(taken >= 50 && taken <= 150, `${taken} steps in the 200 ms after the page came back`);
  },

  async 'a malformed at is reported'(page) {
    for (const at of ['2026-12-24', '2026-02-30T12:00:00', '2026-12-24T24:00:00', 'tomorrow']) {
      await open(page, '?at=' + encodeURIComponent(at));
      await page.waitForFunction(() => document.getElementById('status').className === 'error', { timeout: 5000 });
      const status = await page.evaluate(() => document.getElementById('status').textContent);
      check(status.startsWith('Malformed at=' + at + ':'), `for ${at} the page says "${status}"`);
      const rows = await consoleRows(page);
      check(rows.every((row) => row.trim() === ''), `the program started for ${at}`);
    }
  },
};

let failed = 0;
const only = process.env.WEB_TEST_FILTER ? new RegExp(process.env.WEB_TEST_FILTER) : null;
for (const [name, test] of Object.entries(tests)) {
  if (only && !only.test(name)) continue;
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  const started = Date.now();
  try {
    await test(page);
    check(errors.length === 0, `errors in the page: ${errors.join('; ')}`);
    console.log(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (error) {
    ++failed;
    console.log(`FAIL ${name}: ${error.message}`);
  } finally {
    await page.close();
  }
}
await browser.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
console.log(failed ? `${failed} web test(s) failed` : 'all web tests passed');
process.exit(failed ? 1 : 0);
