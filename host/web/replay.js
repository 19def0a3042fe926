// The page's replays, inside quorvan.js (after the program's own code): "Download replay" saves the
// journal of the game played so far (the program writes it ended at this moment); "Watch a replay"
// keeps the chosen journal in the browser (IndexedDB) and loads the page again with ?replay=1, where
// the journal is written to /replay before the program starts, and the program plays it back at its
// recorded pace (P pauses, plus and minus change the pace). How it ended is shown in the page, in the
// one line the desktop program prints; Module.quorvanReplay holds it for the tests.
(function () {
  var kDb = 'quorvan', kStore = 'replays', kKey = 'watch';
  var kMaxBytes = 256 * 1024 * 1024;
  var watching = new URLSearchParams(location.search).get('replay') === '1';
  var words = {
    en: {save: 'Download replay', watch: 'Watch a replay', matched: 'The replay played to its end: every checksum matched.',
         matchedState: 'The replay played to its end: every checksum of the game\'s state matched (its texts were drawn by another rasteriser than the page\'s, so its pictures were not compared).',
         stopped: 'The replay stopped: {0}', cannot: 'This replay cannot play: {0}', play: 'Play',
         noSave: 'The replay cannot be saved: {0}', noKeep: 'The replay cannot be kept for watching: {0}',
         tooBig: '{0} is larger than a journal can be', watching: 'Watching a replay: P pauses, + and − change the pace'},
    de: {save: 'Replay herunterladen', watch: 'Replay ansehen', matched: 'Das Replay lief bis zum Ende: jede Prüfsumme stimmte.',
         matchedState: 'Das Replay lief bis zum Ende: jede Prüfsumme des Spielstands stimmte (seine Texte zeichnete ein anderer Rasterer als der der Seite, daher wurden seine Bilder nicht verglichen).',
         stopped: 'Das Replay hielt an: {0}', cannot: 'Dieses Replay kann nicht laufen: {0}', play: 'Spielen',
         noSave: 'Das Replay lässt sich nicht speichern: {0}', noKeep: 'Das Replay lässt sich nicht zum Ansehen ablegen: {0}',
         tooBig: '{0} ist größer, als ein Journal sein kann', watching: 'Ein Replay läuft: P hält an, + und − ändern das Tempo'}
  };
  function say(key, arg) {
    var lang = typeof qvLang === 'string' && qvLang in words ? qvLang : 'en';
    return words[lang][key].replace('{0}', arg || '');
  }
  var el = function (id) { return document.getElementById(id); };
  // note: the program's line saying that the journal's pictures are not compared (its text was drawn by
  // another rasteriser), null when they are (set by the program, WebReplay.cpp).
  var state = Module.quorvanReplay = {watching: watching, result: null, saved: null, message: null, note: null};

  // A message over the game with a button that plays a game of one's own (the page without ?replay),
  // in the failure's colours unless ok (a replay that matched to its end).
  function show(text, final, ok) {
    state.message = text;
    var box = el('qv-loading'), button = el('qv-retry');
    if (!box) return;
    box.hidden = false;
    box.className = ok ? 'ended' : 'failed';
    el('qv-status').textContent = text;
    button.hidden = false;
    button.textContent = say('play');
    button.onclick = function () {
      var url = new URL(location.href);
      url.searchParams.delete('replay');
      location.assign(url.href);
    };
    if (final && typeof qvFailed !== 'undefined') qvFailed = true;
  }

  function db() {
    return new Promise(function (resolve, reject) {
      var open = indexedDB.open(kDb, 1);
      open.onupgradeneeded = function () { open.result.createObjectStore(kStore); };
      open.onsuccess = function () { resolve(open.result); };
      open.onerror = function () { reject(open.error); };
    });
  }
  function request(mode, act) {
    return db().then(function (d) {
      return new Promise(function (resolve, reject) {
        var r = act(d.transaction(kStore, mode).objectStore(kStore));
        r.onsuccess = function () { resolve(r.result); };
        r.onerror = function () { reject(r.error); };
      });
    });
  }
  // The file's own name as far as it is one plain name, so that messages name it as the player knows it.
  function plainName(name) {
    var n = String(name || '').split(/[\\/]/).pop().replace(/[^A-Za-z0-9._-]/g, '_').slice(0, 100);
    return n.replace(/^\.+/, '') || 'replay.journal';
  }

  if (watching) {
    // The program starts once the kept journal is read (or known to be missing); the program puts it
    // into its file system as it starts (WebReplay.cpp).
    Module.quorvanReplayKept = {};
    addRunDependency('quorvan-replay');
    request('readonly', function (s) { return s.get(kKey); }).then(function (kept) {
      if (kept && kept.bytes) Module.quorvanReplayKept = {name: plainName(kept.name), bytes: new Uint8Array(kept.bytes)};
    }, function () {}).finally(function () { removeRunDependency('quorvan-replay'); });
  }

  function save() {
    var why = Module.quorvanState === 'running' ? UTF8ToString(_qv_replay_write_download()) : 'the game is not running';
    if (why) { show(say('noSave', why), false); return; }
    var bytes = FS.readFile('/journal/download.journal');
    var d = new Date(), two = function (n) { return String(n).padStart(2, '0'); };
    var name = 'quorvan-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
               two(d.getMinutes()) + '.journal';
    var url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    state.saved = name;
  }

  function watch(file) {
    if (file.size > kMaxBytes) { show(say('noKeep', say('tooBig', file.name)), false); return; }
    file.arrayBuffer().then(function (bytes) {
      return request('readwrite', function (s) { return s.put({name: file.name, bytes: bytes}, kKey); });
    }).then(function () {
      var url = new URL(location.href);
      url.searchParams.set('replay', '1');
      location.assign(url.href);
    }).catch(function (e) { show(say('noKeep', e && e.message ? e.message : String(e)), false); });
  }

  var pageState = Module.onGameState;
  Module.onGameState = function (what, text) {
    if (what === 'replayed' || (watching && what === 'failed')) {
      state.result = {matched: what === 'replayed' && !text, text: text};
      show(what === 'failed' ? say('cannot', text) : text ? say('stopped', text) : say(state.note ? 'matchedState' : 'matched'), true,
           state.result.matched);
      return;
    }
    if (pageState) pageState(what, text);
    if (what === 'running') {
      el('qv-replay-save').textContent = say('save');
      el('qv-replay-watch').textContent = say('watch');
      el('qv-replay-save').hidden = watching;
      if (watching) el('qv-live').textContent = say('watching');
    }
  };

  var saveButton = el('qv-replay-save'), watchButton = el('qv-replay-watch'), input = el('qv-replay-file');
  if (!saveButton || !watchButton || !input) return;
  // The buttons take no focus from a click, so that space and return stay the game's.
  [saveButton, watchButton].forEach(function (b) {
    b.addEventListener('mousedown', function (e) { e.preventDefault(); });
  });
  saveButton.onclick = function () { saveButton.blur(); save(); };
  watchButton.onclick = function () { watchButton.blur(); input.click(); };
  input.addEventListener('change', function () {
    if (input.files && input.files[0]) watch(input.files[0]);
    input.value = '';
  });
})();
