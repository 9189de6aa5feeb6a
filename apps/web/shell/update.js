// New versions of the site. The service worker (sw.js) installs a new version whole and takes
// the page over; the page then tells the player and starts again on it at the next safe moment:
// never while a case opens (its price is charged before its skin is kept) and never during an
// import (its save is being written).
import { VERSION } from './version.js';

export const UPDATE_NOTICE = 'A new version of the game is ready. It starts in a moment.';
// Long enough to read the notice before the page starts again.
const NOTICE_MS = 2500;
const POLL_MS = 250;
const ASK_MS = 5000;

// The version of the worker serving the page; undefined when it does not say (one older than
// this file).
function versionOf(worker) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => resolve(event.data?.version);
    setTimeout(() => resolve(undefined), ASK_MS);
    worker.postMessage({ type: 'version' }, [channel.port2]);
  });
}

// Registers the service worker and watches for new versions. `isBusy()` is true while the page
// must not reload; `notify(text)` shows the player a line.
export function watchForUpdates({ isBusy, notify }) {
  if (!('serviceWorker' in navigator)) return;
  const workers = navigator.serviceWorker;
  let restarting = false;

  function restartWhenSafe() {
    restarting = true;
    notify(UPDATE_NOTICE);
    const shownAt = performance.now();
    const tryRestart = () => {
      if (performance.now() - shownAt >= NOTICE_MS && !isBusy()) location.reload();
      else setTimeout(tryRestart, POLL_MS);
    };
    setTimeout(tryRestart, POLL_MS);
  }

  // Asked at start as well as on a change: a new version may have taken over while the page
  // was still loading.
  async function check() {
    const worker = workers.controller;
    if (restarting || !worker) return;
    const version = await versionOf(worker);
    if (version !== undefined && version !== VERSION && !restarting) restartWhenSafe();
  }

  workers.addEventListener('controllerchange', check);
  check();
  workers
    .register('sw.js')
    .then((registration) => {
      // A long session looks for a new version whenever the player comes back to it.
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'visible') registration.update().catch(() => {});
      });
    })
    .catch(() => {
      // Without it the game still plays; it only will not start offline.
    });
}
