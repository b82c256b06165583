// The page around radarscope.wasm, which runs in a worker (worker.js): the console
// text, the canvas, the keys and the sound, as the program's messages ask for them.
// Also `window.radarscope` for whoever looks in, with the log of speaker calls.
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
  const stopButton = document.getElementById('stop');
  const muteButton = document.getElementById('mute');
  const fullscreenButton = document.getElementById('fullscreen');
  const saveButton = document.getElementById('save');
  const shareButton = document.getElementById('share');
  const recordButton = document.getElementById('record');
  const keysElement = document.getElementById('keys');
  const spokenElement = document.getElementById('spoken');
  const screenTextsElement = document.getElementById('screen-texts');
  const messagesElement = document.getElementById('messages');
  const mainElement = document.querySelector('main');

  const page = {
    // Every speaker call: performance.now() of the call, hertz (0: off), and the
    // audio clock's time the change was placed at (null while sound is not started).
    audioLog: [],
    exitCode: null,  // once the program has ended
    stopped: false,  // once the Stop button ended the run
    // And, each answered by a promise: `pollCount()`, the sweep's steps so far;
    // `clockRead()`, the Date the program last read; `picture(x, y, width, height)`,
    // the RGBA pixels of the screen's box.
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

  // The Christmas Eve show of this year, half a minute before the target comes.
  const eveAt = new Date().getFullYear() + '-12-24T17:59:30';
  document.getElementById('eve').href = '?at=' + eveAt;

  let clockOffsetMs = 0;
  const at = new URLSearchParams(location.search).get('at');
  if (at !== null) {
    const start = parseAt(at);
    if (start === null) {
      const quoted = Array.from(at);
      showError('Malformed at=' + (quoted.length > 40 ? quoted.slice(0, 40).join('') + '…' : at) +
                ': expected a local time as YYYY-MM-DDTHH:MM:SS, for example ?at=' + eveAt);
      stopButton.hidden = true;
      return;
    }
    clockOffsetMs = start.getTime() - Date.now();
  }

  // The monitor area: the 640 × 480 picture (and the console, which takes the same
  // area) as large as fits beside the rest of the page. A scale that puts each picture
  // pixel on a whole number of device pixels if it comes near that size; otherwise the
  // size that fits, each pixel to its nearest (uneven, as a fullscreen window at a
  // size that is no multiple is).
  const EvenShare = 0.8;

  function chooseScale(width, height) {
    const fits = Math.max(0.1, Math.min(width / Width, height / Height));
    const ratio = window.devicePixelRatio || 1;
    const even = Math.floor(fits * ratio + 1e-6) / ratio;
    return even >= EvenShare * fits ? even : fits;
  }

  function setMonitorSize(scale) {
    const width = Width * scale + 'px';
    const height = Height * scale + 'px';
    canvas.style.width = consoleElement.style.width = width;
    canvas.style.height = consoleElement.style.height = height;
    consoleElement.style.fontSize = 13 * scale + 'px';
    consoleElement.style.lineHeight = (Height * scale) / Rows + 'px';
    monitor.style.width = width;
    monitor.style.height = height;
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    monitor.style.left = monitor.style.top = '';
    if (document.fullscreenElement === monitor) {
      setMonitorSize(chooseScale(window.innerWidth, window.innerHeight));
      monitor.style.width = monitor.style.height = '';
      page.scale = parseFloat(canvas.style.width) / Width;
      return;
    }
    // What the rest of the page takes: the page's height less the monitor's, measured
    // with the monitor small (a large one may have brought a scroll bar).
    setMonitorSize(0.1);
    const style = getComputedStyle(mainElement);
    const across = document.documentElement.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const others = mainElement.getBoundingClientRect().height - monitor.getBoundingClientRect().height;
    const scale = chooseScale(across, window.innerHeight - others);
    setMonitorSize(scale);
    page.scale = scale;
    // The picture's corner on a device pixel.
    const box = monitor.getBoundingClientRect();
    const shift = (v) => (Math.round(v * ratio) - v * ratio) / ratio;
    monitor.style.left = shift(box.left + window.scrollX) + 'px';
    monitor.style.top = shift(box.top + window.scrollY) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (monitor.requestFullscreen) monitor.requestFullscreen().catch(() => {});
  }
  fullscreenButton.addEventListener('click', (event) => {
    toggleFullscreen();
    keysBack(event);
  });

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

  function setConsoleRow(r, text) {
    rowText[r - 1] = text;
    renderRow(r);
  }

  // A screen reader hears the console a line at a time: the row the cursor leaves,
  // complete.
  function say(text) {
    const line = document.createElement('p');
    line.textContent = text;
    spokenElement.appendChild(line);
    while (spokenElement.childNodes.length > Rows) spokenElement.firstChild.remove();
  }

  function setCursor(column, r) {
    const before = cursorRow;
    cursorColumn = column;
    cursorRow = r;
    if (before !== r) {
      renderRow(before);
      const left = rowText[before - 1].trim();
      if (left) say(left);
    }
    renderRow(r);
  }

  function hideCursor() {
    cursorShown = false;
    renderRow(cursorRow);
  }

  // The cursor blinks as the PC's did, about four times a second (a timer, not a
  // style animation: the browser would restyle the text every frame for that).
  setInterval(() => {
    if (cursorShown) consoleElement.classList.toggle('blink');
  }, 266);

  // The screen. Where the browser lets a worker draw on the page's canvas, the
  // program's thread paints it itself, and the page's thread has nothing to do for it
  // (but while it records: then a canvas of its own, painted as below, is recorded).
  // Elsewhere the program sends the boxes of its RGBA picture that changed, painted
  // here at animation frames (what changed between two of them, at once).
  // Desynchronized: the canvas goes to the screen without waiting for the rest of the
  // page.
  const offscreen = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : null;
  let context = offscreen ? null : canvas.getContext('2d', { alpha: false, desynchronized: true });
  let picture = offscreen ? null : new ImageData(Width, Height);
  let dirty = null;
  let frameRequested = false;

  function paint() {
    if (!dirty) return;
    context.putImageData(picture, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0 + 1, dirty.y1 - dirty.y0 + 1);
    dirty = null;
  }

  function onFrame() {
    frameRequested = false;
    paint();
  }

  function pictureChanged({ x0, y0, width, height, box }) {
    if (!picture) return;  // sent before a recording ended
    for (let y = 0; y < height; ++y) {
      picture.data.set(box.subarray(y * width * 4, (y + 1) * width * 4), ((y0 + y) * Width + x0) * 4);
    }
    const x1 = x0 + width - 1;
    const y1 = y0 + height - 1;
    if (!dirty) dirty = { x0, y0, x1, y1 };
    else {
      dirty.x0 = Math.min(dirty.x0, x0);
      dirty.y0 = Math.min(dirty.y0, y0);
      dirty.x1 = Math.max(dirty.x1, x1);
      dirty.y1 = Math.max(dirty.y1, y1);
    }
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(onFrame);
  }

  function showScreen() {
    hideCursor();
    screenShown = true;
    saveButton.disabled = recordButton.disabled = false;
    if (document.activeElement === keysElement) focusScreen();
    consoleElement.hidden = true;
    canvas.hidden = false;
    if (offscreen) return;
    context.fillStyle = '#000';
    context.fillRect(0, 0, Width, Height);
  }

  // The texts standing in the picture, in the page as text in their order (top to
  // bottom, left to right). Those that come after the screen was first drawn (the
  // messages) are announced as they appear and go when they are wiped; the clock is
  // there to read but is not announced.
  const ClockText = /^\d\d:\d\d:\d\d$/;
  let screenTextsSeen = false;
  let announced = new Map();

  function setScreenTexts(lines) {
    const texts = [];
    for (const line of lines.split('\n')) {
      const m = /^(-?\d+) (-?\d+) (.*)$/.exec(line);
      if (m && m[3].trim()) texts.push({ x: Number(m[1]), y: Number(m[2]), text: m[3].trim() });
    }
    texts.sort((a, b) => a.y - b.y || a.x - b.x);
    screenTextsElement.replaceChildren(...texts.map(({ text }) => {
      const line = document.createElement('p');
      if (ClockText.test(text)) line.setAttribute('role', 'timer');
      line.textContent = text;
      return line;
    }));
    const now = new Map();
    for (const { x, y, text } of texts) {
      if (ClockText.test(text)) continue;
      const key = `${x} ${y} ${text}`;
      // Those of the first picture stand for themselves (null): not announced.
      let element = announced.get(key);
      if (element === undefined) {
        element = null;
        if (screenTextsSeen) {
          element = document.createElement('p');
          element.textContent = text;
          messagesElement.appendChild(element);
        }
      }
      now.set(key, element);
    }
    for (const [key, element] of announced) if (!now.has(key) && element) element.remove();
    announced = now;
    if (texts.length) screenTextsSeen = true;
  }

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

  let muted = false;

  function startAudio() {
    if (audio || speakerClosed || !window.AudioContext) return;
    try {
      const audioContext = new AudioContext({ latencyHint: 'interactive' });
      const oscillator = audioContext.createOscillator();
      oscillator.type = 'square';
      const gain = audioContext.createGain();
      gain.gain.value = 0;
      // Mute: a gain of its own after the tones' ramps, which keep their times.
      const volume = audioContext.createGain();
      volume.gain.value = muted ? 0 : 1;
      oscillator.connect(gain).connect(volume).connect(audioContext.destination);
      oscillator.start();
      audio = { context: audioContext, oscillator, gain, volume, level: 0, free: 0, offset: null, pending: null };
      audioContext.resume().catch(() => {});
      if (speakerHertz !== 0) placeTone(speakerHertz, performance.now());
      else restLater();
    } catch (e) {
      audio = null;
    }
  }

  page.audioState = () => (audio ? audio.context.state : null);

  let speakerClosed = false;
  function closeSpeaker() {
    stopRecording();
    speakerClosed = true;
    if (audio) audio.context.close().catch(() => {});
  }

  // A silence of more than RestSeconds: the audio context stops (it costs time even
  // playing nothing) and runs again for the next tone, which is placed afresh from
  // where the audio clock then stands. In a long pause the machine says so itself
  // (restSpeaker) and wakes it (wakeSpeaker) before the pause ends, so that the clock
  // runs again by the time the tone comes.
  const RestSeconds = 1;
  let restTimer = null;

  function suspendAudio() {
    if (recording) return;  // the recording's sound would stop
    if (audio && audio.context.state === 'running') audio.context.suspend().catch(() => {});
  }
  // Tones that come while the context starts again wait for it (its clock stands
  // still until then), and are placed as if it had run on.
  function resumeAudio() {
    if (!audio || audio.context.state !== 'suspended' || audio.pending) return;
    audio.pending = [];
    const resumed = audio;
    audio.context.resume().catch(() => {}).then(() => {
      const pending = resumed.pending;
      resumed.pending = null;
      resumed.offset = null;
      for (const entry of pending) placeEntry(entry);
    });
  }
  function restLater() {
    if (restTimer !== null) clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      restTimer = null;
      if (speakerHertz === 0) suspendAudio();
    }, (RestSeconds + RampSeconds + LatencySeconds) * 1000);
  }

  function placeEntry(entry) {
    if (audio.context.state === 'closed') return;
    entry.audioState = audio.context.state;
    entry.audioNow = audio.context.currentTime;
    entry.audioTime = placeTone(entry.hertz, entry.at);
  }

  // The speaker at `hertz` (0: off) from `at` on, a moment of performance.now().
  function speaker(hertz, at) {
    speakerHertz = hertz;
    const entry = { at, hertz, audioTime: null, audioNow: null, audioState: null };
    if (audio) {
      if (hertz !== 0) resumeAudio();
      // (A context that never starts, with no sound output, keeps only the latest.)
      if (audio.pending) audio.pending = [...audio.pending.slice(-15), entry];
      else placeEntry(entry);
      if (hertz === 0) restLater();
      else if (restTimer !== null) {
        clearTimeout(restTimer);
        restTimer = null;
      }
    }
    page.audioLog.push(entry);
  }

  function setMuted(on) {
    muted = on;
    muteButton.setAttribute('aria-pressed', String(on));
    muteButton.textContent = on ? 'Unmute' : 'Mute';
    if (audio) audio.volume.gain.value = on ? 0 : 1;
  }
  muteButton.addEventListener('click', (event) => {
    setMuted(!muted);
    keysBack(event);
  });

  // The keys, through the program's table of PC key codes. The program has them while
  // the screen has the focus: its hidden editable element, or on the radar screen of a
  // computer without a touch screen the monitor itself. While an editable element has
  // the focus, Chromium works out its caret and selection at every frame (six style and
  // layout updates a frame); the radar screen, whose keys are single presses, spares it
  // that where no on-screen keyboard needs the element.
  const touchScreen = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  let screenShown = false;
  function focusScreen() {
    if (screenShown && !touchScreen) {
      // Tab and Shift+Tab come back to the monitor, not to the element.
      monitor.tabIndex = 0;
      keysElement.tabIndex = -1;
      monitor.focus({ preventScroll: true });
      // The element's caret would stay behind as the page's selection.
      const selection = window.getSelection();
      if (selection) selection.removeAllRanges();
    } else {
      keysElement.focus({ preventScroll: true });
    }
  }
  const encoder = new TextEncoder();
  let running = false;
  let worker = null;
  let keyTable = null;  // keys.wasm's exports

  // A key press through the key table: what it means goes to the program. Returns 1
  // when it meant something there (the page then keeps the browser from acting on
  // it), 2 for the fullscreen key, 0 for nothing.
  function passKey(key, code, shift, ctrl, alt) {
    const heap = new Uint8Array(keyTable.memory.buffer);
    const buffer = keyTable.WebKeyBuffer();
    const keyBytes = encoder.encode(key.slice(0, 32));
    const codeBytes = encoder.encode(code.slice(0, 32));
    if (keyBytes.length + codeBytes.length + 2 > keyTable.WebKeyBufferSize()) return 0;
    heap.set(keyBytes, buffer);
    heap[buffer + keyBytes.length] = 0;
    heap.set(codeBytes, buffer + keyBytes.length + 1);
    heap[buffer + keyBytes.length + 1 + codeBytes.length] = 0;
    const modifiers = (shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0);
    const result = keyTable.WebTranslateKey(buffer, buffer + keyBytes.length + 1, modifiers);
    if (result === 1) {
      const meaning = keyTable.WebKeyMeaning();
      worker.postMessage({ type: 'key', kind: heap[meaning], value: heap[meaning + 1],
                           codes: heap.slice(meaning + 2, heap.indexOf(0, meaning + 2)) });
    }
    return result;
  }

  // What a soft keyboard, a paste or an on-screen button types: each character as the
  // key that types it, a line break as Enter.
  function typeText(text) {
    if (!running) return;
    for (const c of text.replace(/\r\n?/g, '\n')) {
      if (c === '\n') passKey('Enter', 'Enter', false, false, false);
      else passKey(c, '', false, false, false);
    }
  }

  // Keys that stay with the browser and the visitor even while the screen has the
  // focus: Tab moves the focus, Ctrl and Meta shortcuts (but Ctrl+C and Ctrl+Break)
  // and Alt+Left/Right/D are the browser's own.
  function browserKey(event) {
    if (event.metaKey) return true;
    if (event.key === 'Tab' && !event.altKey && !event.ctrlKey) return true;
    if (event.ctrlKey && !event.altKey) {
      return !(event.code === 'KeyC' || event.key === 'c' || event.key === 'C' ||
               event.key === 'Cancel' || event.key === 'Pause' || event.code === 'Pause');
    }
    if (event.altKey && !event.ctrlKey) {
      return event.key === 'ArrowLeft' || event.key === 'ArrowRight' || event.code === 'KeyD';
    }
    return false;
  }
  // The program has these too, but they keep their meaning in the browser.
  const SharedKeys = ['F5', 'F11', 'F12'];

  monitor.addEventListener('keydown', (event) => {
    startAudio();
    // A soft keyboard's keys come as input events.
    if (!running || event.isComposing || event.key === 'Unidentified' || event.keyCode === 229) return;
    // A paste on the monitor goes to the editable element (a browser may paste only
    // into one), which then hands the focus back.
    if (event.target === monitor && (event.ctrlKey || event.metaKey) && event.code === 'KeyV') {
      keysElement.focus({ preventScroll: true });
    }
    if (browserKey(event)) return;
    const result = passKey(event.key, event.code, event.shiftKey, event.ctrlKey, event.altKey);
    if (result === 2) toggleFullscreen();
    if (result !== 0 && !SharedKeys.includes(event.key)) event.preventDefault();
  });
  // Alt on its own would take the focus to the browser's menu.
  monitor.addEventListener('keyup', (event) => {
    if (running && event.key === 'Alt') event.preventDefault();
  });

  // The element holds one blank, so that a soft keyboard's Backspace has something to
  // delete; whatever it holds beyond that was typed.
  const Blank = ' ';
  function resetKeys() {
    keysElement.value = Blank;
    keysElement.setSelectionRange(1, 1);
  }
  function takeTyped() {
    const value = keysElement.value;
    resetKeys();
    if (!running) return;
    if (value.startsWith(Blank)) {
      typeText(value.slice(Blank.length));
    } else {
      passKey('Backspace', 'Backspace', false, false, false);
      typeText(value);
    }
  }
  keysElement.addEventListener('input', (event) => {
    startAudio();
    if (event.isComposing) return;
    takeTyped();
    focusScreen();
  });
  keysElement.addEventListener('compositionend', takeTyped);
  monitor.addEventListener('paste', (event) => {
    event.preventDefault();
    startAudio();
    typeText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
    focusScreen();
  });
  resetKeys();

  // A click or tap on the screen gives it the focus (and brings up an on-screen
  // keyboard).
  monitor.addEventListener('click', () => {
    startAudio();
    focusScreen();
  });
  focusScreen();

  // On a touch screen, buttons for the keys the radar screen takes.
  if (touchScreen) {
    for (const button of document.querySelectorAll('#controls .touch')) button.hidden = false;
    document.getElementById('hint').textContent =
      'Tap the screen to type. On the scope q quits; Ctrl-Break ends the run as Ctrl+C does; Stop ends it at once.';
    fit();
  }
  document.getElementById('q').addEventListener('click', () => { startAudio(); typeText('q'); });
  document.getElementById('break').addEventListener('click', () => {
    startAudio();
    if (running) passKey('Cancel', 'Pause', false, true, false);
  });

  // The end: the last picture stays, the page says how the run ended.
  function finish(text) {
    running = false;
    stopRecording();
    recordButton.disabled = true;
    hideCursor();
    statusElement.className = '';
    statusElement.textContent = text;
    stopButton.hidden = true;
    againButton.hidden = false;
    againButton.focus();
    fit();
  }

  againButton.addEventListener('click', () => location.reload());

  // Stop: the run ends here and now, whatever pause it is in; the program is never
  // resumed, and its last picture stays.
  stopButton.addEventListener('click', () => {
    if (!running) return;
    page.stopped = true;
    worker.postMessage({ type: 'stop' });
    closeSpeaker();
    finish('stopped');
  });

  function failed(text) {
    running = false;
    stopButton.hidden = true;
    showError(text);
  }

  // For whoever looks in: questions to the program's thread.
  let programReady = false;
  const questions = new Map();
  let lastQuestion = 0;
  function ask(what, box) {
    const id = ++lastQuestion;
    return new Promise((resolve) => {
      questions.set(id, resolve);
      worker.postMessage({ type: 'ask', id, what, box });
    });
  }
  // The moment `ms` (of the program's clock) as local time: year, month, day, hour,
  // minute, second, each of two digits but the year's four.
  function localFields(ms) {
    const d = new Date(ms);
    const two = (n) => String(n).padStart(2, '0');
    return [String(d.getFullYear()).padStart(4, '0'), two(d.getMonth() + 1), two(d.getDate()),
            two(d.getHours()), two(d.getMinutes()), two(d.getSeconds())];
  }
  // A saved file's name: radarscope-YYYY-MM-DD-HHMMSS.EXTENSION at `ms`.
  function fileName(ms, extension) {
    const [year, month, day, hour, minute, second] = localFields(ms);
    return `radarscope-${year}-${month}-${day}-${hour}${minute}${second}.${extension}`;
  }

  // A line in the status: the texts and elements given.
  function note(...parts) {
    statusElement.className = '';
    statusElement.replaceChildren(...parts);
    fit();
  }

  // Offers `blob` as a download named `name`.
  function offer(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // After a click (not a key on the button) the keys go back to the screen; on a touch
  // screen that would bring up its keyboard, and the next tap on the screen does.
  function keysBack(event) {
    if (event.detail > 0 && !touchScreen) focusScreen();
  }

  // The saved picture: a PNG of the program's 640 × 480 picture at 1:1 in its 16
  // colours, four bits a pixel, index n holding colour n of the PC.
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });

  function pngChunk(type, data) {
    const chunk = new Uint8Array(12 + data.length);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) chunk[4 + i] = type.charCodeAt(i);
    chunk.set(data, 8);
    let crc = 0xffffffff;
    for (let i = 4; i < 8 + data.length; ++i) crc = crcTable[(crc ^ chunk[i]) & 0xff] ^ (crc >>> 8);
    view.setUint32(8 + data.length, (crc ^ 0xffffffff) >>> 0);
    return chunk;
  }

  // The zlib stream of `bytes`: deflated by the browser, or where it cannot, stored.
  async function zlibStream(bytes) {
    if (window.CompressionStream) {
      const deflated = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
      return new Uint8Array(await new Response(deflated).arrayBuffer());
    }
    const Block = 65535;
    const blocks = Math.max(1, Math.ceil(bytes.length / Block));
    const out = new Uint8Array(2 + bytes.length + 5 * blocks + 4);
    const view = new DataView(out.buffer);
    out[0] = 0x78;
    out[1] = 0x01;
    let at = 2;
    for (let b = 0; b < blocks; ++b) {
      const part = bytes.subarray(b * Block, (b + 1) * Block);
      out[at] = b + 1 === blocks ? 1 : 0;
      view.setUint16(at + 1, part.length, true);
      view.setUint16(at + 3, ~part.length & 0xffff, true);
      out.set(part, at + 5);
      at += 5 + part.length;
    }
    let a = 1;
    let d = 0;
    for (const byte of bytes) {
      a = (a + byte) % 65521;
      d = (d + a) % 65521;
    }
    view.setUint32(at, ((d << 16) | a) >>> 0);
    return out;
  }

  // `rgba`: the picture's bytes; `palette`: the 16 colours as RGBA bytes, colour n at 4n.
  async function encodePicture(rgba, palette) {
    const pixels = new Uint32Array(rgba.buffer, rgba.byteOffset, Width * Height);
    const colours = new Uint32Array(palette.buffer, palette.byteOffset, 16);
    const index = new Map();
    for (let n = 15; n >= 0; --n) index.set(colours[n], n);
    const stride = 1 + Width / 2;
    const rows = new Uint8Array(Height * stride);  // each row: filter 0 (none), then its pixels
    for (let y = 0; y < Height; ++y) {
      for (let x = 0; x < Width; x += 2) {
        const i = y * Width + x;
        rows[y * stride + 1 + x / 2] = ((index.get(pixels[i]) || 0) << 4) | (index.get(pixels[i + 1]) || 0);
      }
    }
    const header = new Uint8Array(13);
    new DataView(header.buffer).setUint32(0, Width);
    new DataView(header.buffer).setUint32(4, Height);
    header.set([4, 3, 0, 0, 0], 8);  // 4 bits a pixel, a palette, deflate, the filter method, not interlaced
    const plte = new Uint8Array(48);
    for (let n = 0; n < 16; ++n) plte.set(palette.subarray(4 * n, 4 * n + 3), 3 * n);
    const signature = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    return new Blob([signature, pngChunk('IHDR', header), pngChunk('PLTE', plte),
                     pngChunk('IDAT', await zlibStream(rows)), pngChunk('IEND', new Uint8Array(0))],
                    { type: 'image/png' });
  }

  // Save picture: the picture as the program's thread has it at the click, named by
  // the program's clock then.
  saveButton.addEventListener('click', (event) => {
    keysBack(event);
    ask('frame').then(async (shot) => {
      if (!shot) return;
      const name = fileName(shot.at, 'png');
      offer(await encodePicture(shot.rgba, shot.palette), name);
      note('Picture saved as ' + name);
    });
  });
  saveButton.hidden = false;

  // Share: a link to this moment, the page with `?at=` at the program's clock now;
  // through the browser's sharing where it has it, else copied to the clipboard, else
  // shown, selected, to copy.
  function momentLink() {
    const [year, month, day, hour, minute, second] = localFields(Date.now() + clockOffsetMs);
    const params = new URLSearchParams(location.search);
    params.delete('at');
    const others = params.toString();
    return location.href.split(/[?#]/)[0] + '?' + (others ? others + '&' : '') +
           `at=${year}-${month}-${day}T${hour}:${minute}:${second}`;
  }
  function linkElement(url) {
    const link = document.createElement('a');
    link.href = link.textContent = url;
    return link;
  }
  shareButton.addEventListener('click', async (event) => {
    const url = momentLink();
    keysBack(event);
    if (navigator.share) {
      try {
        await navigator.share({ title: document.title, url });
        note('Link to this moment shared: ', linkElement(url));
        return;
      } catch (e) {
        if (e.name === 'AbortError') return;  // the visitor changed their mind
      }
    }
    try {
      await navigator.clipboard.writeText(url);
      note('Link to this moment copied: ', linkElement(url));
    } catch (e) {
      const link = linkElement(url);
      note('Link to this moment, to copy: ', link);
      // Focused, so that Ctrl+C copies it rather than reaching the program.
      link.focus();
      const selection = window.getSelection();
      if (selection) selection.selectAllChildren(link);
    }
  });
  shareButton.hidden = false;

  // Record: a WebM of the picture and its sound by the browser's MediaRecorder, offered
  // when it stops (at Stop recording, or when the run ends). Its sound is the speaker's
  // before Mute; the audio context does not rest while it records.
  const RecordTypes = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm'];
  const recordType = window.MediaRecorder && MediaRecorder.isTypeSupported && HTMLCanvasElement.prototype.captureStream
    ? RecordTypes.find((type) => MediaRecorder.isTypeSupported(type)) : undefined;
  let recording = null;

  function startRecording() {
    startAudio();
    let source = canvas;
    if (offscreen) {
      source = document.createElement('canvas');
      source.width = Width;
      source.height = Height;
      context = source.getContext('2d', { alpha: false });
      context.fillStyle = '#000';
      context.fillRect(0, 0, Width, Height);
      picture = new ImageData(Width, Height);
      worker.postMessage({ type: 'mirror', on: true });
    }
    const tracks = source.captureStream().getVideoTracks();
    let sound = null;
    if (audio && audio.context.state !== 'closed') {
      sound = audio.context.createMediaStreamDestination();
      audio.gain.connect(sound);
      tracks.push(...sound.stream.getAudioTracks());
      resumeAudio();
    }
    const recorder = new MediaRecorder(new MediaStream(tracks), { mimeType: recordType, videoBitsPerSecond: 4000000 });
    const name = fileName(Date.now() + clockOffsetMs, 'webm');
    const chunks = [];
    recorder.ondataavailable = (event) => {
      if (event.data.size) chunks.push(event.data);
    };
    recorder.onstop = () => {
      for (const track of tracks) track.stop();
      const video = new Blob(chunks, { type: recorder.mimeType || 'video/webm' });
      // (Stopped before its first frame, it has nothing to offer.)
      const saved = video.size ? 'recording saved as ' + name : 'nothing was recorded';
      if (video.size) offer(video, name);
      // A recording the run's end stopped keeps the page's word on how it ended.
      note(running ? saved[0].toUpperCase() + saved.slice(1) : statusElement.textContent + '; ' + saved);
    };
    recording = { recorder, sound };
    recorder.start(1000);
    recordButton.textContent = 'Stop recording';
    note('Recording');
  }

  function stopRecording() {
    if (!recording) return;
    const { recorder, sound } = recording;
    recording = null;
    recorder.stop();
    if (sound) audio.gain.disconnect(sound);
    if (offscreen) {
      worker.postMessage({ type: 'mirror', on: false });
      context = picture = dirty = null;
    }
    recordButton.textContent = 'Record';
    if (audio && speakerHertz === 0) restLater();
  }

  recordButton.addEventListener('click', (event) => {
    keysBack(event);
    if (recording) stopRecording();
    else if (running) startRecording();
  });
  recordButton.hidden = !recordType;
  // The buttons shown above take room of the picture's (a row of their own on a phone).
  fit();

  page.pollCount = () => ask('polls');
  page.clockRead = () => ask('clock');
  page.picture = (x, y, width, height) =>
    (offscreen ? ask('picture', [x, y, width, height]) : Promise.resolve(context.getImageData(x, y, width, height).data));

  // What the program's thread asks for, in its order.
  const handlers = {
    row: ({ row, text }) => setConsoleRow(row, text),
    cursor: ({ column, row }) => setCursor(column, row),
    screen: showScreen,
    picture: pictureChanged,
    texts: ({ lines }) => setScreenTexts(lines),
    speaker: ({ hertz, at }) => speaker(hertz, at - performance.timeOrigin),
    closeSpeaker,
    restSpeaker: suspendAudio,
    wakeSpeaker: resumeAudio,
    // The last picture is shown at once, before the page says the run is over.
    ended: ({ exitCode }) => {
      paint();
      page.exitCode = exitCode;
      finish('ended with exit code ' + exitCode);
    },
    ready: () => {
      programReady = true;
      running = keyTable !== null;
    },
    failed: ({ what }) => failed(what),
    answer: ({ id, value }) => {
      questions.get(id)(value);
      questions.delete(id);
    },
  };

  // The key table and the program's thread; keys count from when both are there.
  // (From the bytes where the host does not serve it as application/wasm.)
  const keyImports = { wasi_snapshot_preview1: { proc_exit: () => {} } };
  const keyTableLoaded = WebAssembly.instantiateStreaming
    ? WebAssembly.instantiateStreaming(fetch('keys.wasm'), keyImports) : Promise.reject(new Error());
  keyTableLoaded
    .catch(() => fetch('keys.wasm').then((response) => {
      if (!response.ok) throw new Error(response.statusText);
      return response.arrayBuffer();
    }).then((bytes) => WebAssembly.instantiate(bytes, keyImports)))
    .then(({ instance }) => {
      keyTable = instance.exports;
      keyTable._initialize();
      running = programReady && !page.stopped && page.exitCode === null;
    })
    .catch(() => failed('keys.wasm could not be loaded'));
  worker = new Worker('worker.js');
  worker.onmessage = ({ data }) => {
    // (Once stopped, only answers are read.)
    for (const message of data) if (!page.stopped || message.type === 'answer') handlers[message.type](message);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    failed('radarscope stopped: ' + (event.message || 'its worker could not start'));
  };
  worker.postMessage({ type: 'start', clockOffsetMs, hasAudio: Boolean(window.AudioContext), canvas: offscreen },
                     offscreen ? [offscreen] : []);
})();
