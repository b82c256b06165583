// The run as the page's parts share it: whether the program takes keys now, and the
// way to its thread.
export const run = {
  running: false,
  worker: null,
};

// A message to the program's thread.
export function send(message, transfer) {
  run.worker.postMessage(message, transfer || []);
}
