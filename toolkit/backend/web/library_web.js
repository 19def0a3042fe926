// The page side of the web backend (an Emscripten JavaScript library). Module.quorvanWeb holds the
// stage, one record per toolkit top-level window (a canvas in a wrapper, with a caption for its title)
// and the input queue that the loop drains after each wait. Sound is in library_web_sound.js, touch,
// game controllers and the page being left in library_web_input.js.
mergeInto(LibraryManager.library, {
  qw_init__deps: ['$QwSound', '$QwInput'],
  qw_init: function (stageW, stageH, padBase) {
    const q = {
      wins: {}, events: [], wake: null, timer: 0, raf: 0, css: 1, nextZ: 1,
      firstPicture: null, turns: [], mainId: 0, stageW: stageW, stageH: stageH, frames: 0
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
    // A key the page makes itself (a controller's, the player looking away), by its toolkit code.
    q.pushCode = function (code, repeat) {
      q.push({t: 5, id: 0, x: code, y: 0, b: 0, m: repeat ? 8 : 0, key: ''});
    };
    // The zoom (CSS pixels per toolkit pixel) is the page's layout's where it has one, else 1; the stage
    // has that size from before the game loads, so nothing moves when the game appears.
    q.fit = function () {
      q.css = Module.quorvanLayout ? Module.quorvanLayout() : 1;
      q.stage.style.width = (q.stageW * q.css) + 'px';
      q.stage.style.height = (q.stageH * q.css) + 'px';
      for (const id in q.wins) q.place(q.wins[id]);
    };
    q.place = function (w) {
      w.wrap.style.left = (w.x * q.css) + 'px';
      w.wrap.style.top = (w.y * q.css) + 'px';
      w.canvas.style.width = (w.canvas.width * q.css) + 'px';
      w.canvas.style.height = (w.canvas.height * q.css) + 'px';
      // The caption scales with its box: a toolkit frame's title bar is 18 pixels.
      w.caption.style.fontSize = (12 * q.css) + 'px';
      w.caption.style.lineHeight = (18 * q.css) + 'px';
      w.caption.style.padding = '0 ' + (8 * q.css) + 'px';
      if (w.ok) QwInput.placeOk(q, w);
    };
    q.mods = function (e) {
      return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    };
    // Keys the page keeps from the browser (scrolling) unless a command key is held. Tab stays the
    // browser's, so that the keyboard can leave the game for the page's buttons and the address bar.
    const kept = /^(.|Arrow.*|Enter|Escape|Backspace)$/;
    window.addEventListener('keydown', function (e) {
      if (e.isComposing) return;
      // A key typed into the page's own controls (its volume, its language) is theirs.
      const t = e.target;
      if (t && t.closest && t.closest('input, select, button, a, textarea') && e.key !== 'Escape') return;
      if (!e.ctrlKey && !e.metaKey && !e.altKey && kept.test(e.key)) e.preventDefault();
      // M is the page's: it mutes what the page plays, and the page remembers it.
      if ((e.key === 'm' || e.key === 'M') && !e.ctrlKey && !e.metaKey && !e.altKey) {
        if (!e.repeat) QwSound.toggleMute(q);
        return;
      }
      // Modifier bit 8: the key was already down (the browser's repeat).
      q.push({t: 0, id: 0, x: 0, y: 0, b: 0, m: q.mods(e) | (e.repeat ? 8 : 0), key: e.key});
    });
    window.addEventListener('resize', q.fit);
    q.fit();
    QwSound.init(q);
    QwInput.init(q, padBase);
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
        // A timer counts whole milliseconds and cuts a fraction off (0.8 is 0): a wait for the rest
        // of a millisecond would end at once, again and again until the clock reached the deadline.
        else if (ms > 0) q.timer = setTimeout(resolve, Math.ceil(ms));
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
               x: 0, y: 0, pending: null, ok: null};
    if (!q.mainId) {
      q.mainId = id;
      wrap.classList.add('qv-main');
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', Module.quorvanFieldLabel || 'The game');
    } else {
      wrap.classList.add('qv-box');
      wrap.setAttribute('role', 'dialog');
      canvas.setAttribute('role', 'img');
    }
    canvas.dataset.window = String(id);
    w.at = function (clientX, clientY) {
      const r = canvas.getBoundingClientRect();
      return [Math.floor((clientX - r.left) * canvas.width / r.width),
              Math.floor((clientY - r.top) * canvas.height / r.height)];
    };
    // DOM buttons 0, 1, 2 and button masks 1, 4, 2 are the toolkit's left (1), middle (2), right (4).
    const button = [1, 2, 4];
    const mask = function (b) { return (b & 1) | ((b & 4) ? 2 : 0) | ((b & 2) ? 4 : 0); };
    canvas.addEventListener('mousemove', function (e) {
      const p = w.at(e.clientX, e.clientY);
      q.push({t: 1, id: id, x: p[0], y: p[1], b: mask(e.buttons), m: q.mods(e)});
    });
    canvas.addEventListener('mousedown', function (e) {
      e.preventDefault();
      if (e.button > 2) return;
      const p = w.at(e.clientX, e.clientY);
      q.push({t: 2, id: id, x: p[0], y: p[1], b: button[e.button], m: q.mods(e)});
    });
    canvas.addEventListener('mouseup', function (e) {
      if (e.button > 2) return;
      const p = w.at(e.clientX, e.clientY);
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
    if (id !== q.mainId) QwInput.boxShown(q, w, visible);
  },

  // The text of a box about to be shown: the page's live region reads it out.
  qw_box_text: function (id, text) {
    const q = Module.quorvanWeb;
    const w = q.wins[id];
    if (!w) return;
    w.text = UTF8ToString(text);
    w.canvas.setAttribute('aria-label', w.text);
    const live = document.getElementById('qv-live');
    if (live) live.textContent = (w.caption.textContent ? w.caption.textContent + ': ' : '') + w.text;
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

  // Keeps the picture (RGBA at ptr) and its changed parts (count rectangles at rects: x0, y0, x1, y1)
  // to be drawn at the next animation frame; later presents before that frame add their parts, and the
  // frame draws each part once from the latest picture. Only the parts are drawn: the browser repaints
  // what changed. No present, no frame asked for: a page whose game shows nothing new costs nothing.
  qw_present: function (id, ptr, width, height, rects, count) {
    const q = Module.quorvanWeb;
    const w = q.wins[id];
    if (!w) return;
    const parts = [];
    for (let i = 0; i < count; ++i) {
      const r = (rects >> 2) + 4 * i;
      parts.push([HEAP32[r], HEAP32[r + 1], HEAP32[r + 2] - HEAP32[r], HEAP32[r + 3] - HEAP32[r + 1]]);
    }
    const p = w.pending;
    if (p && p.width === width && p.height === height) {
      p.ptr = ptr;
      p.parts.push(...parts);
    } else {
      w.pending = {ptr: ptr, width: width, height: height, parts: parts, whole: !!p};
    }
    if (q.raf) return;
    q.raf = requestAnimationFrame(function () {
      q.raf = 0;
      ++q.frames;
      for (const k in q.wins) {
        const v = q.wins[k];
        const p = v.pending;
        if (!p) continue;
        v.pending = null;
        let whole = p.whole;
        if (v.canvas.width !== p.width || v.canvas.height !== p.height) {
          v.canvas.width = p.width;
          v.canvas.height = p.height;
          q.place(v);
          whole = true;
        }
        const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, p.ptr, p.width * p.height * 4),
                                    p.width, p.height);
        if (whole) v.ctx.putImageData(image, 0, 0);
        else for (const r of p.parts) v.ctx.putImageData(image, 0, 0, r[0], r[1], r[2], r[3]);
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
