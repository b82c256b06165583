// The page around radarscope.wasm: the console text, the canvas, the keys, the sound
// and the clock that the browser's machine (src/platform/web/) calls through
// `Module.page`. Also `window.radarscope` for whoever looks in: the same object,
// with the log of speaker calls.
'use strict';
(function () {
  const Columns = 80;
  const Rows = 25;
  const Width = 640;
  const Height = 480;
  // The speaker's square wave: the level and the on/off ramp of the native synth.
  const Level = 9830 / 32768;
  const RampSeconds = 0.0015;
  // A tone sounds this long after its call: the audio clock's margin.
  const LatencySeconds = 0.03;

  const monitor = document.getElementById('monitor');
  const consoleElement = document.getElementById('console');
  const canvas = document.getElementById('screen');
  const statusElement = document.getElementById('status');
  const againButton = document.getElementById('again');
  const fullscreenButton = document.getElementById('fullscreen');

  const page = {
    // Every speaker call: performance.now() of the call, hertz (0: off), and the
    // audio clock's time the change was placed at (null while sound is not started).
    audioLog: [],
    exitCode: null,  // once the program has ended
    lastClockRead: null,  // the Date the program last read
  };
  window.radarscope = page;

  function showError(text) {
    statusElement.textContent = text;
    statusElement.className = 'error';
  }

  // The clock: the page's local time, or from `?at=` on, local time running from
  // the moment given.
  function parseAt(text) {
    const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})$/.exec(text);
    if (!m) return null;
    const [year, month, day, hour, minute, second] = m.slice(1).map(Number);
    const date = new Date(2000, 0, 1);
    date.setFullYear(year, month - 1, day);
    date.setHours(hour, minute, second, 0);
    // Out-of-range fields (a 30 February, 24:00) and local times the clocks skip
    // come back changed.
    if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day ||
        date.getHours() !== hour || date.getMinutes() !== minute || date.getSeconds() !== second) {
      return null;
    }
    return date;
  }

  let clockOffsetMs = 0;
  const at = new URLSearchParams(location.search).get('at');
  if (at !== null) {
    const start = parseAt(at);
    if (start === null) {
      showError('Malformed at=' + at + ': expected a local time as YYYY-MM-DDTHH:MM:SS, ' +
                'for example ?at=2026-12-24T17:59:30');
      return;
    }
    clockOffsetMs = start.getTime() - Date.now();
  }

  page.localTime = function (aheadMs) {
    const now = new Date(Date.now() + clockOffsetMs + aheadMs);
    page.lastClockRead = now;
    return [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getDay(), now.getHours(),
            now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10)];
  };

  // The monitor area: whole-factor scaling of the 640 × 480 picture (and of the
  // console, which takes the same area).
  function fit() {
    const full = document.fullscreenElement === monitor;
    const width = full ? window.innerWidth : document.documentElement.clientWidth - 16;
    const height = full ? window.innerHeight : window.innerHeight - 96;
    const scale = Math.max(1, Math.floor(Math.min(width / Width, height / Height)));
    canvas.style.width = Width * scale + 'px';
    canvas.style.height = Height * scale + 'px';
    consoleElement.style.width = Width * scale + 'px';
    consoleElement.style.height = Height * scale + 'px';
    consoleElement.style.fontSize = Math.floor(13 * scale) + 'px';
    consoleElement.style.lineHeight = (Height * scale) / Rows + 'px';
    if (!full) {
      monitor.style.width = Width * scale + 'px';
      monitor.style.height = Height * scale + 'px';
    } else {
      monitor.style.width = monitor.style.height = '';
    }
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (monitor.requestFullscreen) monitor.requestFullscreen().catch(() => {});
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);

  // The console: 25 rows of 80 characters, with the cursor under its cell.
  const rowText = [];
  const rowElements = [];
  for (let r = 0; r < Rows; ++r) {
    rowText.push(' '.repeat(Columns));
    const row = document.createElement('span');
    rowElements.push(row);
    consoleElement.appendChild(row);
    if (r + 1 < Rows) consoleElement.appendChild(document.createTextNode('\n'));
  }
  let cursorColumn = 1;
  let cursorRow = 1;
  let cursorShown = true;

  function renderRow(r) {
    const row = rowElements[r - 1];
    const text = rowText[r - 1];
    if (!cursorShown || r !== cursorRow) {
      row.textContent = text;
      return;
    }
    const cells = Array.from(text);
    const cursor = document.createElement('span');
    cursor.className = 'cursor';
    cursor.textContent = cells[cursorColumn - 1] || ' ';
    row.replaceChildren(cells.slice(0, cursorColumn - 1).join(''), cursor, cells.slice(cursorColumn).join(''));
  }

  page.setConsoleRow = function (r, text) {
    rowText[r - 1] = text;
    renderRow(r);
  };

  page.setCursor = function (column, r) {
    const before = cursorRow;
    cursorColumn = column;
    cursorRow = r;
    if (before !== r) renderRow(before);
    renderRow(r);
  };

  function hideCursor() {
    cursorShown = false;
    renderRow(cursorRow);
  }

  // The cursor blinks as the PC's did, about four times a second (a timer, not a
  // style animation: the browser would restyle the text every frame for that).
  setInterval(() => {
    if (cursorShown) consoleElement.classList.toggle('blink');
  }, 266);

  // The screen: the program's RGBA picture, painted at animation frames. Desynchronized:
  // the canvas goes to the screen without waiting for the rest of the page.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  let picture = null;
  let dirty = null;
  // One request for the next animation frame serves both what waits for it: the paint
  // of what changed, and a program waiting for the frame (`frameWaiter`), which then
  // goes on in the frame's own turn.
  let frameRequested = false;
  let frameWaiter = null;

  function onFrame() {
    frameRequested = false;
    if (dirty) {
      context.putImageData(picture, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0 + 1, dirty.y1 - dirty.y0 + 1);
      dirty = null;
    }
    const waiter = frameWaiter;
    frameWaiter = null;
    if (waiter) waiter();
  }

  function requestFrame() {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(onFrame);
  }

  page.showScreen = function () {
    hideCursor();
    consoleElement.hidden = true;
    canvas.hidden = false;
    context.fillStyle = '#000';
    context.fillRect(0, 0, Width, Height);
  };

  page.pictureChanged = function (heap, address, x0, y0, x1, y1) {
    if (!picture || picture.data.buffer !== heap.buffer) {
      picture = new ImageData(new Uint8ClampedArray(heap.buffer, address, Width * Height * 4), Width, Height);
    }
    if (!dirty) dirty = { x0, y0, x1, y1 };
    else {
      dirty.x0 = Math.min(dirty.x0, x0);
      dirty.y0 = Math.min(dirty.y0, y0);
      dirty.x1 = Math.max(dirty.x1, x1);
      dirty.y1 = Math.max(dirty.y1, y1);
    }
    requestFrame();
  };

  // The speaker: one square oscillator behind a gain that ramps on and off. Browsers
  // allow sound only after a gesture, so it starts with the first key press.
  let audio = null;
  let speakerHertz = 0;

  // Where the audio clock stands against performance.now(): the audio clock moves
  // in steps of its render quantum, so the most advanced reading is the best; one
  // that falls far behind means the output stalled, and the mapping starts afresh.
  function audioClockAt(nowMs) {
    const reading = audio.context.currentTime - nowMs / 1000;
    if (audio.offset === null || reading > audio.offset || audio.offset - reading > 0.05) audio.offset = reading;
    return audio.offset + nowMs / 1000;
  }

  function placeTone(hertz, nowMs) {
    const { context: audioContext, oscillator, gain } = audio;
    let when = audioClockAt(nowMs) + LatencySeconds;
    // In the order given, each after the ramp before it.
    when = Math.max(when, audio.free, audioContext.currentTime);
    const audible = hertz > 0 && 2 * hertz < audioContext.sampleRate;
    const target = audible ? Level : 0;
    if (audible) oscillator.frequency.setValueAtTime(hertz, when);
    gain.gain.setValueAtTime(audio.level, when);
    gain.gain.linearRampToValueAtTime(target, when + RampSeconds);
    audio.level = target;
    audio.free = when + RampSeconds;
    return when;
  }

  function startAudio() {
    if (audio || speakerClosed || !window.AudioContext) return;
    try {
      const audioContext = new AudioContext({ latencyHint: 'interactive' });
      const oscillator = audioContext.createOscillator();
      oscillator.type = 'square';
      const gain = audioContext.createGain();
      gain.gain.value = 0;
      oscillator.connect(gain).connect(audioContext.destination);
      oscillator.start();
      audio = { context: audioContext, oscillator, gain, level: 0, free: 0, offset: null };
      audioContext.resume().catch(() => {});
      if (speakerHertz !== 0) placeTone(speakerHertz, performance.now());
    } catch (e) {
      audio = null;
    }
  }

  page.hasAudio = () => Boolean(window.AudioContext);

  let speakerClosed = false;
  page.closeSpeaker = function () {
    speakerClosed = true;
    if (audio) audio.context.close().catch(() => {});
  };

  page.speaker = function (hertz) {
    speakerHertz = hertz;
    const entry = { at: performance.now(), hertz, audioTime: null };
    if (audio) entry.audioTime = placeTone(hertz, entry.at);
    page.audioLog.push(entry);
  };

  // Handing control to the browser: for a time, until the next key (negative), or
  // just long enough for it to paint and take events (0); with `frame`, until the next
  // animation frame if that comes first, so that one task a frame paints the picture
  // and runs the program.
  const channel = new MessageChannel();
  let wake = null;
  let waitingForKey = false;
  channel.port1.onmessage = () => {
    if (wake) wake();
  };

  page.wait = function (ms, frame) {
    return new Promise((resolve) => {
      let timer = null;
      waitingForKey = ms < 0;
      wake = () => {
        wake = null;
        waitingForKey = false;
        frameWaiter = null;
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      // A shown page has its animation frames; a hidden one has none, and its frame
      // waits end by the clock.
      if (frame && !document.hidden) {
        frameWaiter = wake;
        requestFrame();
      } else if (ms === 0) {
        channel.port2.postMessage(0);
      } else if (ms > 0) {
        timer = setTimeout(() => { timer = null; if (wake) wake(); }, Math.ceil(ms));
      }
    });
  };
  // A page hidden while the program waits for a frame: the program goes on.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && frameWaiter) frameWaiter();
  });

  // The keys, through the program's table of PC key codes.
  const encoder = new TextEncoder();
  let running = false;

  function passKey(event) {
    const buffer = Module._WebKeyBuffer();
    const size = Module._WebKeyBufferSize();
    const heap = Module.HEAPU8;
    const key = encoder.encode(event.key.slice(0, 32));
    const code = encoder.encode(event.code.slice(0, 32));
    if (key.length + code.length + 2 > size) return 0;
    heap.set(key, buffer);
    heap[buffer + key.length] = 0;
    heap.set(code, buffer + key.length + 1);
    heap[buffer + key.length + 1 + code.length] = 0;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
    return Module._WebKeyDown(buffer, buffer + key.length + 1, modifiers);
  }

  document.addEventListener('keydown', (event) => {
    startAudio();
    if (!running || event.isComposing || event.metaKey) return;
    const result = passKey(event);
    if (result === 2) toggleFullscreen();
    // The program has these keys too, but they keep their meaning in the browser.
    const browserKey = ['F5', 'F11', 'F12'].includes(event.key);
    if (result !== 0 && !browserKey) event.preventDefault();
    // A program waiting for a key goes on; one in a pause finds it afterwards.
    if (result !== 0 && wake && waitingForKey) wake();
  });
  // Alt on its own would take the focus to the browser's menu.
  document.addEventListener('keyup', (event) => {
    if (running && event.key === 'Alt') event.preventDefault();
  });

  // The end: the last picture stays, the page says how the run ended.
  page.ended = function (exitCode) {
    running = false;
    page.exitCode = exitCode;
    hideCursor();
    statusElement.className = '';
    statusElement.textContent = 'ended with exit code ' + exitCode;
    againButton.hidden = false;
    againButton.focus();
  };
  againButton.addEventListener('click', () => location.reload());

  window.Module = {
    page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => {
      running = false;
      showError('radarscope stopped: ' + what);
    },
    onRuntimeInitialized: () => { running = true; },
  };
  const script = document.createElement('script');
  script.src = 'radarscope.js';
  script.onerror = () => showError('radarscope.js could not be loaded');
  document.body.appendChild(script);
})();
