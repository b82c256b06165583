// The radar screen's picture on the page's canvas, and the texts standing in it, in
// the page as text for those who cannot see it.
import { run, send } from './run.js';

const Width = 640;
const Height = 480;

const canvas = document.getElementById('screen');
const screenTextsElement = document.getElementById('screen-texts');
const messagesElement = document.getElementById('messages');

// Where the browser lets a worker draw on the page's canvas, the program's thread
// paints it itself, and the page's thread has nothing to do for it (but while it
// records: then a canvas of its own, painted as below, is recorded). Elsewhere the
// program sends the boxes of its RGBA picture that changed, painted here at animation
// frames (what changed between two of them, at once).
// Desynchronized: the canvas goes to the screen without waiting for the rest of the
// page.
export let offscreen = null;
let context = null;
let picture = null;
let dirty = null;
let frameRequested = false;

// Takes the canvas: returns the OffscreenCanvas to hand to the program's thread, or
// null where the page paints it.
export function startPicture() {
  offscreen = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : null;
  context = offscreen ? null : canvas.getContext('2d', { alpha: false, desynchronized: true });
  picture = offscreen ? null : new ImageData(Width, Height);
  return offscreen;
}

// Paints what changed since the last paint.
export function paint() {
  if (!dirty) return;
  context.putImageData(picture, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0 + 1, dirty.y1 - dirty.y0 + 1);
  dirty = null;
}

function onFrame() {
  frameRequested = false;
  paint();
}

// A box of the picture as the program's thread shows it (`pictureWidth` ×
// `pictureHeight`: 640 × 480, or fewer pixels where the canvas covers fewer device
// pixels) that changed, its RGBA bytes in `box`. The canvas takes the picture's size.
export function pictureChanged({ pictureWidth, pictureHeight, x0, y0, width, height, box }) {
  if (!picture) return;  // sent before a recording ended
  if (picture.width !== pictureWidth || picture.height !== pictureHeight) {
    context.canvas.width = pictureWidth;
    context.canvas.height = pictureHeight;
    picture = new ImageData(pictureWidth, pictureHeight);
    dirty = null;
  }
  for (let y = 0; y < height; ++y) {
    picture.data.set(box.subarray(y * width * 4, (y + 1) * width * 4), ((y0 + y) * pictureWidth + x0) * 4);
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

// The canvas covers `width` × `height` device pixels: where that is fewer than the
// picture's, the program's thread shrinks the picture to them, so that the browser
// has no pixels to drop (every line of the ring, the boxes and the letters keeps one).
let shownSize = null;
export function coverDevicePixels(width, height) {
  const size = width < Width || height < Height ? { width, height } : { width: Width, height: Height };
  if (shownSize && shownSize.width === size.width && shownSize.height === size.height) return;
  shownSize = size;
  if (run.worker) send({ type: 'shown', ...size });
}

// Tells a new program's thread the size, as soon as there is one.
export function sendShownSize() {
  if (shownSize) send({ type: 'shown', ...shownSize });
}

// The canvas in place of the console, black until the program paints it.
export function showPicture() {
  canvas.hidden = false;
  if (offscreen) return;
  context.fillStyle = '#000';
  context.fillRect(0, 0, Width, Height);
}

// The canvas to record: the page's own, or where the program's thread paints the
// page's, a canvas of the page's painted from the boxes the program then sends
// (`mirror` asks it to).
export function recordedCanvas(mirror) {
  if (!offscreen) return canvas;
  const source = document.createElement('canvas');
  source.width = Width;
  source.height = Height;
  context = source.getContext('2d', { alpha: false });
  context.fillStyle = '#000';
  context.fillRect(0, 0, Width, Height);
  picture = new ImageData(Width, Height);
  mirror(true);
  return source;
}

// The recording is over: where the program's thread paints, it stops sending boxes.
export function endRecordedCanvas(mirror) {
  if (!offscreen) return;
  mirror(false);
  context = picture = dirty = null;
}

// The RGBA pixels of the canvas's box, answered here where the page paints.
export function canvasPixels(x, y, width, height) {
  return Promise.resolve(context.getImageData(x, y, width, height).data);
}

// The texts standing in the picture, in the page as text in their order (top to
// bottom, left to right). Those that come after the screen was first drawn (the
// messages) are announced as they appear and go when they are wiped; the clock is
// there to read but is not announced.
const ClockText = /^\d\d:\d\d:\d\d$/;
let screenTextsSeen = false;
let announced = new Map();

// `lines`: one text a line, as "X Y TEXT".
export function setScreenTexts(lines) {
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
