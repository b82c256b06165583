// The program's thread (worker.js, where radarscope.wasm runs) and its messages to the
// page, in their order: the console, the picture, the speaker, the run's end; and the
// page's questions to it.
import { hideCursor, setConsoleRow, setCursor } from './console.js';
import { page } from './inspect.js';
import { endKeeping, offerKeeping, stopRecording } from './keep.js';
import { keysBack, keysToScreen, loadKeyTable } from './keys.js';
import { fit, leaveFullscreen, note, showError } from './layout.js';
import { offscreen, paint, pictureChanged, sendShownSize, setScreenTexts, showPicture } from './picture.js';
import { run, send } from './run.js';
import { closeSpeaker, resumeAudio, speaker, suspendAudio } from './sound.js';

const consoleElement = document.getElementById('console');
const stopButton = document.getElementById('stop');
const againButton = document.getElementById('again');

let programReady = false;
let keyTableReady = false;

function showScreen() {
  hideCursor();
  offerKeeping();
  keysToScreen();
  consoleElement.hidden = true;
  showPicture();
}

// The run's sound is over, and a recording with it.
function endSound() {
  stopRecording();
  closeSpeaker();
}

// How a run ended, by its exit code, in words; the code follows in small print where
// the words do not say it.
const SaysItsCode = new Set([101, 106]);
const EndWords = {
  0: 'q was pressed',
  1: 'the graphics could not start',
  101: 'the console could not be written (runtime error 101)',
  106: 'the code was not a number (runtime error 106)',
  255: 'Ctrl-Break was pressed',
};

function endNote(exitCode) {
  const words = EndWords[exitCode];
  const said = words ? 'The run ended: ' + words : 'The run ended';
  if (words && SaysItsCode.has(exitCode)) return [said];
  const small = document.createElement('small');
  small.textContent = `(exit code ${exitCode})`;
  return [said + ' ', small];
}

// The end: the last picture stays, the page says how the run ended, and Start again
// has the focus (but after a click on Stop, the screen). Fullscreen is left: what the
// page says, and Start again, are outside the picture.
function finish(...parts) {
  run.running = false;
  endKeeping();
  hideCursor();
  const left = leaveFullscreen();
  note(...parts);
  stopButton.hidden = true;
  againButton.hidden = false;
  againButton.focus();
  // The browser gives the focus back to what had it in fullscreen.
  if (left) left.then(() => againButton.focus());
  fit();
}

function failed(text) {
  run.running = false;
  stopButton.hidden = true;
  leaveFullscreen();
  showError(text);
}

// Questions to the program's thread, each answered by a promise.
const questions = new Map();
let lastQuestion = 0;
export function ask(what, box) {
  const id = ++lastQuestion;
  return new Promise((resolve) => {
    questions.set(id, resolve);
    send({ type: 'ask', id, what, box });
  });
}

// What the program's thread asks for, in its order.
const handlers = {
  row: ({ row, text }) => setConsoleRow(row, text),
  cursor: ({ column, row }) => setCursor(column, row),
  screen: showScreen,
  picture: pictureChanged,
  texts: ({ lines }) => setScreenTexts(lines),
  speaker: ({ hertz, at }) => speaker(hertz, at - performance.timeOrigin),
  closeSpeaker: endSound,
  restSpeaker: suspendAudio,
  wakeSpeaker: resumeAudio,
  // The last picture is shown at once, before the page says the run is over.
  ended: ({ exitCode }) => {
    paint();
    page.exitCode = exitCode;
    finish(...endNote(exitCode));
  },
  ready: () => {
    programReady = true;
    run.running = keyTableReady;
  },
  failed: ({ what }) => failed(what),
  answer: ({ id, value }) => {
    questions.get(id)(value);
    questions.delete(id);
  },
};

// Start again and Stop.
export function startRunButtons() {
  againButton.addEventListener('click', () => location.reload());

  // Stop: the run ends here and now, whatever pause it is in; the program is never
  // resumed, and its last picture stays.
  stopButton.addEventListener('click', (event) => {
    if (!run.running) return;
    page.stopped = true;
    send({ type: 'stop' });
    endSound();
    finish('Stopped');
    keysBack(event);
  });
}

// The key table and the program's thread; keys count from when both are there.
// `clockOffsetMs`: the program's clock against the computer's.
export function startProgram(clockOffsetMs) {
  loadKeyTable()
    .then(() => {
      keyTableReady = true;
      run.running = programReady && !page.stopped && page.exitCode === null;
    })
    .catch(() => failed('keys.wasm could not be loaded'));
  run.worker = new Worker('worker.js');
  run.worker.onmessage = ({ data }) => {
    // (Once stopped, only answers are read.)
    for (const message of data) if (!page.stopped || message.type === 'answer') handlers[message.type](message);
  };
  run.worker.onerror = (event) => {
    event.preventDefault();
    failed('radarscope stopped: ' + (event.message || 'its worker could not start'));
  };
  send({ type: 'start', clockOffsetMs, hasAudio: Boolean(window.AudioContext), canvas: offscreen },
       offscreen ? [offscreen] : []);
  sendShownSize();
}
