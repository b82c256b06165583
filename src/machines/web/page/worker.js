// The program's thread: radarscope.wasm runs here, in a worker of the page, so that
// its pauses and its drawing never hold up the page's own thread. The browser's
// machine (src/machines/web/) calls `Module.page` here; what it shows and sounds goes
// to the page (page.js) as messages, all that came since the last hand-over in one,
// and the page's keys come back the same way.
'use strict';
const Width = 640;
const Height = 480;

let clockOffsetMs = 0;  // the clock set by `?at=`
let hasAudio = false;
let lastClockRead = null;
let stopped = false;  // by the page's Stop: the program is never resumed
// The canvas, where the page gave it over: painted here, straight from the picture as
// shown (the program's own, or shrunk to the device pixels the canvas covers). Otherwise
// the page paints the boxes it is sent.
let screen = null;
let shown = null;
let shownImage = null;
// The size the page's layout shows the picture at: the device pixels the canvas covers,
// at most 640 × 480.
let shownSize = { width: Width, height: Height };
// The program's 640 × 480 RGBA picture in its memory, once the screen is open, and its
// 16 colours (RGBA bytes, colour n at 4n): what a saved picture is made of.
let frame = null;
let palette = null;
// While the page records, it is sent the boxes that change even where the canvas is
// painted here: not every browser can record a canvas whose control went to a worker.
let mirroring = false;

// What goes to the page at the next hand-over, and the buffers it gives away.
const outbox = [];
const transfers = [];
function send(message, transfer) {
  outbox.push(message);
  if (transfer) transfers.push(transfer);
}
function flush() {
  if (outbox.length === 0) return;
  postMessage(outbox.splice(0), transfers.splice(0));
}

// A box of an RGBA picture (`pictureWidth` pixels a row) for the page to paint.
function sendBox(picture, pictureWidth, pictureHeight, x0, y0, width, height) {
  const box = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const from = ((y0 + y) * pictureWidth + x0) * 4;
    box.set(picture.subarray(from, from + width * 4), y * width * 4);
  }
  send({ type: 'picture', pictureWidth, pictureHeight, x0, y0, width, height, box }, box.buffer);
}

// A moment of this thread's clock on the page's: the two count from their own origins.
const onPageClock = (ms) => performance.timeOrigin + ms;

// Handing control to the browser: for a time, until the next key (negative), or just
// long enough for the messages to come in (0).
const channel = new MessageChannel();
let wake = null;
let stop = null;
let waitingForKey = false;
channel.port1.onmessage = () => {
  if (wake) wake();
};

