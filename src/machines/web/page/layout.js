// The page's layout: the monitor area as large as fits beside the rest of the page,
// fullscreen, and the status line under it.
import { page } from './inspect.js';
import { coverDevicePixels } from './picture.js';

const Width = 640;
const Height = 480;
const Rows = 25;

const monitor = document.getElementById('monitor');
const consoleElement = document.getElementById('console');
const canvas = document.getElementById('screen');
const statusElement = document.getElementById('status');
const mainElement = document.querySelector('main');

// The monitor area: the 640 × 480 picture (and the console, which takes the same
// area) as large as fits beside the rest of the page. A scale that puts each picture
// pixel on a whole number of device pixels if it comes near that size; otherwise the
// size that fits, each pixel to its nearest (uneven, as a fullscreen window at a
// size that is no multiple is). Below one device pixel per pixel, a size of whole
// device pixels each way (a multiple of 4 × 3), which the picture is shrunk to.
const EvenShare = 0.8;

function chooseScale(width, height) {
  const fits = Math.max(0.1, Math.min(width / Width, height / Height));
  const ratio = window.devicePixelRatio || 1;
  if (fits * ratio < 1) return Math.max(4, Math.floor((Width * fits * ratio) / 4) * 4) / (Width * ratio);
  const even = Math.floor(fits * ratio + 1e-6) / ratio;
  return even >= EvenShare * fits ? even : fits;
}

// Tells the picture how many device pixels it covers at the scale.
function cover(scale) {
  const ratio = window.devicePixelRatio || 1;
  coverDevicePixels(Math.round(Width * scale * ratio), Math.round(Height * scale * ratio));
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

// Fullscreen: the browser's, where the monitor has it; elsewhere (a phone's browser
// may have none) the monitor fills the window, with a line saying how to leave.
const leaveLine = document.getElementById('leave');
const requestFullscreen = monitor.requestFullscreen || monitor.webkitRequestFullscreen;
const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
let filled = false;

function fullscreen() {
  return filled || fullscreenElement() === monitor;
}

// Whether the monitor fills the window in place of the browser's fullscreen (where
// Esc is the page's, to leave it).
export function filledWindow() {
  return filled;
}

function fill(on) {
  filled = on;
  monitor.classList.toggle('filled', on);
  leaveLine.hidden = !on;
  fit();
}

// Out of fullscreen, where the page is in it. Out of the browser's, a promise of when
// it is done; otherwise null.
export function leaveFullscreen() {
  if (filled) fill(false);
  else if (fullscreenElement()) {
    return Promise.resolve((document.exitFullscreen || document.webkitExitFullscreen).call(document)).catch(() => {});
  }
  return null;
}

// Into fullscreen, or out of it.
export function toggleFullscreen() {
  if (filled || fullscreenElement()) leaveFullscreen();
  else if (requestFullscreen) Promise.resolve(requestFullscreen.call(monitor)).catch(() => {});
  else fill(true);
}

// Sizes and places the monitor for the page as it now is.
export function fit() {
  const ratio = window.devicePixelRatio || 1;
  monitor.style.left = monitor.style.top = '';
  if (fullscreen()) {
    const line = filled ? leaveLine.getBoundingClientRect().height : 0;
    setMonitorSize(chooseScale(window.innerWidth, window.innerHeight - line));
    monitor.style.width = monitor.style.height = '';
    page.scale = parseFloat(canvas.style.width) / Width;
    cover(page.scale);
    return;
  }
  // What the rest of the page takes: the page's height less the monitor's, measured
  // with the monitor small (a large one may have brought a scroll bar); or where the
  // rest is beside the picture (page.css, in a window much wider than high), the
  // width it keeps.
  setMonitorSize(0.1);
  const style = getComputedStyle(mainElement);
  let across = document.documentElement.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  let high;
  if (style.display === 'grid') {
    across -= parseFloat(style.getPropertyValue('--side')) + parseFloat(style.columnGap);
    high = window.innerHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  } else {
    high = window.innerHeight - (mainElement.getBoundingClientRect().height - monitor.getBoundingClientRect().height);
  }
  const scale = chooseScale(across, high);
  setMonitorSize(scale);
  page.scale = scale;
  cover(scale);
  // The picture's corner on a device pixel.
  const box = monitor.getBoundingClientRect();
  const shift = (v) => (Math.round(v * ratio) - v * ratio) / ratio;
  monitor.style.left = shift(box.left + window.scrollX) + 'px';
  monitor.style.top = shift(box.top + window.scrollY) + 'px';
}

// Fits the monitor now and whenever the window or fullscreen changes.
export function startLayout() {
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  document.addEventListener('webkitfullscreenchange', fit);
  leaveLine.addEventListener('click', () => fill(false));
  fit();
}

// The status line: an error in red.
export function showError(text) {
  statusElement.textContent = text;
  statusElement.className = 'error';
}

// The status line: the texts and elements given.
export function note(...parts) {
  statusElement.className = '';
  statusElement.replaceChildren(...parts);
  fit();
}

// The status line: `text` after what it says.
export function addToNote(text) {
  statusElement.append(text);
  fit();
}
