// The keys and the page's buttons for the run: key presses, a soft keyboard's input
// and pastes through the program's table of PC key codes to the program; Mute,
// Fullscreen, and on a touch screen the q and Ctrl-Break buttons.
import { filledWindow, fit, toggleFullscreen } from './layout.js';
import { run, send } from './run.js';
import { startAudio, toggleMuted } from './sound.js';

const monitor = document.getElementById('monitor');
const consoleElement = document.getElementById('console');
const keysElement = document.getElementById('keys');
const muteButton = document.getElementById('mute');
const fullscreenButton = document.getElementById('fullscreen');

// The program has the keys while the screen has the focus: its hidden editable
// element, or on the radar screen of a computer without a touch screen the monitor
// itself. While an editable element has the focus, Chromium works out its caret and
// selection at every frame (six style and layout updates a frame); the radar screen,
// whose keys are single presses, spares it that where no on-screen keyboard needs the
// element.
export const touchScreen = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
let screenShown = false;

export function focusScreen() {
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

// The radar screen is shown: its keys go where `focusScreen` says.
export function keysToScreen() {
  screenShown = true;
  if (document.activeElement === keysElement) focusScreen();
}

// After a click on one of the page's buttons (not a key on it: Tab and the keys keep
// the focus where they took it) the keys go back to the screen, in fullscreen too.
// Not after a tap: on a touch screen that would bring up its keyboard, and the next
// tap on the screen does.
let lastPointer = touchScreen ? 'touch' : 'mouse';
document.addEventListener('pointerdown', (event) => { lastPointer = event.pointerType; }, true);
export function keysBack(event) {
  if (event.detail > 0 && lastPointer !== 'touch') focusScreen();
}

const encoder = new TextEncoder();
let keyTable = null;  // keys.wasm's exports

// Loads the key table (from the bytes where the host does not serve it as
// application/wasm); resolves once it is there.
export function loadKeyTable() {
  const keyImports = { wasi_snapshot_preview1: { proc_exit: () => {} } };
  const keyTableLoaded = WebAssembly.instantiateStreaming
    ? WebAssembly.instantiateStreaming(fetch('keys.wasm'), keyImports) : Promise.reject(new Error());
  return keyTableLoaded
    .catch(() => fetch('keys.wasm').then((response) => {
      if (!response.ok) throw new Error(response.statusText);
      return response.arrayBuffer();
    }).then((bytes) => WebAssembly.instantiate(bytes, keyImports)))
    .then(({ instance }) => {
      keyTable = instance.exports;
      keyTable._initialize();
    });
}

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
    send({ type: 'key', kind: heap[meaning], value: heap[meaning + 1],
           codes: heap.slice(meaning + 2, heap.indexOf(0, meaning + 2)) });
  }
  return result;
}

// What a soft keyboard, a paste or an on-screen button types: each character as the
// key that types it, a line break as Enter. The program's keyboard buffer holds
// KeyBufferKeys keys (as the PC's, it drops what comes when it is full): what a paste
// holds beyond that could never reach the program, and is never looked at.
const KeyBufferKeys = 4096;
function typeText(text) {
  if (!run.running) return;
  // A key takes at most two code units (a character beyond the first 65536, or CR LF).
  const keys = text.slice(0, 2 * KeyBufferKeys).replace(/\r\n?/g, '\n');
  let typed = 0;
  for (const c of keys) {
    if (++typed > KeyBufferKeys) break;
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
  if (!run.running) return;
  if (value.startsWith(Blank)) {
    typeText(value.slice(Blank.length));
  } else {
    passKey('Backspace', 'Backspace', false, false, false);
    typeText(value);
  }
}

// Mute and Fullscreen.
export function startButtons() {
  fullscreenButton.addEventListener('click', (event) => {
    toggleFullscreen();
    keysBack(event);
  });
  muteButton.addEventListener('click', (event) => {
    const muted = toggleMuted();
    muteButton.setAttribute('aria-pressed', String(muted));
    muteButton.textContent = muted ? 'Unmute' : 'Mute';
    keysBack(event);
  });
}

// The keys to the program from here on, and the focus on the screen.
export function startKeys() {
  monitor.addEventListener('keydown', (event) => {
    startAudio();
    if (event.key === 'Escape' && filledWindow()) {
      toggleFullscreen();
      event.preventDefault();
      return;
    }
    // A soft keyboard's keys come as input events.
    if (!run.running || event.isComposing || event.key === 'Unidentified' || event.keyCode === 229) return;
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
    if (run.running && event.key === 'Alt') event.preventDefault();
  });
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
  // keyboard); but text just selected on the console stays selected, to be copied.
  monitor.addEventListener('click', () => {
    startAudio();
    const selection = window.getSelection();
    if (selection && !selection.isCollapsed && consoleElement.contains(selection.anchorNode)) return;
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
  document.getElementById('q').addEventListener('click', (event) => {
    startAudio();
    typeText('q');
    keysBack(event);
  });
  document.getElementById('break').addEventListener('click', (event) => {
    startAudio();
    if (run.running) passKey('Cancel', 'Pause', false, true, false);
    keysBack(event);
  });
}
