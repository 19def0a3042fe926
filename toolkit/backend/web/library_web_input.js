// The web backend's input besides keys and the mouse: fingers, game controllers (the Gamepad API) and
// the player leaving the page. Controller keys and KEY_AWAY go to the loop by their toolkit codes, which
// qw_init is given: KEY_PAD_UP and the eight after it, in KeyEvent.h's order.
mergeInto(LibraryManager.library, {
  $QwInput: {
    // Offsets from KEY_PAD_UP.
    UP: 0, DOWN: 1, LEFT: 2, RIGHT: 3, A: 4, START: 5, TRIGGER: 6, REMOVED: 7, AWAY: 8,
    // The desktop's controller rules (SdlPads.h), in the Gamepad API's units: a held direction steps at
    // once, after 250 ms and then every 40 ms; the stick engages past 8000 of 32767 and lets go under
    // 6000; the right trigger fires past 16384 and is let go under 8192; controllers are read every 10 ms.
    kRepeatDelayMs: 250,
    kRepeatIntervalMs: 40,
    kStickEngage: 8000 / 32767,
    kStickRelease: 6000 / 32767,
    kTriggerEngage: 16384 / 32767,
    kTriggerRelease: 8192 / 32767,
    kPollMs: 10,
    // A finger that moves less than this (CSS pixels) and lifts within kTapMs taps.
    kTapSlop: 10,
    kTapMs: 500,

    init: function (q, padBase) {
      q.padBase = padBase;
      QwInput.initTouch(q);
      QwInput.initPads(q);
      // Looking away pauses the game as P does; coming back does not resume it: the player does.
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden') q.pushCode(q.padBase + QwInput.AWAY);
      });
      window.addEventListener('blur', function () { q.pushCode(q.padBase + QwInput.AWAY); });
    },

    isTouch: function () {
      return (navigator.maxTouchPoints || 0) > 0 ||
             (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
    },

    // A finger on the stage: a drag moves the pointer over the game window (the ship follows it, as
    // the mouse), a tap clicks where it touched (picks, fires, starts). The browser's own gestures
    // (scrolling, zooming) are off over the stage (touch-action: none in the page's style).
    initTouch: function (q) {
      let touch = null;
      const find = function (list) {
        for (const t of list) if (touch && t.identifier === touch.id) return t;
        return null;
      };
      q.stage.addEventListener('touchstart', function (e) {
        if (e.target.closest && e.target.closest('button')) return;
        e.preventDefault();
        if (touch) return;
        const t = e.changedTouches[0];
        const c = t.target.closest ? t.target.closest('canvas') : null;
        const id = c && c.dataset.window ? Number(c.dataset.window) : q.mainId;
        touch = {id: t.identifier, win: id, x0: t.clientX, y0: t.clientY, t0: performance.now(),
                 moved: false};
      }, {passive: false});
      q.stage.addEventListener('touchmove', function (e) {
        e.preventDefault();
        const t = find(e.changedTouches);
        if (!t) return;
        if (!touch.moved && Math.hypot(t.clientX - touch.x0, t.clientY - touch.y0) < QwInput.kTapSlop) return;
        touch.moved = true;
        const w = q.wins[q.mainId];
        if (!w || touch.win !== q.mainId) return;
        const p = w.at(t.clientX, t.clientY);
        const x = Math.max(0, Math.min(w.canvas.width - 1, p[0]));
        const y = Math.max(0, Math.min(w.canvas.height - 1, p[1]));
        q.push({t: 1, id: q.mainId, x: x, y: y, b: 0, m: 0});
      }, {passive: false});
      const end = function (e) {
        const t = find(e.changedTouches);
        if (!t) return;
        const tap = e.type === 'touchend' && !touch.moved && performance.now() - touch.t0 <= QwInput.kTapMs;
        const w = q.wins[touch.win];
        if (tap && w) {
          const p = w.at(touch.x0, touch.y0);
          q.push({t: 2, id: touch.win, x: p[0], y: p[1], b: 1, m: 0});
          q.push({t: 3, id: touch.win, x: p[0], y: p[1], b: 1, m: 0});
        }
        touch = null;
      };
      q.stage.addEventListener('touchend', end);
      q.stage.addEventListener('touchcancel', end);
    },

    // On a touch device a box gets an OK button of the page over its own, tall enough for a finger.
    boxShown: function (q, w, visible) {
      if (!visible || w.ok || !QwInput.isTouch()) return;
      const ok = document.createElement('button');
      ok.className = 'qv-ok';
      ok.type = 'button';
      ok.textContent = 'OK';
      ok.style.position = 'absolute';
      ok.addEventListener('click', function () {
        q.push({t: 0, id: 0, x: 0, y: 0, b: 0, m: 0, key: 'Enter'});
      });
      w.wrap.appendChild(ok);
      w.ok = ok;
      QwInput.placeOk(q, w);
    },

    // The toolkit's OK: 80 x 24 pixels, centred, 16 above the box's bottom edge.
    placeOk: function (q, w) {
      const width = Math.max(88, 80 * q.css);
      const height = Math.max(44, 24 * q.css);
      const midX = w.canvas.width / 2 * q.css;
      const midY = (w.canvas.height - 16 - 12) * q.css + w.caption.offsetHeight;
      w.ok.style.width = width + 'px';
      w.ok.style.height = height + 'px';
      w.ok.style.left = (midX - width / 2) + 'px';
      w.ok.style.top = (midY - height / 2) + 'px';
    },

    // Game controllers in the standard mapping (as the desktop takes only controllers SDL has a
    // mapping for): D-pad and left stick steer (held, they repeat), A and the right trigger fire,
    // Start pauses; one unplugged sends KEY_PAD_REMOVED. Read only while one is connected.
    initPads: function (q) {
      q.pads = {};
      q.padHeld = [false, false, false, false];
      q.padNext = [0, 0, 0, 0];
      q.padTimer = 0;
      const poll = function () { QwInput.pollPads(q); };
      window.addEventListener('gamepadconnected', poll);
      window.addEventListener('gamepaddisconnected', poll);
    },

    stick: function (value, before) {
      if (before < 0 && value < -QwInput.kStickRelease) return -1;
      if (before > 0 && value > QwInput.kStickRelease) return 1;
      if (value < -QwInput.kStickEngage) return -1;
      if (value > QwInput.kStickEngage) return 1;
      return 0;
    },

    pollPads: function (q) {
      if (q.padTimer) { clearTimeout(q.padTimer); q.padTimer = 0; }
      const base = q.padBase;
      const list = navigator.getGamepads ? Array.from(navigator.getGamepads() || []) : [];
      const seen = {};
      for (const g of list) {
        if (!g || !g.connected || g.mapping !== 'standard') continue;
        seen[g.index] = true;
        const p = q.pads[g.index] ||
                  (q.pads[g.index] = {dpad: [false, false, false, false], sx: 0, sy: 0, a: false, start: false,
                                      trigger: false});
        const down = function (i) { const b = g.buttons[i]; return !!b && (b.pressed || b.value > 0.5); };
        p.dpad = [down(12), down(13), down(14), down(15)];
        p.sx = QwInput.stick(g.axes[0] || 0, p.sx);
        p.sy = QwInput.stick(g.axes[1] || 0, p.sy);
        const a = down(0);
        if (a && !p.a) q.pushCode(base + QwInput.A);
        p.a = a;
        const start = down(9);
        if (start && !p.start) q.pushCode(base + QwInput.START);
        p.start = start;
        const pull = g.buttons[7] ? g.buttons[7].value : 0;
        if (!p.trigger && pull > QwInput.kTriggerEngage) {
          p.trigger = true;
          q.pushCode(base + QwInput.TRIGGER);
        } else if (p.trigger && pull < QwInput.kTriggerRelease) {
          p.trigger = false;
        }
      }
      let removed = false;
      for (const index in q.pads) {
        if (!seen[index]) { delete q.pads[index]; removed = true; }
      }
      // Held directions of all controllers together: the first step at once, then the repeat.
      const held = [false, false, false, false];
      for (const index in q.pads) {
        const p = q.pads[index];
        held[0] = held[0] || p.dpad[0] || p.sy < 0;
        held[1] = held[1] || p.dpad[1] || p.sy > 0;
        held[2] = held[2] || p.dpad[2] || p.sx < 0;
        held[3] = held[3] || p.dpad[3] || p.sx > 0;
      }
      const now = performance.now();
      let next = Infinity;
      for (let i = 0; i < 4; ++i) {
        if (held[i] && !q.padHeld[i]) {
          q.pushCode(base + i);
          q.padNext[i] = now + QwInput.kRepeatDelayMs;
        } else if (held[i] && now >= q.padNext[i]) {
          q.pushCode(base + i, true);
          // From the due time, or from now when the page woke late: never two steps at once.
          q.padNext[i] = Math.max(q.padNext[i] + QwInput.kRepeatIntervalMs, now + QwInput.kRepeatIntervalMs / 2);
        }
        q.padHeld[i] = held[i];
        if (held[i]) next = Math.min(next, q.padNext[i]);
      }
      if (removed) q.pushCode(base + QwInput.REMOVED);
      if (Object.keys(q.pads).length) {
        const wait = Math.max(0, Math.min(QwInput.kPollMs, next - now));
        q.padTimer = setTimeout(function () { QwInput.pollPads(q); }, wait);
      }
    },
  },
});
