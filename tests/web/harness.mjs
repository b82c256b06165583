// What the web tests and the web benchmark share: the page served as any static host
// would serve it, and the headless browsers with the settings of a closed machine.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.png': 'image/png' };

// Serves SITE on a free loopback port (a folder's index.html for the folder); resolves
// to { server, origin }. `wrongTypes`:
// scripts go as text/plain, with nosniff (a host that would not have them run).
export async function serveSite(site, { wrongTypes = false } = {}) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname;
    const file = path.join(site, path.normalize(name.endsWith('/') ? name + 'index.html' : name).replace(/^\/+/, ''));
    fs.readFile(file, (error, data) => {
      if (error || !file.startsWith(site)) {
        response.writeHead(404).end();
        return;
      }
      const type = types[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, wrongTypes && type === 'text/javascript'
        ? { 'Content-Type': 'text/plain', 'X-Content-Type-Options': 'nosniff' } : { 'Content-Type': type });
      server.served += data.length;
      response.end(data);
    });
  });
  server.served = 0;  // bytes of the files served so far
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}/` };
}

// The browsers the page is tried in: Debian's Chromium (over the DevTools protocol)
// and Firefox ESR (over WebDriver BiDi).
export const browsers = ['chromium', 'firefox'];

// BROWSER ('chromium' or 'firefox'), headless and muted, with a fresh profile under
// SCRATCH. Chromium's sandbox is off only for root, where it will not start with it.
// `firefoxPrefs`: more preferences for Firefox.
export function launchBrowser(scratch, browser = 'chromium', { firefoxPrefs = {} } = {}) {
  const userDataDir = path.join(scratch, `profile-${browser}`);
  if (browser === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      headless: true,
      userDataDir,
      extraPrefsFirefox: {
        'media.volume_scale': '0.0',
        // Sound may start with the first key, as in Chromium.
        'media.autoplay.default': 0,
        'media.autoplay.blocking_policy': 0,
        'media.autoplay.block-webaudio': false,
        'app.update.enabled': false,
        'browser.shell.checkDefaultBrowser': false,
        ...firefoxPrefs,
      },
    });
  }
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: false,  // --headless is in the arguments
    userDataDir,
    args,
  });
}
