// Keeps this build's files so that the game starts without a network. Each build writes its own
// copy of this file (web/finish.py fills in the names below), so a new build is installed on the
// next start that reaches the server, and the old build's files are then let go.
const BUILD = '__BUILD__';
const FILES = __FILES__;
const CACHE = 'nimbrel-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('nimbrel-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  // What a start fetched from the server is kept too, so that the next start without a
  // network is the build this one showed, even before that build's own worker is installed
  // (a browser may leave that until the game stops drawing).
  const keep = (key) => (response) => {
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(key, copy)).catch(() => {}));
    }
    return response;
  };
  if (request.mode === 'navigate') {
    // The page from the server when it answers (it names the newest build's files), else the
    // last one kept; its arguments (?arg=...) do not change the file.
    event.respondWith(fetch(request).then(keep('nimbrel.html')).catch(() =>
      caches.match('nimbrel.html', { cacheName: CACHE }).then((r) => r || caches.match('nimbrel.html'))));
    return;
  }
  // The game's files are named by content: a kept one is right for good.
  const named = url.searchParams.has('v');
  event.respondWith(caches.match(request).then((kept) => kept || fetch(request).then(named ? keep(request) : (r) => r)));
});