const page = {
  setConsoleRow: (row, text) => send({ type: 'row', row, text }),
  setCursor: (column, row) => send({ type: 'cursor', column, row }),
  showScreen(colours, heap, address) {
    palette = colours;
    frame = new Uint8ClampedArray(heap.buffer, address, Width * Height * 4);
    if (screen) {
      screen.fillStyle = '#000';
      screen.fillRect(0, 0, Width, Height);
    }
    send({ type: 'screen' });
  },
  setScreenTexts: (lines) => send({ type: 'texts', lines }),

  // The box (x0, y0)-(x1, y1) of the 640 × 480 picture changed (none: x1 < x0), and the
  // picture as shown, `width` × `height` RGBA at `address`, inside its box (sx0, sy0)-
  // (sx1, sy1): painted on the canvas (which takes that size), or copied out of the
  // program's memory for the page, or both (while the page records, the 640 × 480 box).
  pictureChanged(x0, y0, x1, y1, heap, address, width, height, sx0, sy0, sx1, sy1) {
    if (!shown || shown.buffer !== heap.buffer || shown.byteOffset !== address ||
        shownImage.width !== width || shownImage.height !== height) {
      shown = new Uint8ClampedArray(heap.buffer, address, width * height * 4);
      shownImage = new ImageData(shown, width, height);
    }
    if (!screen) {
      sendBox(shown, width, height, sx0, sy0, sx1 - sx0 + 1, sy1 - sy0 + 1);
      return;
    }
    if (screen.canvas.width !== width || screen.canvas.height !== height) {
      screen.canvas.width = width;
      screen.canvas.height = height;
    }
    screen.putImageData(shownImage, 0, 0, sx0, sy0, sx1 - sx0 + 1, sy1 - sy0 + 1);
    if (mirroring && x1 >= x0) sendBox(frame, Width, Height, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  },

  hasAudio: () => hasAudio,
  speaker: (hertz) => send({ type: 'speaker', hertz, at: onPageClock(performance.now()) }),
  closeSpeaker: () => send({ type: 'closeSpeaker' }),
  restSpeaker: () => send({ type: 'restSpeaker' }),
  wakeSpeaker: () => send({ type: 'wakeSpeaker' }),

  localTime(aheadMs) {
    const now = new Date(Date.now() + clockOffsetMs + aheadMs);
    lastClockRead = now;
    return [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getDay(), now.getHours(),
            now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10)];
  },

  wait(ms) {
    flush();
    return new Promise((resolve) => {
      if (stopped) return;  // never goes on
      let timer = null;
      waitingForKey = ms < 0;
      wake = () => {
        wake = null;
        waitingForKey = false;
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      stop = () => {
        wake = null;
        if (timer !== null) clearTimeout(timer);
      };
      if (ms === 0) channel.port2.postMessage(0);
      else if (ms > 0) timer = setTimeout(() => { timer = null; if (wake) wake(); }, Math.ceil(ms));
    });
  },

  ended(exitCode) {
    send({ type: 'ended', exitCode });
    flush();
  },
};

// A key press as the page's key table gave it: its kind, its value and the key codes
// of the character it types. A program waiting for a key goes on; one in a pause finds
// it afterwards.
function putKey({ kind, value, codes }) {
  const buffer = Module._WebKeyBuffer();
  const bytes = codes.subarray(0, Module._WebKeyBufferSize() - 1);
  Module.HEAPU8.set(bytes, buffer);
  Module.HEAPU8[buffer + bytes.length] = 0;
  if (Module._WebPutKey(kind, value, buffer) !== 0 && wake && waitingForKey) wake();
}

// What the page asks: the picture as it stands, to save (a copy of its RGBA bytes,
// its colours, and the moment of the program's clock, in milliseconds since 1970);
// and for whoever looks in from the page, the sweep's steps so far (also with the
// moment they were counted), the last clock reading, the pixels of a box of the canvas.
function answer({ what, box }) {
  if (what === 'frame') {
    return frame ? { rgba: frame.slice(), palette, at: Date.now() + clockOffsetMs } : null;
  }
  if (what === 'polls') return ready ? Module._WebPollCount() : 0;
  if (what === 'pollsAt')
    return { count: ready ? Module._WebPollCount() : 0, at: onPageClock(performance.now()) };
  if (what === 'clock') return lastClockRead;
  return screen ? screen.getImageData(...box).data : null;
}

let ready = false;
onmessage = ({ data }) => {
  switch (data.type) {
    case 'start':
      clockOffsetMs = data.clockOffsetMs;
      hasAudio = data.hasAudio;
      if (data.canvas) screen = data.canvas.getContext('2d', { alpha: false, desynchronized: true });
      try {
        importScripts('radarscope.js');
      } catch (e) {
        send({ type: 'failed', what: 'radarscope.js could not be loaded' });
        flush();
      }
      break;
    case 'key':
      if (ready && !stopped) putKey(data);
      break;
    case 'stop':
      stopped = true;
      if (stop) stop();
      break;
    // The page records from now on (it is sent the whole picture first), or no longer.
    case 'mirror':
      mirroring = data.on && screen !== null;
      if (mirroring && frame) {
        sendBox(frame, Width, Height, 0, 0, Width, Height);
        flush();
      }
      break;
    // The canvas covers this many device pixels now.
    case 'shown':
      shownSize = { width: data.width, height: data.height };
      if (ready) {
        Module._WebShowAt(shownSize.width, shownSize.height);
        flush();
      }
      break;
    case 'ask': {
      const value = answer(data);
      postMessage([{ type: 'answer', id: data.id, value }], value && value.rgba ? [value.rgba.buffer] : []);
      break;
    }
  }
};

var Module = {
  page,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => {
    send({ type: 'failed', what: 'radarscope stopped: ' + what });
    flush();
  },
  onRuntimeInitialized: () => {
    ready = true;
    Module._WebShowAt(shownSize.width, shownSize.height);
    send({ type: 'ready' });
  },
};
