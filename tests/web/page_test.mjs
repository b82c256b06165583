// Drives the web page in headless Chromium and Firefox as a person would: keys, taps
// and pastes in; page text, layout, canvas pixels, the speaker's log and the exit
// report out.
//   node page_test.mjs SITE_DIR FRAME_TOOL
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { browsers, launchBrowser, serveSite } from './harness.mjs';

const [site, frameTool] = process.argv.slice(2).map((p) => path.resolve(p));
const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
if (!site || !frameTool) {
  console.error('usage: node page_test.mjs SITE_DIR FRAME_TOOL');
  process.exit(2);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'radarscope-web-'));

// Each test serves the site afresh, on a port (an origin) of its own: what the page's
// service worker keeps for one never answers another.
let origin = null;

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

// A test that does not apply to this browser.
class Skipped extends Error {}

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

// What the page says at the end, by exit code.
const EndWords = {
  0: 'The run ended: q was pressed (exit code 0)',
  106: 'The run ended: the code was not a number (runtime error 106)',
  255: 'The run ended: Ctrl-Break was pressed (exit code 255)',
};

async function expectEnd(page, exitCode) {
  const end = await waitForEnd(page);
  check(end.code === exitCode && end.status === EndWords[exitCode],
        `expected "${EndWords[exitCode]}" (${exitCode}), the page says "${end.status}" (${end.code})`);
  check(await page.evaluate(() => !document.getElementById('again').hidden), 'no offer to start again');
}

// Out of fullscreen at the end, with the page's word on the end and Start again in view,
// Start again with the focus.
async function expectEndInView(page) {
  await page.waitForFunction(() => {
    const inView = (element) => {
      const r = element.getBoundingClientRect();
      return !element.hidden && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight &&
        document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)?.closest('#' + element.id) === element;
    };
    return document.fullscreenElement === null && inView(document.getElementById('status')) &&
      inView(document.getElementById('again')) && document.activeElement.id === 'again';
  }, { timeout: 5000, polling: 50 }).catch(() => check(false, 'the end is not in view (still fullscreen, or covered), or Start again has not the focus'));
}

// Non-black pixels of the canvas: the last picture is still there.
async function litPixels(page) {
  return page.evaluate(async () => {
    const data = await window.radarscope.picture(0, 0, 640, 480);
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] || data[i + 1] || data[i + 2]) ++lit;
    return lit;
  });
}

// The simulated machine's framebuffer after the first sweep step at the moment the
// page's program last read its clock, as RGB bytes in base64; `shrunk` ({ width,
// height }, below 640 × 480): shrunk to that size as the displays below 1:1 shrink it.
async function simulatedFirstStep(page, shrunk = null) {
  const read = await page.evaluate(async () => {
    const d = await window.radarscope.clockRead();
    const two = (n) => String(n).padStart(2, '0');
    return [`${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`,
            `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`];
  });
  const ppm = path.join(scratch, 'first-step.ppm');
  execFileSync(frameTool, ['first-step', read[0], read[1], '5243', ppm]);
  let size = 640 * 480 * 3;
  if (shrunk) {
    execFileSync(frameTool, ['shrink', ppm, String(shrunk.width), String(shrunk.height), ppm]);
    size = shrunk.width * shrunk.height * 3;
  }
  const data = fs.readFileSync(ppm);
  return data.subarray(data.length - size).toString('base64');
}

// The pixels of the RGBA picture `have` (640 × 480) that differ from the RGB bytes
// `want`: how many, and the first few.
const differing = `(have, want) => {
  const wrong = [];
  for (let i = 0; i < 640 * 480; ++i) {
    if (have[4 * i] !== want[3 * i] || have[4 * i + 1] !== want[3 * i + 1] || have[4 * i + 2] !== want[3 * i + 2])
      wrong.push(i);
  }
  return { count: wrong.length, first: wrong.slice(0, 5).map((i) => [i % 640, Math.floor(i / 640)]) };
}`;

// The picture after the first sweep step equals the simulated machine's, pixel for
// pixel (at 1×, where the canvas holds the picture itself).
async function expectFirstStep(page) {
  await page.setViewport({ width: 1024, height: 768 });
  // 5243: the prelude's pauses wrap to a few milliseconds, the sweep's to 10.5 s, so
  // the picture stands still after the first step.
  await startScope(page, '5243', '?at=2026-06-01T12:00:00');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const scale = await page.evaluate(() => window.radarscope.scale);
  check(scale >= 1, `the picture is shown at ${scale}×`);
  const expected = await simulatedFirstStep(page);
  const differ = await page.evaluate(async (base64, compare) => {
    const want = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    return eval(compare)(await window.radarscope.picture(0, 0, 640, 480), want);
  }, expected, differing);
  check(differ.count === 0, `${differ.count} pixels differ, first at ${JSON.stringify(differ.first)}`);
}

// The downloads the page offers, caught as it clicks their links (and not saved):
// `downloads(page)` resolves to [{ name, bytes }] (bytes a Buffer) for those so far.
async function catchDownloads(page) {
  await page.evaluateOnNewDocument(() => {
    window.downloads = [];
    document.addEventListener('click', (event) => {
      const link = event.target instanceof HTMLAnchorElement && event.target.download ? event.target : null;
      if (!link) return;
      event.preventDefault();
      window.downloads.push(fetch(link.href).then((response) => response.blob()).then((blob) => new Promise((resolve) => {
        const reader = new FileReader();
        reader.onload = () => resolve({ name: link.download, base64: reader.result.slice(reader.result.indexOf(';base64,') + 8) });
        reader.readAsDataURL(blob);
      })));
    }, true);
  });
}
async function downloads(page) {
  const list = await page.evaluate(() => Promise.all(window.downloads));
  return list.map(({ name, base64 }) => ({ name, bytes: Buffer.from(base64, 'base64') }));
}

// The 16 colours of the PC, as a saved picture's palette holds them.
const PcColours = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                   0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

