// Lets the game start offline after its first visit: the site's own files come from a cache
// that is filled at install and named after this version, so a new version replaces it whole.
// A new version waits beside the one in use until the page lets it in (update.js), once no
// opening or import is under way: until then every file of the page comes from one version.
const VERSION = '__CASESIM_VERSION__';
const CACHE = `casesim-${VERSION}`;
// Every file of this version and the SHA-256 of its bytes.
const FILES = __CASESIM_FILES__;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// A file of this version, straight from the server: a copy from the HTTP cache may be one of
// the version before, and a server caught halfway through a deploy may send a file of either.
// Anything but this version's bytes fails the install, which the browser tries again later.
async function fetchFile(url, digest) {
  const response = await fetch(new Request(url, { cache: 'reload' }));
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  const got = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  if (got !== digest) throw new Error(`${url} is not the file of version ${VERSION}`);
  return response;
}

async function fillCache() {
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(Object.entries(FILES).map(async ([url, digest]) => cache.put(url, await fetchFile(url, digest))));
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(fillCache());
});

// No file of an older version stays behind.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('casesim-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('message', (event) => {
  if (event.data?.type === 'take-over') self.skipWaiting();
});

// Cache first for our own files, from this version's cache only; everything else goes to the
// network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request)),
  );
});
