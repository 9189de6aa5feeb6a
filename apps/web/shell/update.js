// New versions of the site. The service worker (sw.js) installs a new version whole and takes
// the page over; the page then tells the player and starts again on it at the next safe moment:
// never while a case opens (its price is charged before its skin is kept) and never during an
// import (its save is being written).

export const UPDATE_NOTICE = 'A new version of the game is ready. It starts in a moment.';
// Long enough to read the notice before the page starts again.
const NOTICE_MS = 2500;
const POLL_MS = 250;

// Registers the service worker and watches for new versions. `isBusy()` is true while the page
// must not reload; `notify(text)` shows the player a line.
export function watchForUpdates({ isBusy, notify }) {
  if (!('serviceWorker' in navigator)) return;
  const workers = navigator.serviceWorker;
  // The first worker taking over a page that had none changes nothing the page runs.
  let controlled = workers.controller !== null;
  let restarting = false;
  workers.addEventListener('controllerchange', () => {
    if (!controlled) {
      controlled = true;
      return;
    }
    if (restarting) return;
    restarting = true;
    notify(UPDATE_NOTICE);
    const shownAt = performance.now();
    const tryRestart = () => {
      if (performance.now() - shownAt >= NOTICE_MS && !isBusy()) location.reload();
      else setTimeout(tryRestart, POLL_MS);
    };
    setTimeout(tryRestart, POLL_MS);
  });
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
