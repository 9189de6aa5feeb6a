// New versions of the site. The service worker (sw.js) installs a new version whole beside the
// one in use, which keeps serving the page. The page tells the player, and at the next safe
// moment lets the new version in and starts again on it: never while a case opens (its price
// is charged before its skin is kept) and never during an import (its save is being written).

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
  let shownAt;

  function announce() {
    if (shownAt !== undefined) return;
    notify(UPDATE_NOTICE);
    shownAt = performance.now();
  }

  function whenSafe(action) {
    const attempt = () => {
      if (performance.now() - shownAt >= NOTICE_MS && !isBusy()) action();
      else setTimeout(attempt, POLL_MS);
    };
    attempt();
  }

  // A version installed beside the one in use (not the first install, which starts at once).
  let offering = false;
  function offer(registration, worker) {
    if (!worker || worker.state !== 'installed' || !registration.active || offering) return;
    offering = true;
    announce();
    whenSafe(() => {
      offering = false;
      // The newest waiting version, should another have been installed meanwhile.
      (registration.waiting ?? worker).postMessage({ type: 'take-over' });
    });
  }

  // Whichever page let the new version in, each page starts again on it when it is safe there.
  workers.addEventListener('controllerchange', () => {
    if (!controlled) {
      controlled = true;
      return;
    }
    announce();
    whenSafe(() => location.reload());
  });

  workers
    .register('sw.js')
    .then((registration) => {
      const watch = (worker) => worker?.addEventListener('statechange', () => offer(registration, worker));
      watch(registration.installing);
      registration.addEventListener('updatefound', () => watch(registration.installing));
      offer(registration, registration.waiting);
      // A long session looks for a new version whenever the player comes back to it.
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'visible') registration.update().catch(() => {});
      });
    })
    .catch(() => {
      // Without it the game still plays; it only will not start offline.
    });
}
