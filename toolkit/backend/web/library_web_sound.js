// The web backend's sound, through Web Audio. Browsers let a page start audio only after the player has
// touched it, so the audio context is made at the first click, tap or key; sounds started before that
// are dropped. The context is suspended once nothing has sounded for a second (the title, a pause, a
// hidden page), so that silence costs no CPU, and resumed by the next sound.
//
// Mute and volume are the page's: Module.quorvanPrefs ({muted, volume 0 to 100}) where the page keeps
// them (and remembers them), multiplied with the game's own level. Muted, no sound is started at all.
mergeInto(LibraryManager.library, {
  $QwSound: {
    kQuietMs: 1000,

    init: function (q) {
      q.sounds = {};       // id: {rate, channels: [Float32Array, ...]}, as the pack gave them
      q.buffers = {};      // id: AudioBuffer, once there is a context
      q.voices = {};       // id: the source still playing it
      q.level = 1;         // the game's master level
      q.audio = null;
      q.soundsStarted = 0;
      q.soundsUntil = 0;   // when the last sound started ends, on the page's clock
      q.quietTimer = 0;
      q.prefs = Module.quorvanPrefs || {muted: false, volume: 100};
      q.applyLevel = function () { QwSound.applyLevel(q); };
      q.startAudio = function () { QwSound.start(q); };
      window.addEventListener('pointerdown', q.startAudio, true);
      window.addEventListener('touchstart', q.startAudio, true);
      window.addEventListener('keydown', q.startAudio, true);
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden') QwSound.suspend(q);
      });
    },

    start: function (q) {
      if (q.audio) {
        if (q.audio.state === 'suspended' && document.visibilityState !== 'hidden') {
          q.audio.resume();
          QwSound.quietLater(q);
        }
        return;
      }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      q.audio = new Context();
      q.gain = q.audio.createGain();
      QwSound.applyLevel(q);
      q.gain.connect(q.audio.destination);
      for (const id in q.sounds) QwSound.makeBuffer(q, id);
      QwSound.quietLater(q);
    },

    applyLevel: function (q) {
      if (!q.gain) return;
      const prefs = q.prefs;
      q.gain.gain.value = prefs.muted ? 0 : q.level * Math.max(0, Math.min(100, prefs.volume)) / 100;
      if (prefs.muted) {
        for (const id in q.voices) {
          try { q.voices[id].stop(); } catch (e) { /* already ended */ }
        }
        q.voices = {};
        q.soundsUntil = 0;
        QwSound.quietLater(q);
      }
    },

    toggleMute: function (q) {
      if (Module.quorvanSetMuted) Module.quorvanSetMuted(!q.prefs.muted);
      else { q.prefs.muted = !q.prefs.muted; QwSound.applyLevel(q); }
    },

    makeBuffer: function (q, id) {
      const s = q.sounds[id];
      const frames = s.channels[0].length;
      if (!frames) return;
      const buffer = q.audio.createBuffer(s.channels.length, frames, s.rate);
      for (let c = 0; c < s.channels.length; ++c) buffer.copyToChannel(s.channels[c], c);
      q.buffers[id] = buffer;
    },

    // Suspends the context a second after the last sound ends (checked again then: a sound started
    // meanwhile moves the moment on).
    quietLater: function (q) {
      if (q.quietTimer) clearTimeout(q.quietTimer);
      const wait = Math.max(0, q.soundsUntil - performance.now()) + QwSound.kQuietMs;
      q.quietTimer = setTimeout(function () {
        q.quietTimer = 0;
        if (performance.now() + 1 < q.soundsUntil + QwSound.kQuietMs) QwSound.quietLater(q);
        else QwSound.suspend(q);
      }, wait);
    },

    suspend: function (q) {
      if (q.quietTimer) { clearTimeout(q.quietTimer); q.quietTimer = 0; }
      if (q.audio && q.audio.state === 'running') q.audio.suspend();
    },
  },

  // A sound of the pack: frames of 16-bit samples at samples (channels interleaved).
  qw_sound_load: function (id, rate, channels, samples, frames) {
    const q = Module.quorvanWeb;
    const out = [];
    for (let c = 0; c < channels; ++c) out.push(new Float32Array(frames));
    const base = samples >> 1;
    for (let i = 0; i < frames; ++i)
      for (let c = 0; c < channels; ++c) out[c][i] = HEAP16[base + i * channels + c] / 32768;
    q.sounds[id] = {rate: rate, channels: out};
    if (q.audio) QwSound.makeBuffer(q, id);
  },

  // Starts a sound from its beginning; the same sound still playing is cut. A suspended context is
  // resumed (the player has touched the page already: it was made at their first touch), a hidden page
  // plays nothing.
  qw_sound_start: function (id) {
    const q = Module.quorvanWeb;
    if (!q.audio || q.prefs.muted || !q.buffers[id] || document.visibilityState === 'hidden') return;
    if (q.audio.state === 'suspended') q.audio.resume();
    else if (q.audio.state !== 'running') return;
    const old = q.voices[id];
    if (old) {
      old.onended = null;
      try { old.stop(); } catch (e) { /* already ended */ }
    }
    const source = q.audio.createBufferSource();
    source.buffer = q.buffers[id];
    source.connect(q.gain);
    source.onended = function () { if (q.voices[id] === source) delete q.voices[id]; };
    source.start();
    q.voices[id] = source;
    ++q.soundsStarted;
    q.soundsUntil = Math.max(q.soundsUntil, performance.now() + 1000 * source.buffer.duration);
    QwSound.quietLater(q);
  },

  qw_sound_level: function (percent) {
    const q = Module.quorvanWeb;
    q.level = percent / 100;
    QwSound.applyLevel(q);
  },
});