// A PNG's chunks: [{ type, data }].
function pngChunks(bytes) {
  check(bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])), 'not a PNG');
  const chunks = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    chunks.push({ type: bytes.toString('latin1', at + 4, at + 8), data: bytes.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  return chunks;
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
    // The console's text, selected with the mouse, stays selected to be copied.
    const box = await page.evaluate(() => {
      const r = document.getElementById('console').getBoundingClientRect();
      return { left: r.left, top: r.top, row: r.height / 25 };
    });
    await page.mouse.move(box.left + 2, box.top + box.row / 2);
    await page.mouse.down();
    await page.mouse.move(box.left + 200, box.top + 2.5 * box.row, { steps: 5 });
    await page.mouse.up();
    const selected = await page.evaluate(() => String(window.getSelection()));
    check(selected.includes('Enter authorization code now') && selected.includes('3abc'),
          `after a drag over the console the selection holds "${selected}"`);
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
    // A screen reader hears each line once, in order, those written over in place
    // too: the dots' row once, not per dot.
    const spoken = await page.evaluate(() =>
      Array.from(document.getElementById('spoken').children, (line) => line.textContent));
    const lines = ['Enter authorization code now', '1', 'Dialing NORAD Remote Radar Service', 'Waiting for connect',
                   ConnectedRow.trim()];
    check(JSON.stringify(spoken) === JSON.stringify(lines), `the page said ${JSON.stringify(spoken)}`);
  },

  async 'the accessibility tree during the dial-up: each line once, no row of spaces'(page) {
    // At code 1, and at code 0, where no pause lets the page see a line before the next
    // is written over it.
    for (const [code, until] of [['1', /Waiting for connect +\.\.\./], ['0', /Connected/]]) {
      await open(page);
      await waitForPrompt(page);
      await page.keyboard.type(code);
      await page.keyboard.press('Enter');
      // Written over "Dialing ..." in place, and three of its dots after it (or all).
      await waitForRow(page, 10, until);
      const texts = [];
      const walk = (node) => {
        if (node.name) texts.push(node.name);
        for (const child of node.children || []) walk(child);
      };
      walk(await page.accessibility.snapshot());
      const heard = (line) => texts.filter((text) => text.includes(line)).length;
      for (const line of ['Enter authorization code now', 'Dialing NORAD Remote Radar Service', 'Waiting for connect']) {
        check(heard(line) === 1, `code ${code}: "${line}" is in the tree ${heard(line)} times: ${JSON.stringify(texts)}`);
      }
      // (A dot heard on its own would have brought "Waiting for connect" again.)
      const blank = texts.filter((text) => /^\s{2,}$/.test(text));
      check(blank.length === 0, `code ${code}: ${blank.length} rows of spaces in the tree`);
    }
  },

  async 'the dial tones, the first too, as long as the simulated machine\'s, at codes 1 and 3'(page, browserName) {
    for (const code of ['1', '3']) {
      // The simulated machine's speaker calls: "MS HERTZ" a line, from the code's Enter.
      const simulated = execFileSync(frameTool, ['tones', code], { encoding: 'utf8' }).trim().split('\n')
        .map((line) => line.split(' ').map(Number));
      await open(page);
      await waitForPrompt(page);
      await page.keyboard.type(code);
      await page.keyboard.press('Enter');
      await page.waitForFunction((n) => window.radarscope.audioLog.length >= n, { timeout: 15000, polling: 20 },
                                 simulated.length);
      // The last tone's end is placed on the audio clock once the clock runs.
      await new Promise((resolve) => setTimeout(resolve, 200));
      const log = await page.evaluate(() => window.radarscope.audioLog.map((e) => [e.at, e.hertz, e.audioTime]));
      check(log.map((e) => e[1]).join() === simulated.map((e) => e[1]).join(), `code ${code}: the tones ${log.map((e) => e[1])}`);
      for (let i = 0; i + 1 < simulated.length; i += 2) {
        const want = simulated[i + 1][0] - simulated[i][0];
        const called = log[i + 1][0] - log[i][0];
        // Firefox's timers in a worker fire late by up to 15 ms.
        const slack = browserName === 'chromium' ? 2 : 20;
        check(Math.abs(called - want) <= slack, `code ${code}: tone ${i / 2 + 1} called for ${called.toFixed(1)} ms, not ${want}`);
        // Firefox here has no sound output, and its audio clock never runs.
        if (browserName !== 'chromium') continue;
        const sounded = (log[i + 1][2] - log[i][2]) * 1000;
        check(Math.abs(sounded - called) <= 0.5 && Math.abs(sounded - want) <= 2,
              `code ${code}: tone ${i / 2 + 1} sounds ${sounded.toFixed(1)} ms, called for ${called.toFixed(1)}, not ${want}`);
      }
    }
  },

  async 'the canvas equals the simulated framebuffer'(page) {
    await expectFirstStep(page);
  },

  async 'painted by the page where the worker cannot draw on the canvas, the canvas is the same'(page) {
    await page.evaluateOnNewDocument(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
    await expectFirstStep(page);
  },

  async 'Save picture at 0.85×: the 640 × 480 picture in the 16 colours, as the simulated machine drew it'(page) {
    await catchDownloads(page);
    await page.setViewport({ width: 800, height: 600 });
    await startScope(page, '5243', '?at=2026-06-01T12:00:00');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const scale = await page.evaluate(() => window.radarscope.scale);
    check(scale < 1, `the picture is shown at ${scale}×`);
    await page.click('#save');
    await page.waitForFunction(() => window.downloads.length === 1, { timeout: 5000, polling: 20 });
    const [picture] = await downloads(page);
    check(/^radarscope-2026-06-01-1200\d\d\.png$/.test(picture.name), `saved as ${picture.name}`);
    const chunks = pngChunks(picture.bytes);
    const header = chunks[0].data;
    check(chunks[0].type === 'IHDR' && header.readUInt32BE(0) === 640 && header.readUInt32BE(4) === 480,
          `the PNG is not 640 × 480: ${chunks[0].type} ${header.toString('hex')}`);
    check(header[9] === 3 && header[8] === 4, `not 4-bit palette colours: depth ${header[8]}, type ${header[9]}`);
    const plte = chunks.find((c) => c.type === 'PLTE').data;
    const colours = Array.from({ length: plte.length / 3 }, (_, n) => plte.readUIntBE(3 * n, 3));
    check(colours.join() === PcColours.join(), `the palette: ${colours.map((c) => c.toString(16))}`);
    // As the browser reads the file.
    const expected = await simulatedFirstStep(page);
    const differ = await page.evaluate(async (png, base64, compare) => {
      const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(640, 480);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const want = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      return eval(compare)(context.getImageData(0, 0, 640, 480).data, want);
    }, picture.bytes.toString('base64'), expected, differing);
    check(differ.count === 0, `${differ.count} pixels differ, first at ${JSON.stringify(differ.first)}`);
    const after = await page.evaluate(() => ({
      status: document.getElementById('status').textContent, focus: document.activeElement.id }));
    check(after.status === `Picture saved as ${picture.name}`, `the page says "${after.status}"`);
    check(after.focus === 'monitor', `after the click the focus is on "${after.focus}"`);
  },

  async 'Share copies a link to this moment, and the link starts the page at its time'(page) {
    // The clipboard's way, also where the browser could share.
    await page.evaluateOnNewDocument(() => { delete Navigator.prototype.share; });
    const opened = Date.now();
    await open(page, '?at=2026-12-24T17:59:30');
    await waitForPrompt(page);
    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Link to this moment copied: '),
                               { timeout: 5000, polling: 20 });
    const clicked = Date.now();
    const shown = await page.evaluate(() => ({
      link: document.querySelector('#status a').href, focus: document.activeElement.id }));
    check(shown.focus === 'keys', `after the click the focus is on "${shown.focus}"`);
    // What the clipboard holds, pasted into a box of the test's own.
    await page.evaluate(() => {
      const box = document.createElement('textarea');
      document.body.appendChild(box);
      box.focus();
      window.pasted = new Promise((resolve) => box.addEventListener('paste', (e) => resolve(e.clipboardData.getData('text/plain'))));
    });
    await pressWith(page, 'Control', 'v');
    const copied = await page.evaluate(() => window.pasted);
    check(copied === shown.link, `the clipboard holds "${copied}", the page shows "${shown.link}"`);
    const m = /^\?at=2026-12-24T(\d\d):(\d\d):(\d\d)$/.exec(copied.slice(origin.length));
    check(copied.startsWith(origin) && m, `the link is ${copied}`);
    const seconds = (h, mi, se) => Number(h) * 3600 + Number(mi) * 60 + Number(se);
    const at = seconds(...m.slice(1));
    const start = seconds(17, 59, 30);
    check(at >= start && at <= start + Math.ceil((clicked - opened) / 1000), `the link is to ${m.slice(1).join(':')}`);
    // Opened, it starts at that moment: the clock box reads it.
    const again = Date.now();
    await startScope(page, '5243', copied.slice(origin.length));
    const texts = await page.evaluate(() => Array.from(document.getElementById('screen-texts').children, (e) => e.textContent));
    const clock = texts.map((text) => /^(\d\d):(\d\d):(\d\d)$/.exec(text)).find(Boolean);
    check(clock && texts.includes('12/24/2026'), `the screen's texts: ${JSON.stringify(texts)}`);
    const read = seconds(...clock.slice(1));
    check(read >= at && read <= at + Math.ceil((Date.now() - again) / 1000), `the clock box reads ${clock[0]}, not ${m.slice(1).join(':')}`);
  },

  async '?at= without seconds starts the show at :00'(page) {
    await startScope(page, '0', '?at=2026-12-24T18:00');
    const texts = await page.evaluate(() => Array.from(document.getElementById('screen-texts').children, (e) => e.textContent));
    check(texts.includes('12/24/2026') && texts.some((text) => /^18:00:0\d$/.test(text)), `the screen's texts: ${JSON.stringify(texts)}`);
  },

  async 'Record, then Stop recording: a WebM of the picture and its sound'(page) {
    await catchDownloads(page);
    await startScope(page, '0', '?at=2026-06-01T12:00:00');
    if (await page.evaluate(() => document.getElementById('record').hidden)) throw new Skipped('the browser cannot record');
    await page.click('#record');
    const during = await page.evaluate(() => ({
      button: document.getElementById('record').textContent, focus: document.activeElement.id }));
    check(during.button === 'Stop recording' && during.focus === 'monitor', `recording: ${JSON.stringify(during)}`);
    // Until the recorder has handed over its first chunk: a recording stopped before
    // any offers nothing. Chromium hands one over a second after the start; Firefox ESR
    // here about ten seconds after, later on a loaded machine.
    await page.waitForFunction(() => window.radarscope.recordedBytes > 0, { timeout: 45000, polling: 50 });
    await page.click('#record');
    await page.waitForFunction(() => window.downloads.length === 1, { timeout: 10000, polling: 20 });
    const [video] = await downloads(page);
    check(/^radarscope-2026-06-01-1200\d\d\.webm$/.test(video.name), `saved as ${video.name}`);
    // A WebM (Matroska's EBML header) with a video track and an Opus sound track, which
    // the browser plays as 640 × 480.
    check(video.bytes.subarray(0, 4).equals(Buffer.from([0x1a, 0x45, 0xdf, 0xa3])), `the file begins ${video.bytes.subarray(0, 4).toString('hex')}`);
    check(video.bytes.includes('webm') && video.bytes.includes('V_VP') && video.bytes.includes('A_OPUS'),
          `no WebM with VP8 or VP9 and Opus tracks in ${video.bytes.length} bytes`);
    const size = await page.evaluate((base64) => new Promise((resolve) => {
      const player = document.createElement('video');
      player.muted = true;
      player.onloadedmetadata = () => resolve(`${player.videoWidth} × ${player.videoHeight}`);
      player.onerror = () => resolve('not playable');
      player.src = URL.createObjectURL(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], { type: 'video/webm' }));
    }), video.bytes.toString('base64'));
    check(size === '640 × 480', `the recording is ${size}`);
    const after = await page.evaluate(() => ({
      button: document.getElementById('record').textContent, status: document.getElementById('status').textContent }));
    check(after.button === 'Record' && after.status === `Recording saved as ${video.name}`, `after: ${JSON.stringify(after)}`);
    // Stop ends the run and the recording with it (once it has something to offer, as
    // above).
    await page.click('#record');
    await page.waitForFunction(() => window.radarscope.recordedBytes > 0, { timeout: 45000, polling: 50 });
    await page.click('#stop');
    await page.waitForFunction(() => window.downloads.length === 2, { timeout: 10000, polling: 20 });
    const [, last] = await downloads(page);
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    check(status === `Stopped; recording saved as ${last.name}` && last.bytes.length > 0,
          `after Stop the page says "${status}", of ${last.bytes.length} bytes`);
  },

  async 'Christmas Eve with ?at=: the alert tones, then the first message'(page, browserName) {
    await startScope(page, '1', '?at=2026-12-24T17:59:57');
    // The first message is light red at the top left, outside the scope. The tones heard
    // before it are those the page had been told of when it was seen: the speaker and the
    // picture come from the program's thread in the order it made them, while a tone's
    // time, read on that thread's clock, can come out later than the moment the page sees
    // the picture that followed it (seen in Firefox).
    await page.evaluate(() => {
      const look = async () => {
        const data = await window.radarscope.picture(1, 50, 190, 10);
        for (let i = 0; i < data.length; i += 4) {
          if (data[i] === 0xff && data[i + 1] === 0x55 && data[i + 2] === 0x55) {
            window.messageAt = performance.now();
            window.tonesBeforeMessage = window.radarscope.audioLog.length;
            return;
          }
        }
        setTimeout(look, 5);
      };
      look();
    });
    await page.waitForFunction(() => window.messageAt, { timeout: 15000, polling: 50 });
    const log = await page.evaluate(() => window.radarscope.audioLog.slice(0, window.tonesBeforeMessage));
    const warble = log.slice(-6);
    check(warble.map((e) => e.hertz).join() === '1000,1500,1000,1500,1000,0',
          `the tones before the message: ${log.map((e) => e.hertz)}`);
    for (let i = 1; i < warble.length; ++i) {
      const gap = warble[i].at - warble[i - 1].at;
      check(Math.abs(gap - 100) <= 10, `alert tone ${i} lasted ${gap.toFixed(1)} ms`);
      // Firefox here has no sound output, and its audio clock never runs.
      if (browserName !== 'chromium') continue;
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

  async 'at code 1 a turn of the beam takes as long as on the simulated machine, over 20 s'(page) {
    // 361 steps of 2 ms: 722 ms on the simulated machine. The figure to 0.1 % is the
    // benchmark's; here a drift of 0.4 % fails (a loaded machine's stalls make a turn
    // longer, so that much is left for them).
    await startScope(page, '1');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const steps = () => page.evaluate(() => window.radarscope.pollsAt());
    const before = await steps();
    await new Promise((resolve) => setTimeout(resolve, 20000));
    const after = await steps();
    const turn = (after.at - before.at) / ((after.count - before.count) / 361);
    check(Math.abs(turn - 722) <= 722 * 0.004, `a turn took ${turn.toFixed(2)} ms, not 722`);
  },

  async 'a page frozen for 2 s goes on at its pace, with no burst of steps'(page) {
    await startScope(page, '1');
    const steps = () => page.evaluate(() => window.radarscope.pollCount());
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

  async './web serve with port 8080 taken serves on the next free one and says where'(page) {
    // Taken here, unless something else has it already.
    const holder = net.createServer();
    await new Promise((resolve) => {
      holder.once('error', resolve);
      holder.listen(8080, '127.0.0.1', resolve);
    });
    const server = spawn(path.join(top, 'web'), ['serve'], { stdio: ['ignore', 'pipe', 'pipe'] });
    try {
      let out = '';
      let err = '';
      server.stderr.on('data', (chunk) => { err += chunk; });
      const line = await new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no address in 60 s; it said ${JSON.stringify(err.slice(-300))}`)), 60000);
        server.stdout.on('data', (chunk) => {
          out += chunk;
          if (out.includes('\n')) {
            clearTimeout(timer);
            resolve(out.split('\n')[0]);
          }
        });
        server.on('exit', (code) => reject(new Error(`./web ended with ${code}: ${err.slice(-300)}`)));
      });
      const m = /^radarscope: (http:\/\/127\.0\.0\.1:(\d+)\/) \(Ctrl\+C stops the server\)$/.exec(line);
      check(m && m[2] !== '8080', `./web said "${line}"`);
      check(err.includes('radarscope: port 8080 is taken; trying 8081\n') && !err.includes('Traceback'),
            `./web said on stderr: ${JSON.stringify(err.slice(-300))}`);
      const wasm = await fetch(m[1] + 'radarscope.wasm');
      check(wasm.headers.get('content-type') === 'application/wasm', `radarscope.wasm came as ${wasm.headers.get('content-type')}`);
      await page.goto(m[1]);
      await waitForPrompt(page);
    } finally {
      server.kill('SIGINT');
      await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.once('exit', resolve)));
      holder.close();
    }
  },

  async 'after one visit to the page in a folder of the host, it runs with the network cut: the prompt, the dial-up'(page, browserName) {
    // The site's folder served as a folder of the host's.
    const served = await serveSite(path.dirname(site));
    const address = `${served.origin}${path.basename(site)}/`;
    await page.goto(address);
    await waitForPrompt(page);
    // Once its service worker is there, it has kept every file of the page.
    const kept = await page.evaluate(() => Promise.race([navigator.serviceWorker.ready.then(() => true),
                                                         new Promise((resolve) => setTimeout(resolve, 10000, false))]));
    check(kept, 'no service worker after 10 s');
    served.server.close();
    served.server.closeAllConnections();
    if (browserName === 'chromium') await page.setOfflineMode(true);  // (Firefox's driver has no offline mode)
    const gone = await fetch(address).then(() => false, () => true);
    check(gone, 'the site is still served');
    await page.reload();
    await waitForPrompt(page);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await waitForRow(page, 10, /Connected/);
    await waitForScreen(page);
  },

  async 'a new build of the site replaces the kept one at the next visit, whole'(page) {
    // A copy of the site, then a new build of it: another page, its service worker
    // written again as the build writes it.
    const copy = fs.mkdtempSync(path.join(scratch, 'site-'));
    fs.cpSync(site, copy, { recursive: true });
    const served = await serveSite(copy);
    try {
      // Each visit in a tab of its own, the last one closed.
      let tab = page;
      const intro = async () => {
        if (tab !== page) await tab.close();
        tab = await page.browser().newPage();
        await tab.goto(served.origin);
        await waitForPrompt(tab);
        return tab.evaluate(() => document.getElementById('intro').textContent.split(':')[0]);
      };
      const kept = () => tab.evaluate(() => navigator.serviceWorker.ready.then(() => caches.keys()));
      check((await intro()).startsWith('A re-creation'), 'the first visit');
      const first = await kept();
      const index = path.join(copy, 'index.html');
      fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('A re-creation', 'The new build'));
      const files = [...fs.readFileSync(path.join(copy, 'service-worker.js'), 'utf8').matchAll(/^ {2}'([^']+)': '/gm)]
        .map((m) => m[1]);
      execFileSync('cmake', [`-DSITE=${copy}`, `-DTEMPLATE=${top}/src/machines/web/page/service-worker.js.in`,
                             `-DFILES=${files.join(';')}`, '-P', `${top}/src/machines/web/make_service_worker.cmake`]);
      // The visit that finds it still runs the kept build, whole, and fetches the new one.
      check((await intro()).startsWith('A re-creation'), 'the visit after the new build ran it at once');
      // Fetched: a worker waits with it, or (where it has already taken over) its cache
      // is there beside the kept one.
      const fetched = await tab.evaluate(async (kept) => {
        for (const began = performance.now(); performance.now() - began < 20000;) {
          const registration = await navigator.serviceWorker.getRegistration();
          if (registration && registration.waiting) return true;
          if ((await caches.keys()).some((name) => !kept.includes(name))) return true;
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
        return false;
      }, first);
      check(fetched, 'the new build was not fetched in 20 s');
      // The next runs the new one, and only the new one is kept.
      check((await intro()).startsWith('The new build'), 'the next visit did not run the new build');
      const now = await kept();
      check(now.length === 1 && first.length === 1 && now[0] !== first[0], `kept before ${first}, now ${now}`);
      if (tab !== page) await tab.close();
    } finally {
      served.server.close();
      served.server.closeAllConnections();
    }
  },

  async 'scripts served as text with nosniff: the page says why it cannot start'(page) {
    const wrong = await serveSite(site, { wrongTypes: true });
    try {
      await page.goto(wrong.origin);
      await page.waitForFunction(() => document.getElementById('status').className === 'error', { timeout: 5000 });
      const status = await page.evaluate(() => document.getElementById('status').textContent);
      check(status.startsWith('radarscope could not start: page.js did not load as a script'), `the page says "${status}"`);
    } finally {
      wrong.server.close();
    }
  },

  async 'a malformed at is reported, and Start runs on the computer\'s clock'(page) {
    for (const at of ['2026-12-24', '2026-02-30T12:00:00', '2026-12-24T24:00:00', '2026-12-24T18:0', 'tomorrow']) {
      await open(page, '?at=' + encodeURIComponent(at));
      await page.waitForFunction(() => document.getElementById('status').className === 'error', { timeout: 5000 });
      const status = await page.evaluate(() => document.getElementById('status').textContent);
      check(status.startsWith('Malformed at=' + at + ': expected a local time as YYYY-MM-DDTHH:MM:SS or YYYY-MM-DDTHH:MM'),
            `for ${at} the page says "${status}"`);
      const rows = await consoleRows(page);
      check(rows.every((row) => row.trim() === ''), `the program started for ${at}`);
      const start = await page.evaluate(() => {
        const button = document.getElementById('again');
        return !button.hidden && button.textContent;
      });
      check(start === 'Start', `for ${at} no Start is offered (${start})`);
      const shownButtons = await page.evaluate(() =>
        [...document.querySelectorAll('#controls > *')].filter((e) => !e.hidden).map((e) => e.id));
      check(JSON.stringify(shownButtons) === '["again"]', `for ${at} the page shows ${shownButtons} without a run`);
    }
    await open(page, '?x=1&at=tomorrow');
    await page.waitForFunction(() => document.getElementById('status').className === 'error', { timeout: 5000 });
    await page.click('#again');
    await waitForPrompt(page);
    await page.keyboard.type('0');
    await page.keyboard.press('Enter');
    await waitForScreen(page);
    const started = await page.evaluate(async () => ({
      search: location.search, clock: (await window.radarscope.clockRead()).getTime(), now: Date.now() }));
    check(started.search === '?x=1' && Math.abs(started.clock - started.now) < 5000, `after Start: ${JSON.stringify(started)}`);
    await open(page, '?at=' + '9'.repeat(10000));
    await page.waitForFunction(() => document.getElementById('status').className === 'error', { timeout: 5000 });
    const shown = await page.evaluate(() => ({
      text: document.getElementById('status').textContent,
      wide: document.documentElement.scrollWidth > document.documentElement.clientWidth,
    }));
    check(shown.text.startsWith('Malformed at=' + '9'.repeat(40) + '…:'), `the page says "${shown.text.slice(0, 80)}"`);
    check(!shown.wide, 'the message does not wrap');
  },

  // The monitor in view, whole and unscrolled, at the scale the page chooses: "even"
  // puts each picture pixel on a whole number of device pixels, "fit" is the largest
  // that fits.
  async 'every viewport: the picture whole, in view, at its scale'(page, browserName) {
    const cases = [
      { width: 320, height: 568, ratio: 2, touch: true, scale: 'fit' },
      { width: 390, height: 844, ratio: 3, touch: true, scale: 'fit' },
      // Held sideways: the buttons beside the picture, which takes the height.
      { width: 844, height: 390, ratio: 3, touch: true, scale: 'fit', beside: true },
      { width: 568, height: 320, ratio: 2, touch: true, scale: 'fit', beside: true },
      { width: 768, height: 1024, ratio: 2, scale: 1 },
      { width: 1280, height: 800, ratio: 1, scale: 'fit' },
      { width: 1920, height: 1080, ratio: 1, scale: 2 },
      { width: 1500, height: 1100, ratio: 1.5, scale: 2 },
    ];
    for (const c of cases) {
      const touch = c.touch && browserName === 'chromium';  // Firefox's driver emulates no touch
      await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.ratio,
                               hasTouch: touch, isMobile: touch });
      await open(page);
      await waitForPrompt(page);
      const m = await page.evaluate(() => {
        const box = (id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width };
        };
        const html = document.documentElement;
        return {
          monitor: box('monitor'), controls: box('controls'), q: box('q'), main: box('page'),
          ratio: window.devicePixelRatio, innerWidth: window.innerWidth, innerHeight: window.innerHeight,
          clientWidth: html.clientWidth, scrollWidth: html.scrollWidth, scrollHeight: html.scrollHeight,
          qShown: !document.getElementById('q').hidden,
        };
      });
      const where = `${c.width} × ${c.height} at ${c.ratio}×`;
      const scale = m.monitor.width / 640;
      check(m.ratio === c.ratio, `${where}: devicePixelRatio ${m.ratio}`);
      check(m.monitor.left >= 0 && m.monitor.right <= m.clientWidth && m.monitor.top >= 0 &&
            m.controls.bottom <= m.innerHeight + 0.5, `${where}: out of view: ${JSON.stringify(m)}`);
      check(m.scrollWidth <= m.clientWidth && m.scrollHeight <= m.innerHeight, `${where}: the page scrolls`);
      if (c.beside) {
        // (Or the whole device pixels per pixel near that.)
        check(m.monitor.bottom - m.monitor.top >= 0.8 * (m.innerHeight - 16) && m.controls.left >= m.monitor.right,
              `${where}: the picture does not take the height, the buttons beside it: ${JSON.stringify(m)}`);
      } else if (c.scale === 'fit') {
        const fills = Math.abs(m.monitor.width - (m.clientWidth - 16)) <= 1 || Math.abs(m.main.bottom - m.innerHeight) <= 1;
        check(fills, `${where}: ${scale.toFixed(3)}× is not the largest that fits`);
      } else {
        check(Math.abs(scale - c.scale) < 1e-6, `${where}: ${scale}×, not ${c.scale}×`);
        const onPixel = (v) => Math.abs(v * m.ratio - Math.round(v * m.ratio)) < 0.02;
        check(onPixel(m.monitor.left) && onPixel(m.monitor.top), `${where}: the picture's corner is off the device pixels`);
      }
      if (c.width === 1280) check(scale > 1, `${where}: ${scale}×`);
      if (touch) {
        const placed = c.beside ? m.q.left >= m.monitor.right : m.q.top >= m.monitor.bottom;
        check(m.qShown && placed && m.q.bottom <= m.innerHeight,
              `${where}: the on-screen q is not ${c.beside ? 'beside' : 'below'} the picture, in view`);
      }
    }
  },

  // Where the picture covers fewer device pixels than it has, the page shrinks it to
  // them; what the browser then shows (a screenshot at the device's pixels) keeps every
  // line. Where it covers more (the phone in landscape), each pixel shows. `from`: the
  // window made that small from a larger one, on the radar screen; `pagePaints`: where
  // the worker cannot draw on the canvas (the last case: it stays so for the page).
  async 'below 1× the picture shown is the picture shrunk by its strongest colours, its lines whole'(page, browserName) {
    const cases = [
      { width: 800, height: 600, ratio: 1, from: { width: 1280, height: 1024 } },
      { width: 320, height: 568, ratio: 2, touch: true },
      { width: 844, height: 390, ratio: 3, touch: true, landscape: true },
      { width: 800, height: 600, ratio: 1, pagePaints: true },
    ];
    const LightRed = 0xff5555;
    const LightBlue = 0x5555ff;
    for (const c of cases) {
      const touch = c.touch && browserName === 'chromium';
      const viewport = { width: c.width, height: c.height, deviceScaleFactor: c.ratio, hasTouch: touch,
                         isMobile: touch, isLandscape: Boolean(c.landscape) };
      if (c.pagePaints) await page.evaluateOnNewDocument(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
      await page.setViewport(c.from ? { ...viewport, ...c.from } : viewport);
      await startScope(page, '5243', '?at=2026-06-01T12:00:00');
      await new Promise((resolve) => setTimeout(resolve, 1000));
      if (c.from) {
        await page.setViewport(viewport);
        await new Promise((resolve) => setTimeout(resolve, 500));
      }
      const where = `${c.width} × ${c.height} at ${c.ratio}×${c.from ? ' (made smaller)' : ''}${c.pagePaints ? ' (painted by the page)' : ''}`;
      const box = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
      });
      const shot = await page.screenshot({ clip: box });
      // The screenshot's pixels, as RGB numbers row by row, read as the browser reads it.
      const seen = await page.evaluate(async (png) => {
        const bytes = Uint8Array.from(atob(png), (ch) => ch.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        const rgb = [];
        for (let i = 0; i < data.length; i += 4) rgb.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        return { width: bitmap.width, height: bitmap.height, rgb };
      }, shot.toString('base64'));
      // The picture as seen: the device pixels themselves below 1×, else each picture
      // pixel read at the middle of the device pixels it covers.
      const below = seen.width < 640;
      const width = below ? seen.width : 640;
      const height = below ? seen.height : 480;
      const at = (x, y) => (below ? seen.rgb[y * seen.width + x]
        : seen.rgb[Math.floor(((y + 0.5) * seen.height) / 480) * seen.width + Math.floor(((x + 0.5) * seen.width) / 640)]);
      check(below === (c.width !== 844), `${where}: the picture covers ${seen.width} × ${seen.height} device pixels`);
      // The whole picture, its header's letters among it, is the simulated one shrunk.
      const want = Buffer.from(await simulatedFirstStep(page, below ? { width, height } : null), 'base64');
      let differ = 0;
      let first = null;
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          const i = 3 * (y * width + x);
          if (at(x, y) !== ((want[i] << 16) | (want[i + 1] << 8) | want[i + 2])) {
            ++differ;
            first = first || [x, y];
          }
        }
      }
      check(differ === 0, `${where}: ${differ} of ${width} × ${height} pixels differ from the simulated picture shrunk, first at ${first}`);
      // The date box (440, 360)-(550, 420): its four edges whole lines of light red.
      const sx = width / 640;
      const sy = height / 480;
      const red = { x0: width, y0: height, x1: -1, y1: -1 };
      for (let y = Math.floor(350 * sy); y < Math.min(height, Math.ceil(430 * sy)); ++y) {
        for (let x = Math.floor(430 * sx); x < Math.min(width, Math.ceil(560 * sx)); ++x) {
          if (at(x, y) !== LightRed) continue;
          red.x0 = Math.min(red.x0, x);
          red.x1 = Math.max(red.x1, x);
          red.y0 = Math.min(red.y0, y);
          red.y1 = Math.max(red.y1, y);
        }
      }
      const gaps = [];
      for (let x = red.x0; x <= red.x1; ++x) {
        if (at(x, red.y0) !== LightRed) gaps.push(`top ${x}`);
        if (at(x, red.y1) !== LightRed) gaps.push(`bottom ${x}`);
      }
      for (let y = red.y0; y <= red.y1; ++y) {
        if (at(red.x0, y) !== LightRed) gaps.push(`left ${y}`);
        if (at(red.x1, y) !== LightRed) gaps.push(`right ${y}`);
      }
      check(red.x1 - red.x0 >= 100 * sx - 2 && red.y1 - red.y0 >= 55 * sy - 2 && gaps.length === 0,
            `${where}: the date box ${JSON.stringify(red)} has gaps: ${gaps.slice(0, 5)}`);
      // The ring (radius 180 about (300, 240)) closed: what lies inside it, reached from
      // the centre a pixel up, down, left or right at a time without crossing light
      // blue, stays inside, at every angle.
      const inside = new Uint8Array(width * height);
      const todo = [Math.floor(240 * sy) * width + Math.floor(300 * sx)];
      const escaped = new Set();
      while (todo.length) {
        const i = todo.pop();
        if (inside[i]) continue;
        inside[i] = 1;
        const x = i % width;
        const y = (i - x) / width;
        if (Math.hypot(x / sx - 300, y / sy - 240) > 183) {
          escaped.add(Math.round((Math.atan2(240 - y / sy, x / sx - 300) * 180) / Math.PI + 360) % 360);
          continue;
        }
        for (const [nx, ny] of [[x - 1, y], [x + 1, y], [x, y - 1], [x, y + 1]]) {
          if (nx >= 0 && ny >= 0 && nx < width && ny < height && !inside[ny * width + nx] && at(nx, ny) !== LightBlue)
            todo.push(ny * width + nx);
        }
      }
      check(escaped.size === 0, `${where}: the ring has gaps, at ${[...escaped].slice(0, 10)}°`);
    }
  },

  async 'keys: which the page keeps from the browser, at the prompt and on the scope'(page) {
    // Tab takes the focus from the screen to the buttons, as on any page.
    await open(page);
    await waitForPrompt(page);
    await page.keyboard.press('Tab');
    check(await page.evaluate(() => document.activeElement.id === 'stop'), 'Tab did not move the focus to Stop');
    // A focused button takes Space and Enter; the program gets neither.
    await page.focus('#mute');
    await page.keyboard.press(' ');
    check(await page.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed') === 'true'),
          'Space on Mute did not mute');
    await page.keyboard.press('Enter');
    check(await page.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed') === 'false'),
          'Enter on Mute did not unmute');
    await waitForRow(page, 2, /^ {80}$/);
    check(await page.evaluate(() => window.radarscope.exitCode === null), 'the program took Enter');
    // A click on a button hands the keys back to the screen.
    await page.click('#mute');
    await page.keyboard.type('7');
    await waitForRow(page, 2, /^7 {79}$/);
    await page.keyboard.press('Backspace');
    await page.click('#mute');

    // Enter would end the prompt: the other tests show that it gets there.
    const kept = [['x'], ['Backspace'], ['1'], ['Escape'], ['ArrowUp'], ['F1'], ['Alt', 'x'], ['Alt', 'F1']];
    const left = [['Tab'], ['Shift', 'Tab'], ['Control', 'r'], ['Control', 'l'], ['Control', 'f'], ['Control', 'v'],
                  ['Control', 't'], ['Alt', 'ArrowLeft'], ['Alt', 'ArrowRight'], ['Alt', 'd'], ['F5'], ['F11'], ['F12']];
    const cancelled = async (screen) => {
      // After the page's own handler: what it cancelled; the browser then acts on none.
      await page.evaluate(() => {
        window.keyLog = [];
        window.addEventListener('keydown', (e) => {
          window.keyLog.push(e.defaultPrevented);
          e.preventDefault();
        });
      });
      const result = [];
      for (const keys of [...kept, ...left]) {
        await page.focus(screen);
        const before = await page.evaluate(() => window.keyLog.length);
        for (const k of keys) await page.keyboard.down(k);
        for (const k of [...keys].reverse()) await page.keyboard.up(k);
        result.push(await page.evaluate((n) => window.keyLog[window.keyLog.length - 1] && window.keyLog.length > n, before));
      }
      return result;
    };
    const expected = [...kept.map(() => true), ...left.map(() => false)];
    const name = (i) => [...kept, ...left][i].join('+');
    const atPrompt = await cancelled('#keys');
    for (let i = 0; i < expected.length; ++i)
      check(atPrompt[i] === expected[i], `at the prompt ${name(i)} is ${atPrompt[i] ? '' : 'not '}cancelled`);
    await startScope(page, '0');
    // Without a touch screen the radar screen's keys go to the monitor itself (no
    // editable element with the focus), and Tab still leaves it for the buttons.
    check(await page.evaluate(() => document.activeElement.id === 'monitor'), 'on the scope the monitor has not the focus');
    await page.keyboard.press('Tab');
    check(await page.evaluate(() => document.activeElement.id === 'stop'), 'on the scope Tab did not move the focus to Stop');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    check(await page.evaluate(() => document.activeElement.id === 'monitor'), 'on the scope Shift+Tab did not come back to the monitor');
    const onScope = await cancelled('#monitor');
    for (let i = 0; i < expected.length; ++i)
      check(onScope[i] === expected[i], `on the scope ${name(i)} is ${onScope[i] ? '' : 'not '}cancelled`);
    check(await page.evaluate(() => window.radarscope.exitCode === null), 'a key ended the run');
  },

  async 'after a click on Mute, and on Fullscreen, q ends the run with 0; the end leaves fullscreen'(page) {
    for (const button of ['#mute', '#fullscreen']) {
      await startScope(page, '0');
      await page.click(button);
      if (button === '#fullscreen') {
        await page.waitForFunction(() => document.fullscreenElement === document.getElementById('monitor'),
                                   { timeout: 5000, polling: 20 });
      }
      await page.keyboard.type('q');
      await expectEnd(page, 0);
      await expectEndInView(page);
    }
  },

  async 'without the browser\'s fullscreen, Fullscreen fills the window, and Esc or its line leaves'(page) {
    await page.evaluateOnNewDocument(() => {
      for (const name of ['requestFullscreen', 'webkitRequestFullscreen']) {
        delete Element.prototype[name];
        delete HTMLElement.prototype[name];
      }
    });
    await page.setViewport({ width: 800, height: 600 });
    await startScope(page, '0');
    const view = () => page.evaluate(() => {
      const box = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      const line = document.getElementById('leave');
      return { monitor: box(document.getElementById('monitor')), line: line.hidden ? null : line.textContent,
               lineBox: box(line), screen: box(document.getElementById('screen')), scale: window.radarscope.scale,
               width: innerWidth, height: innerHeight, browsers: Boolean(document.fullscreenElement) };
    });
    const before = await view();
    for (const leave of ['Esc', 'its line']) {
      await page.click('#fullscreen');
      const filled = await view();
      const where = `filled, to leave by ${leave}: ${JSON.stringify(filled)}`;
      check(!filled.browsers && filled.monitor.left === 0 && filled.monitor.top === 0 &&
            filled.monitor.right === filled.width && filled.monitor.bottom === filled.height && filled.scale > before.scale,
            `the picture does not fill the window: ${where}`);
      check(filled.line && filled.line.includes('Esc') && filled.lineBox.top >= 0 && filled.lineBox.bottom <= filled.screen.top + 0.5,
            `no line saying how to leave above the picture: ${where}`);
      if (leave === 'Esc') await page.keyboard.press('Escape');
      else await page.click('#leave');
      const after = await view();
      check(JSON.stringify(after) === JSON.stringify(before), `after ${leave}: ${JSON.stringify(after)}, not ${JSON.stringify(before)}`);
    }
    // The keys are the screen's again; a run that ends in the filled window leaves it.
    await page.click('#fullscreen');
    await page.keyboard.type('q');
    await expectEnd(page, 0);
    await expectEndInView(page);
    check(await page.evaluate(() => !document.getElementById('monitor').classList.contains('filled')),
          'the window is still filled');
  },

  async 'a paste of 1 and Enter starts the dial-up'(page) {
    await open(page);
    await waitForPrompt(page);
    // The clipboard holds "1"; Ctrl+V on the screen pastes it.
    await page.click('#monitor');
    check(await page.evaluate(() => navigator.clipboard.writeText('1').then(() => true)), 'no clipboard');
    await pressWith(page, 'Control', 'v');
    await waitForRow(page, 2, /^1 {79}$/);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.radarscope.audioLog.some((e) => e.hertz === 1500), { timeout: 5000 });
  },

  async 'on the scope a paste of q quits'(page) {
    // The keys go to the monitor there; the paste still reaches the program.
    await startScope(page, '0');
    check(await page.evaluate(() => navigator.clipboard.writeText('q').then(() => true)), 'no clipboard');
    await pressWith(page, 'Control', 'v');
    await expectEnd(page, 0);
  },

  async 'a 1 MB paste on the scope takes bounded time, and q then ends the run with 0'(page) {
    // What the 4096-key buffer cannot hold is dropped, never processed: the page's
    // thread is free again at once, and the program has read the rest soon after.
    await startScope(page, '0');
    check(await page.evaluate(() => navigator.clipboard.writeText('x'.repeat(1 << 20)).then(() => true)), 'no clipboard');
    const pasted = Date.now();
    await pressWith(page, 'Control', 'v');
    await page.evaluate(() => window.radarscope.pollCount());
    const answered = Date.now() - pasted;
    check(answered < 3000, `the page answered ${answered} ms after the paste`);
    // The program reads a key a step: the buffer is empty again well within a second.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await page.keyboard.type('q');
    await waitForEnd(page, 5000);
    await expectEnd(page, 0);
  },

  async 'Stop ends a run in a minute-long pause at once'(page) {
    // 600: the dial-up's first pause is 30 s.
    await open(page);
    await waitForPrompt(page);
    await page.keyboard.type('600');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.radarscope.audioLog.length > 0, { timeout: 5000 });
    await page.click('#stop');
    const status = await page.evaluate(() => ({
      text: document.getElementById('status').textContent,
      again: !document.getElementById('again').hidden, stop: !document.getElementById('stop').hidden,
      stopped: window.radarscope.stopped, focus: document.activeElement.id,
    }));
    check(status.stopped && status.text === 'Stopped' && status.again && !status.stop && status.focus === 'keys',
          `after Stop: ${JSON.stringify(status)}`);
    // Nothing more happens: no tone, no text, no exit, not for a key on the screen.
    await page.keyboard.press('Enter');
    const before = await page.evaluate(() => [window.radarscope.audioLog.length, document.getElementById('console').textContent]);
    check(before[0] === 1 && before[1].split('\n')[1].startsWith('600 '), `when stopped: ${before[0]} tones`);
    // Enter on Start again starts afresh.
    await page.focus('#again');
    await Promise.all([page.waitForNavigation({ timeout: 5000 }), page.keyboard.press('Enter')]);
    await waitForPrompt(page);
    check(await page.evaluate(() => !window.radarscope.stopped), 'Start again did not start afresh');
  },

  async 'on Christmas Eve the messages are in the page as text, announced, gone when wiped'(page) {
    await startScope(page, '1', '?at=2026-12-24T17:59:57');
    const texts = () => page.evaluate(() => ({
      screen: Array.from(document.getElementById('screen-texts').children, (e) => e.textContent),
      live: Array.from(document.getElementById('messages').children, (e) => e.textContent),
      polite: document.getElementById('messages').getAttribute('aria-live'),
    }));
    const first = ['Acquired unknown object', 'in sector, alerting', 'air command'];
    await page.waitForFunction(() => document.getElementById('messages').textContent.includes('Acquired'),
                               { timeout: 15000, polling: 20 });
    const shown = await texts();
    check(shown.live.join('|') === first.join('|') && shown.polite === 'polite', `announced: ${JSON.stringify(shown.live)}`);
    check(shown.screen.slice(0, 3).join('|') === 'Alpha J-2952  Authorization Code @617*340|' +
          'North American Radar Defense Array|Canadian/Alaskan Air Sector Defense Screen',
          `the screen's texts: ${JSON.stringify(shown.screen)}`);
    check(first.every((line) => shown.screen.includes(line)), `the screen's texts: ${JSON.stringify(shown.screen)}`);
    check(shown.screen.some((line) => /^18:00:\d\d$/.test(line)), `no clock in ${JSON.stringify(shown.screen)}`);
    await page.waitForFunction(() => document.getElementById('messages').textContent.includes('Target consists'),
                               { timeout: 15000, polling: 20 });
    const next = await texts();
    check(!next.live.includes(first[0]) && !next.screen.includes(first[0]), `after the next message: ${JSON.stringify(next)}`);
  },

  async 'the sound rests in a long silence and the next tone comes at its moment'(page) {
    // The dial-up, then some 8 s of silence on the scope before the alert.
    await startScope(page, '1', '?at=2026-12-24T17:59:53');
    await page.waitForFunction(() => window.radarscope.audioState() === 'suspended', { timeout: 5000, polling: 50 });
    await page.waitForFunction(() => window.radarscope.audioLog.some((e) => e.hertz === 1000 && e.audioTime !== null),
                               { timeout: 15000, polling: 50 });
    const tone = await page.evaluate(() => window.radarscope.audioLog.find((e) => e.hertz === 1000));
    // Placed on the audio clock the usual margin after the call, as though it had run on.
    check(tone.audioState === 'running', `the tone was placed while the context was ${tone.audioState}`);
    const ahead = tone.audioTime - tone.audioNow;
    check(ahead >= 0 && ahead <= 0.06, `the tone was placed ${(ahead * 1000).toFixed(1)} ms ahead of the audio clock`);
  },
};

