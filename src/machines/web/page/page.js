// The page around radarscope.wasm, which runs in a worker (worker.js): its entry, which
// sets up the page's parts in order and starts the program. Each part is a module of
// its own: the layout, the console, the picture, the sound, the keys and buttons,
// what a visitor keeps of a run, the program's messages, and `window.radarscope` for
// whoever looks in.
import { eveAt, readClock, withoutAt } from './clock.js';
import { startConsole } from './console.js';
import { answerQuestions } from './inspect.js';
import { startKeeping } from './keep.js';
import { startButtons, startKeys } from './keys.js';
import { fit, showError, startLayout } from './layout.js';
import { canvasPixels, offscreen, startPicture } from './picture.js';
import { ask, startProgram, startRunButtons } from './program.js';
import { keepOffline } from './offline.js';

document.getElementById('eve').href = '?at=' + eveAt;

// (Where a newer build was kept since the last visit, the page loads again from it and
// goes no further here.)
await keepOffline();

// A malformed `?at=`: the page says what form is wanted and offers Start, on the
// computer's clock; the run's buttons and keys are not there without a run.
const clock = readClock();
if (clock.error) {
  startLayout();
  showError(clock.error);
  for (const id of ['stop', 'mute', 'fullscreen', 'hint']) document.getElementById(id).hidden = true;
  const start = document.getElementById('again');
  start.textContent = 'Start';
  start.hidden = false;
  start.addEventListener('click', () => location.assign(withoutAt()));
  start.focus();
  fit();
} else {
  startLayout();
  startButtons();
  startConsole();
  startPicture();
  startKeys();
  startRunButtons();
  startKeeping(ask);
  // The buttons shown above take room of the picture's (a row of their own on a phone).
  fit();
  answerQuestions(ask, (x, y, width, height) =>
    (offscreen ? ask('picture', [x, y, width, height]) : canvasPixels(x, y, width, height)));
  startProgram(clock.offsetMs);
}
