// The page kept on the visitor's device, for visits without a network: the service
// worker (service-worker.js) that keeps the page's files, one build at a time.

// Resolves once the page may start: at once, registering the service worker (or
// finding it there, and asking for a newer build) in the background. Where a newer
// build has been kept since the last visit, it is asked to take over first, and the page
// loads again from it (then this never resolves); where it does not take over at once
// (Chromium waits for the pages of the old one to close), the page starts on the old,
// whole build, and the next visit in a new tab or window runs the new one.
export async function keepOffline() {
  if (!('serviceWorker' in navigator)) return;
  try {
    const registration = await navigator.serviceWorker.getRegistration();
    if (registration && registration.waiting && navigator.serviceWorker.controller) {
      const tookOver = new Promise((resolve) => {
        navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true));
        setTimeout(resolve, 500, false);
      });
      registration.waiting.postMessage('take over');
      if (await tookOver) {
        location.reload();
        await new Promise(() => {});
      }
    }
    // A visit looks for a newer build at once (the browser may otherwise leave that for
    // later); it is fetched while the page runs, and used from the next visit on.
    navigator.serviceWorker.register('service-worker.js').then((kept) => kept.update()).catch(() => {});
  } catch {
    // No service worker here (a private window, say): the page runs as before, from
    // the network.
  }
}
