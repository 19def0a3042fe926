// The page's service worker: after one visit the whole game is in a cache of its own, so that the page
// loads and plays with the network gone. The cache is named after the build (web.sh writes the list of
// files and their digest below); a new build's worker fills its cache and drops the old one.
const kCache = 'quorvan-@DIGEST@';
const kFiles = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                    .then((names) => Promise.all(names.filter((n) => n.startsWith('quorvan-') && n !== kCache)
                                                   .map((n) => caches.delete(n))))
                    .then(() => self.clients.claim()));
});

// The game's files from the cache (the address's ?lang= and the like do not matter), anything else
// from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache)
                      .then((cache) => cache.match(request, {ignoreSearch: true}))
                      .then((hit) => hit || fetch(request)));
});