// A phone with a soft keyboard: a tap brings the focus to the screen, what the
// keyboard types reaches the program, the on-screen q quits.
const touchTests = {
  async 'a tap, a soft keyboard\'s 1 and Enter start the dial-up; the on-screen q quits'(page) {
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    await open(page);
    await waitForPrompt(page);
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#monitor');
    check(await page.evaluate(() => document.activeElement.id === 'keys'), 'the tap left the focus elsewhere');
    // Text and a Backspace as a soft keyboard gives them: input events, no key codes.
    await page.keyboard.sendCharacter('7');
    await waitForRow(page, 2, /^7 {79}$/);
    await page.evaluate(() => document.execCommand('delete'));
    await waitForRow(page, 2, /^ {80}$/);
    await page.keyboard.sendCharacter('1');
    await page.keyboard.sendCharacter('\n');
    await waitForScreen(page);
    await page.tap('#q');
    await expectEnd(page, 0);
  },
};

// Those that need the DevTools protocol or a running audio clock, and the server's own
// (tried once): Chromium only.
const chromiumOnly = new Set(['a page frozen for 2 s goes on at its pace, with no burst of steps',
                              './web serve with port 8080 taken serves on the next free one and says where',
                              'the accessibility tree during the dial-up: each line once, no row of spaces',
                              'the sound rests in a long silence and the next tone comes at its moment',
                              ...Object.keys(touchTests)]);

