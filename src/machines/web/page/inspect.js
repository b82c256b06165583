// The inspection API, `window.radarscope`: what the page shows whoever looks in (the
// tests, the benchmarks, a curious visitor's console).
export const page = {
  // Every speaker call: performance.now() of the call, hertz (0: off), and the
  // audio clock's time the change was placed at (null while sound is not started).
  audioLog: [],
  exitCode: null,  // once the program has ended
  stopped: false,  // once the Stop button ended the run
  recordedBytes: 0,  // what the recording under way has handed over so far
  // And, each answered by a promise: `pollCount()`, the sweep's steps so far;
  // `pollsAt()`, the same as { count, at }, at: performance.now() when they were counted;
  // `clockRead()`, the Date the program last read; `picture(x, y, width, height)`,
  // the RGBA pixels of the screen's box (of its canvas: below 1× the picture shrunk). Also `scale`, the picture's size against
  // 640 × 480, and `audioState()`, the audio context's state (null before sound).
};
window.radarscope = page;

// The questions above, once there is a program to put them to: `ask(what, box)`
// answers from the program's thread, `picture(x, y, width, height)` from the canvas.
export function answerQuestions(ask, picture) {
  page.pollCount = () => ask('polls');
  page.pollsAt = () => ask('pollsAt').then(({ count, at }) => ({ count, at: at - performance.timeOrigin }));
  page.clockRead = () => ask('clock');
  page.picture = picture;
}
