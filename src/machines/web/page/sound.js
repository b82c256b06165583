// The PC's speaker on the page: one square oscillator behind a gain that ramps on and
// off, placed on the audio clock as the program's calls come. Browsers allow sound
// only after a gesture, so it starts with the first key press.
import { page } from './inspect.js';

// The speaker's square wave: the level and the on/off ramp of the native synth.
const Level = 9830 / 32768;
const RampSeconds = 0.0015;
// A tone sounds this long after its call: the audio clock's margin.
const LatencySeconds = 0.03;

let audio = null;
let speakerHertz = 0;
let muted = false;
let speakerClosed = false;
// While a recording takes the sound, the audio context does not rest.
let held = false;

// Where the audio clock stands against performance.now(): the audio clock moves
// in steps of its output's buffer, so the most advanced reading is the best; one
// that falls far behind means the output stalled, and the mapping starts afresh.
// `delay`: how much later than that the tones go, where they had to wait for the
// clock (see `settle`).
function audioClockAt(nowMs) {
  const reading = audio.context.currentTime - nowMs / 1000;
  if (audio.offset === null || audio.offset - reading > 0.05) {
    audio.offset = reading;
    audio.delay = 0;
  } else if (reading > audio.offset) {
    audio.offset = reading;
  }
  return audio.offset + audio.delay + nowMs / 1000;
}

// The audio clock, once its context runs (started, or resumed after a rest), is read
// as fast as the page can until it has moved on SettleSteps times, so that where it
// stands is known before a tone is placed on it (a first reading may lag by a buffer,
// and the tone it places would sound that much longer). Tones that come meanwhile
// wait, and are then placed as if the clock had run all along: each at its moment
// after its call, all later by as much as the wait took beyond the margin.
const SettleSteps = 3;
const SettleLongestMs = 200;

function settle(settling) {
  const { context } = settling;
  const since = performance.now();
  let last = context.currentTime;
  let steps = 0;
  let best = null;
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const now = performance.now();
    const time = context.currentTime;
    if (time !== last) {
      ++steps;
      last = time;
    }
    const reading = time - now / 1000;
    if (steps > 0 && (best === null || reading > best)) best = reading;
    if (steps < SettleSteps && now - since < SettleLongestMs && context.state !== 'closed') {
      channel.port2.postMessage(null);
      return;
    }
    channel.port1.close();
    const pending = settling.pending;
    settling.pending = null;
    settling.offset = best;
    settling.delay = 0;
    if (audio !== settling || context.state === 'closed') return;
    if (best !== null && pending.length) {
      const late = context.currentTime - (best + pending[0].at / 1000 + LatencySeconds);
      settling.delay = Math.max(0, late);
    }
    for (const entry of pending) placeEntry(entry);
  };
  channel.port2.postMessage(null);
}

// The context runs again (or for the first time): tones wait until its clock is known.
function runAudio() {
  audio.pending = [];
  const starting = audio;
  audio.context.resume().catch(() => {}).then(() => {
    if (starting.context.state === 'running') settle(starting);
  });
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

export function startAudio() {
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
    audio = { context: audioContext, oscillator, gain, volume, level: 0, free: 0, offset: null, delay: 0, pending: null };
    runAudio();
    // (Started in the middle of a tone: the rest of it.)
    if (speakerHertz !== 0) audio.pending.push({ hertz: speakerHertz, at: performance.now() });
    else restLater();
  } catch (e) {
    audio = null;
  }
}

page.audioState = () => (audio ? audio.context.state : null);

// The run's sound is over.
export function closeSpeaker() {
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

export function suspendAudio() {
  if (held) return;  // the recording's sound would stop
  if (audio && audio.context.state === 'running') audio.context.suspend().catch(() => {});
}
// Tones that come while the context starts again wait for it (its clock stands
// still until then), and are placed as if it had run on.
export function resumeAudio() {
  if (!audio || audio.context.state !== 'suspended' || audio.pending) return;
  runAudio();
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
export function speaker(hertz, at) {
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

export function toggleMuted() {
  muted = !muted;
  if (audio) audio.volume.gain.value = muted ? 0 : 1;
  return muted;
}

// The sound for a recording, from before Mute: a MediaStream destination the speaker
// also plays into, its context kept running until `releaseSound`; null where there is
// no sound.
export function recordedSound() {
  if (!audio || audio.context.state === 'closed') return null;
  const sound = audio.context.createMediaStreamDestination();
  audio.gain.connect(sound);
  held = true;
  resumeAudio();
  return sound;
}

export function releaseSound(sound) {
  held = false;
  if (sound) audio.gain.disconnect(sound);
  if (audio && speakerHertz === 0) restLater();
}
