// What a visitor keeps of a run: the picture saved as a PNG, a recording of picture
// and sound as a WebM, a link to this moment of the program's clock.
import { fileName, momentLink, programNow } from './clock.js';
import { keysBack } from './keys.js';
import { addToNote, note } from './layout.js';
import { endRecordedCanvas, recordedCanvas } from './picture.js';
import { run, send } from './run.js';
import { page } from './inspect.js';
import { recordedSound, releaseSound, startAudio } from './sound.js';

const Width = 640;
const Height = 480;

const saveButton = document.getElementById('save');
const shareButton = document.getElementById('share');
const recordButton = document.getElementById('record');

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

function linkElement(url) {
  const link = document.createElement('a');
  link.href = link.textContent = url;
  return link;
}

// Record: a WebM of the picture and its sound by the browser's MediaRecorder, offered
// when it stops (at Stop recording, or when the run ends). Its sound is the speaker's
// before Mute; the audio context does not rest while it records.
const RecordTypes = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm'];
const recordType = window.MediaRecorder && MediaRecorder.isTypeSupported && HTMLCanvasElement.prototype.captureStream
  ? RecordTypes.find((type) => MediaRecorder.isTypeSupported(type)) : undefined;
let recording = null;
const mirror = (on) => send({ type: 'mirror', on });

function startRecording() {
  startAudio();
  const source = recordedCanvas(mirror);
  const tracks = source.captureStream().getVideoTracks();
  const sound = recordedSound();
  if (sound) tracks.push(...sound.stream.getAudioTracks());
  const recorder = new MediaRecorder(new MediaStream(tracks), { mimeType: recordType, videoBitsPerSecond: 4000000 });
  const name = fileName(programNow(), 'webm');
  const chunks = [];
  page.recordedBytes = 0;
  recorder.ondataavailable = (event) => {
    if (event.data.size) chunks.push(event.data);
    page.recordedBytes += event.data.size;
  };
  recorder.onstop = () => {
    for (const track of tracks) track.stop();
    const video = new Blob(chunks, { type: recorder.mimeType || 'video/webm' });
    // (Stopped before its first frame, it has nothing to offer.)
    const saved = video.size ? 'recording saved as ' + name : 'nothing was recorded';
    if (video.size) offer(video, name);
    // A recording the run's end stopped keeps the page's word on how it ended.
    if (run.running) note(saved[0].toUpperCase() + saved.slice(1));
    else addToNote('; ' + saved);
  };
  recording = { recorder, sound };
  recorder.start(1000);
  recordButton.textContent = 'Stop recording';
  note('Recording');
}

// Ends a recording, if there is one; it is offered once the recorder has its last.
export function stopRecording() {
  if (!recording) return;
  const { recorder, sound } = recording;
  recording = null;
  recorder.stop();
  endRecordedCanvas(mirror);
  releaseSound(sound);
  recordButton.textContent = 'Record';
}

// The picture, the run's recording and its link may be kept from here on.
export function startKeeping(ask) {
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
  shareButton.addEventListener('click', async (event) => {
    const url = momentLink(programNow());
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

  recordButton.addEventListener('click', (event) => {
    keysBack(event);
    if (recording) stopRecording();
    else if (run.running) startRecording();
  });
  recordButton.hidden = !recordType;
}

// The picture is there to save and record.
export function offerKeeping() {
  saveButton.disabled = recordButton.disabled = false;
}

// The run is over: nothing more to record.
export function endKeeping() {
  stopRecording();
  recordButton.disabled = true;
}
