// The page side of the web backend (an Emscripten JavaScript library). Module.quorvanWeb holds the
// stage, one record per toolkit top-level window (a canvas in a wrapper, with a caption for its title)
// and the input queue that the loop drains after each wait.
mergeInto(LibraryManager.library, {
  qw_init: function (stageW, stageH) {
    const q = {
      wins: {}, events: [], wake: null, timer: 0, raf: 0, zoom: 1, css: 1, nextZ: 1,
      firstPicture: null, turns: [], mainId: 0, stageW: stageW, stageH: stageH
    };
    Module.quorvanWeb = q;
    q.stage = document.getElementById('qv-stage');
    if (!q.stage) {
      q.stage = document.createElement('div');
      q.stage.id = 'qv-stage';
      document.body.appendChild(q.stage);
    }
    q.stage.style.position = 'relative';
    // A wait of no time still lets the browser run its queued input: a message, not a clamped timer.
    q.channel = new MessageChannel();
    q.channel.port1.onmessage = function () { if (q.wake) q.wake(); };
    q.push = function (ev) { q.events.push(ev); if (q.wake) q.wake(); };
    // The zoom: the largest whole number of device pixels per toolkit pixel at which the stage fits.
    q.fit = function () {
      const dpr = window.devicePixelRatio || 1;
      const box = q.stage.parentElement || document.body;
      const reserve = Module.quorvanReserveHeight || 0;
      const availW = Math.max(1, box.clientWidth) * dpr;
      const availH = Math.max(1, window.innerHeight - reserve) * dpr;
      q.zoom = Math.max(1, Math.floor(Math.min(availW / q.stageW, availH / q.stageH)));
      q.css = q.zoom / dpr;
      q.stage.style.width = (q.stageW * q.css) + 'px';
      q.stage.style.height = (q.stageH * q.css) + 'px';
      for (const id in q.wins) q.place(q.wins[id]);
    };
    q.place = function (w) {
      w.wrap.style.left = (w.x * q.css) + 'px';
      w.wrap.style.top = (w.y * q.css) + 'px';
      w.canvas.style.width = (w.canvas.width * q.css) + 'px';
      w.canvas.style.height = (w.canvas.height * q.css) + 'px';
    };
    q.mods = function (e) {
      return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    };
    // Keys the page keeps from the browser (scrolling, moving the focus) unless a command key is held.
    const kept = /^(.|Arrow.*|Enter|Escape|Tab|Backspace)$/;
    window.addEventListener('keydown', function (e) {
      if (e.isComposing) return;
      if (!e.ctrlKey && !e.metaKey && !e.altKey && kept.test(e.key)) e.preventDefault();
      // Modifier bit 8: the key was already down (the browser's repeat).
      q.push({t: 0, id: 0, x: 0, y: 0, b: 0, m: q.mods(e) | (e.repeat ? 8 : 0), key: e.key});
    });
    window.addEventListener('resize', q.fit);
    q.fit();

    // Sound through Web Audio. Browsers let a page start audio only after the player has touched it,
    // so the audio context is made at the first click or key; sounds started before that are dropped.
    q.sounds = {};       // id: {rate, channels: [Float32Array, ...]}, as the pack gave them
    q.buffers = {};      // id: AudioBuffer, once there is a context
    q.voices = {};       // id: the source still playing it
    q.level = 1;
    q.audio = null;
    q.soundsStarted = 0;
    q.startAudio = function () {
      if (q.audio) {
        if (q.audio.state === 'suspended') q.audio.resume();
        return;
      }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      q.audio = new Context();
      q.gain = q.audio.createGain();
      q.gain.gain.value = q.level;
      q.gain.connect(q.audio.destination);
      for (const id in q.sounds) q.makeBuffer(id);
    };
    q.makeBuffer = function (id) {
      const s = q.sounds[id];
      const frames = s.channels[0].length;
      if (!frames) return;
      const buffer = q.audio.createBuffer(s.channels.length, frames, s.rate);
      for (let c = 0; c < s.channels.length; ++c) buffer.copyToChannel(s.channels[c], c);
      q.buffers[id] = buffer;
    };
    window.addEventListener('pointerdown', q.startAudio, true);
    window.addEventListener('keydown', q.startAudio, true);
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
    if (q.audio) q.makeBuffer(id);
  },

  // Starts a sound from its beginning; the same sound still playing is cut.
  qw_sound_start: function (id) {
    const q = Module.quorvanWeb;
    if (!q.audio || q.audio.state !== 'running' || !q.buffers[id]) return;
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
  },

  qw_sound_level: function (percent) {
    const q = Module.quorvanWeb;
    q.level = percent / 100;
    if (q.gain) q.gain.gain.value = q.level;
  },

  qw_now: function () { return performance.now(); },

  qw_time_of_day: function () {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
  },

  // Waits until ms have passed (negative: no limit) or input arrives; at once when input is queued.
  qw_wait: function (ms) {
    return Asyncify.handleAsync(async function () {
      const q = Module.quorvanWeb;
      if (q.events.length) return;
      await new Promise(function (resolve) {
        q.wake = resolve;
        if (ms === 0) q.channel.port2.postMessage(0);
        else if (ms > 0) q.timer = setTimeout(resolve, ms);
      });
      q.wake = null;
      if (q.timer) { clearTimeout(q.timer); q.timer = 0; }
    });
  },

  // Takes the oldest queued event: six numbers at out (type, window, x, y, buttons, modifiers) and for
  // a key its DOM name at key. Returns 0 when the queue is empty.
  qw_next_event: function (out, key, keyCap) {
    const q = Module.quorvanWeb;
    const ev = q.events.shift();
    if (!ev) return 0;
    const fields = [ev.t, ev.id, ev.x, ev.y, ev.b, ev.m];
    for (let i = 0; i < 6; ++i) HEAP32[(out >> 2) + i] = fields[i];
    stringToUTF8(ev.key || '', key, keyCap);
    return 1;
  },

  qw_create: function (id) {
    const q = Module.quorvanWeb;
    const wrap = document.createElement('div');
    wrap.className = 'qv-window';
    wrap.style.position = 'absolute';
    wrap.style.display = 'none';
    const caption = document.createElement('div');
    caption.className = 'qv-caption';
    const canvas = document.createElement('canvas');
    canvas.width = 1;
    canvas.height = 1;
    canvas.style.imageRendering = 'pixelated';
    canvas.style.display = 'block';
    wrap.appendChild(caption);
    wrap.appendChild(canvas);
    q.stage.appendChild(wrap);
    const w = {id: id, wrap: wrap, caption: caption, canvas: canvas, ctx: canvas.getContext('2d'),
               x: 0, y: 0, pending: null};
    if (!q.mainId) {
      q.mainId = id;
      wrap.classList.add('qv-main');
    } else {
      wrap.classList.add('qv-box');
    }
    canvas.dataset.window = String(id);
    const at = function (e) {
      const r = canvas.getBoundingClientRect();
      return [Math.floor((e.clientX - r.left) * canvas.width / r.width),
              Math.floor((e.clientY - r.top) * canvas.height / r.height)];
    };
    // DOM buttons 0, 1, 2 and button masks 1, 4, 2 are the toolkit's left (1), middle (2), right (4).
    const button = [1, 2, 4];
    const mask = function (b) { return (b & 1) | ((b & 4) ? 2 : 0) | ((b & 2) ? 4 : 0); };
    canvas.addEventListener('mousemove', function (e) {
      const p = at(e);
      q.push({t: 1, id: id, x: p[0], y: p[1], b: mask(e.buttons), m: q.mods(e)});
    });
    canvas.addEventListener('mousedown', function (e) {
      e.preventDefault();
      if (e.button > 2) return;
      const p = at(e);
      q.push({t: 2, id: id, x: p[0], y: p[1], b: button[e.button], m: q.mods(e)});
    });
    canvas.addEventListener('mouseup', function (e) {
      if (e.button > 2) return;
      const p = at(e);
      q.push({t: 3, id: id, x: p[0], y: p[1], b: button[e.button], m: q.mods(e)});
    });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    q.wins[id] = w;
  },

  qw_destroy: function (id) {
    const q = Module.quorvanWeb;
    const w = q.wins[id];
    if (!w) return;
    w.wrap.remove();
    delete q.wins[id];
  },

  qw_show: function (id, visible) {
    const q = Module.quorvanWeb;
    const w = q.wins[id];
    if (!w) return;
    w.wrap.style.display = visible ? 'block' : 'none';
    if (visible) w.wrap.style.zIndex = String(q.nextZ++);
    let boxes = 0;
    for (const k in q.wins) {
      if (Number(k) !== q.mainId && q.wins[k].wrap.style.display !== 'none') ++boxes;
    }
    q.stage.classList.toggle('qv-modal', boxes > 0);
  },

  qw_title: function (id, text) {
    const q = Module.quorvanWeb;
    const w = q.wins[id];
    if (!w) return;
    const title = UTF8ToString(text);
    w.caption.textContent = title;
    if (id === q.mainId) document.title = title;
  },

  qw_geometry: function (id, x, y, width, height) {
    const q = Module.quorvanWeb;
    const w = q.wins[id];
    if (!w) return;
    w.x = x;
    w.y = y;
    if (width > 0 && height > 0 && (w.canvas.width !== width || w.canvas.height !== height)) {
      w.canvas.width = width;
      w.canvas.height = height;
    }
    q.place(w);
  },

  qw_pointer: function (id, hand) {
    const w = Module.quorvanWeb.wins[id];
    if (w) w.canvas.style.cursor = hand ? 'pointer' : 'default';
  },

  // Keeps the picture (RGBA at ptr) to be drawn at the next animation frame; later presents before
  // that frame replace it, so a canvas is drawn at most once per frame.
  qw_present: function (id, ptr, width, height) {
    const q = Module.quorvanWeb;
    const w = q.wins[id];
    if (!w) return;
    w.pending = {ptr: ptr, width: width, height: height};
    if (q.raf) return;
    q.raf = requestAnimationFrame(function () {
      q.raf = 0;
      for (const k in q.wins) {
        const v = q.wins[k];
        const p = v.pending;
        if (!p) continue;
        v.pending = null;
        if (v.canvas.width !== p.width || v.canvas.height !== p.height) {
          v.canvas.width = p.width;
          v.canvas.height = p.height;
          q.place(v);
        }
        const bytes = new Uint8ClampedArray(HEAPU8.buffer, p.ptr, p.width * p.height * 4);
        v.ctx.putImageData(new ImageData(bytes, p.width, p.height), 0, 0);
        if (q.firstPicture === null && Number(k) === q.mainId) {
          q.firstPicture = performance.now();
          if (Module.onFirstPicture) Module.onFirstPicture(q.firstPicture);
        }
      }
    });
  },

  // The loop's work between two waits, for the page's figures: the last 2000 turns, each its busy time,
  // its presents and the time they took.
  qw_note_turn: function (busyMs, presents, presentMs) {
    const t = Module.quorvanWeb.turns;
    t.push([busyMs, presents, presentMs]);
    if (t.length > 2000) t.shift();
  },

});