let failed = 0;
let skipped = 0;
const only = process.env.WEB_TEST_FILTER ? new RegExp(process.env.WEB_TEST_FILTER) : null;
const which = process.env.WEB_TEST_BROWSERS ? process.env.WEB_TEST_BROWSERS.split(',') : browsers;
// Tests of a page that cannot start, whose errors (a script refused) are the point.
const errorsExpected = new Set(['scripts served as text with nosniff: the page says why it cannot start']);
for (const browserName of which) {
  const browser = await launchBrowser(scratch, browserName);
  for (const [name, test] of Object.entries({ ...tests, ...touchTests })) {
    if (only && !only.test(name)) continue;
    if (browserName !== 'chromium' && chromiumOnly.has(name)) continue;
    const served = await serveSite(site);
    origin = served.origin;
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    // Every file the page asks for is there (the icons too).
    page.on('response', (response) => {
      if (response.status() >= 400) errors.push(`${response.status()} for ${response.url()}`);
    });
    const started = Date.now();
    try {
      await test(page, browserName, served);
      check(errors.length === 0 || errorsExpected.has(name), `errors in the page: ${errors.join('; ')}`);
      console.log(`ok   ${browserName}: ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      if (error instanceof Skipped) {
        ++skipped;
        console.log(`skip ${browserName}: ${name}: ${error.message}`);
        continue;
      }
      ++failed;
      console.log(`FAIL ${browserName}: ${name}: ${error.message}`);
    } finally {
      await page.close();
      served.server.close();
      served.server.closeAllConnections();
    }
  }
  await browser.close();
}
fs.rmSync(scratch, { recursive: true, force: true });
console.log((failed ? `${failed} web test(s) failed` : 'all web tests passed') + (skipped ? `, ${skipped} skipped` : ''));
process.exit(failed ? 1 : 0);
