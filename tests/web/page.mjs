// The page as a web game: the zoom and layout for each viewport (and no jump while loading), the phone
// played by touch (its box OK for a finger, drag steers, tap fires, its pause button), looking away
// (hidden page, lost focus) pausing the game and silencing the audio, Tab left to the browser, the
// keyboard alone from the title screen into play, and what
// a reload keeps (mute, volume, language). Each part in a browser context of its own (own storage).
import path from 'node:path';

import {boxOpen, check, kGaugeFree, kGaugeLast, kGaugeUsed, kPilot, kShipOutline, kStartClick, openPage,
        pagePoint, shipX, sleep, standsStill, startPlay, waitForPixel, waitIn} from './lib.mjs';

// The zoom each viewport gets: the largest whole number of CSS pixels per game pixel, unless that leaves
// more than a third of the height unused (1280 x 720 leaves exactly a third: whole; 721 one more: exact
// fit) or nothing whole fits (the upright phone).
const kViewports = [
  {name: '1920x1080', width: 1920, height: 1080, ratio: 1, touch: false, zoom: 2, beside: true},
  {name: '1280x720', width: 1280, height: 720, ratio: 1, touch: false, zoom: 1, beside: true},
  {name: '1280x721', width: 1280, height: 721, ratio: 1, touch: false, zoom: 721 / 480, beside: false},
  {name: '800x600', width: 800, height: 600, ratio: 1, touch: false, zoom: 1, beside: false},
  {name: '1920x1080 at ratio 1.25', width: 1920, height: 1080, ratio: 1.25, touch: false, zoom: 2, beside: true},
  {name: 'phone 390x844 at ratio 3', width: 390, height: 844, ratio: 3, touch: true, zoom: 390 / 640, beside: false},
];

function viewportOf(v) {
  return {width: v.width, height: v.height, deviceScaleFactor: v.ratio, isMobile: v.touch, hasTouch: v.touch};
}

// Where the stage is before the game runs: the page's layout from its first script on.
function noteEarlyStage() {
  document.addEventListener('DOMContentLoaded', () => {
    const r = document.getElementById('qv-stage').getBoundingClientRect();
    window.qvEarly = {x: r.left, y: r.top, w: r.width, h: r.height, running: !!(window.Module && Module.quorvanWeb)};
  });
}

async function layoutOf(page) {
  return page.evaluate(() => {
    const rect = (el) => {
      if (!el || el.hidden || getComputedStyle(el).display === 'none') return null;
      const r = el.getBoundingClientRect();
      return {x: r.left, y: r.top, w: r.width, h: r.height};
    };
    return {zoom: Module.quorvanWeb.css, stage: rect(document.getElementById('qv-stage')),
            canvas: rect(document.querySelector('.qv-main canvas')), tools: rect(document.getElementById('qv-tools')),
            toolsOver: document.getElementById('qv-tools').classList.contains('over'),
            panel: rect(document.getElementById('qv-panel')), help: rect(document.getElementById('qv-help')),
            pause: rect(document.getElementById('qv-pause')), turn: rect(document.getElementById('qv-turn')),
            dpr: devicePixelRatio, early: window.qvEarly};
  });
}

function overlaps(a, b) {
  return a && b && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

async function viewportTests(browser, base, out) {
  for (const v of kViewports) {
    const context = await browser.createBrowserContext();
    const problems = [];
    const page = await openPage(context, base + '?lang=en', problems, {viewport: viewportOf(v), before: noteEarlyStage});
    const l = await layoutOf(page);
    const near = (a, b) => Math.abs(a - b) < 0.01;
    check(near(l.zoom, v.zoom) && near(l.canvas.w, 640 * v.zoom) && near(l.canvas.h, 480 * v.zoom) &&
          near(l.stage.w, l.canvas.w) && near(l.stage.h, l.canvas.h),
          `${v.name}: zoom ${l.zoom.toFixed(4)} (want ${v.zoom.toFixed(4)}), the game ${l.canvas.w.toFixed(1)} x ` +
          `${l.canvas.h.toFixed(1)} CSS px`);
    // Crisp: the stage starts on a whole device pixel, and a whole zoom is whole device pixels at a
    // whole ratio.
    const onDevice = (x) => Math.abs(x * l.dpr - Math.round(x * l.dpr)) < 0.06;
    check(onDevice(l.stage.x) && onDevice(l.stage.y) && l.stage.x >= 0 && l.stage.x + l.stage.w <= v.width + 0.01 &&
          l.stage.y >= 0 && l.stage.y + l.stage.h <= v.height + 0.01,
          `${v.name}: the stage lies in the window on whole device pixels (${l.stage.x.toFixed(2)}, ${l.stage.y.toFixed(2)})`);
    check(l.early && !l.early.running && near(l.early.x, l.stage.x) && near(l.early.y, l.stage.y) &&
          near(l.early.w, l.stage.w) && near(l.early.h, l.stage.h),
          `${v.name}: no jump while loading (the stage before the game ${JSON.stringify(l.early)})`);
    check(v.beside ? !!l.panel && !l.help && !overlaps(l.panel, l.canvas) : !l.panel && !!l.help,
          `${v.name}: the keys ${v.beside ? 'beside the game' : 'behind "?"'}`);
    check(l.toolsOver || !overlaps(l.tools, l.canvas), `${v.name}: the buttons clear of the game`);
    check(!!l.pause === v.touch && !!l.turn === v.touch,
          `${v.name}: pause button and the hint to turn the phone ${v.touch ? 'shown' : 'not shown'}`);
    if (!v.beside) {
      await page.click('#qv-help');
      const panel = (await layoutOf(page)).panel;
      check(!!panel && panel.x >= 0 && panel.x + panel.w <= v.width + 0.5, `${v.name}: "?" shows the keys in the window`);
      await page.click('#qv-help');
    }
    if (v.ratio === 1 && v.width === 1920 || v.touch) await page.screenshot({path: path.join(out, `view-${v.width}x${v.height}.png`)});
    // A box: scaled with the game, its caption too; on a touch device its OK is a finger's size.
    const at = await pagePoint(page, ...kPilot);
    if (v.touch) await page.touchscreen.tap(...at);
    else await page.mouse.click(...at);
    const [shown] = await waitIn(page, 3000, () => !!document.querySelector('.qv-box') &&
                                                   document.querySelector('.qv-box').style.display !== 'none');
    const box = await page.evaluate(() => {
      const c = document.querySelector('.qv-box canvas');
      const r = c.getBoundingClientRect();
      const cap = document.querySelector('.qv-box .qv-caption').getBoundingClientRect();
      const ok = document.querySelector('.qv-box .qv-ok');
      const o = ok ? ok.getBoundingClientRect() : null;
      return {w: r.width, cw: c.width, caption: cap.height, ok: o && {w: o.width, h: o.height, x: o.left + o.width / 2,
              y: o.top + o.height / 2}, live: document.getElementById('qv-live').textContent};
    });
    check(shown && near(box.w, box.cw * v.zoom) && Math.abs(box.caption - 18 * v.zoom) < 1,
          `${v.name}: the box is scaled with the game (${box.w.toFixed(1)} CSS px for ${box.cw}), its caption ` +
          `${box.caption.toFixed(1)} px tall`);
    check(/^Quorvan: Rin Halvorsen/.test(box.live), `${v.name}: the box's text is in the live region ("${box.live.slice(0, 40)}…")`);
    if (v.touch) {
      check(box.ok && box.ok.h >= 44 && box.ok.w >= 44, `${v.name}: the box's OK is ${box.ok && box.ok.w.toFixed(0)} x ` +
            `${box.ok && box.ok.h.toFixed(0)} CSS px (at least 44 tall)`);
      await page.screenshot({path: path.join(out, 'phone-box.png')});
      await page.touchscreen.tap(box.ok.x, box.ok.y);
    } else {
      check(!box.ok, `${v.name}: no extra OK without touch`);
      await page.keyboard.press('Enter');
    }
    const [closed] = await waitIn(page, 3000, () => !document.querySelector('.qv-box') || document.querySelector('.qv-box').style.display === 'none');
    check(closed, `${v.name}: OK closes the box`);
    if (v.touch) await touchPlay(page, out);
    check(problems.length === 0, `${v.name}: no console error` + (problems.length ? ': ' + problems.join('; ') : ''));
    await context.close();
  }
}

// The phone: a tap starts play, a drag steers the ship after the finger, a tap fires, the page's pause
// button pauses and a tap does not resume.
async function touchPlay(page, out) {
  await sleep(100);
  await page.touchscreen.tap(...await pagePoint(page, ...kStartClick));
  const [free] = await waitForPixel(page, ...kGaugeLast, kGaugeFree, 6000);
  const [ship] = await waitForPixel(page, kShipOutline[0], kShipOutline[1], kShipOutline[2], 10000);
  check(free && ship, 'phone: a tap starts play');
  const x0 = await shipX(page);
  await page.touchscreen.touchStart(...await pagePoint(page, 320, 300));
  for (const x of [300, 260, 200, 140, 100]) {
    await page.touchscreen.touchMove(...await pagePoint(page, x, 300));
    await sleep(30);
  }
  const [left, x1] = await waitIn(page, 3000, () => {
    const q = Module.quorvanWeb;
    const d = q.wins[q.mainId].canvas.getContext('2d').getImageData(0, 440, 640, 1).data;
    let sum = 0, n = 0;
    for (let x = 0; x < 640; ++x) if (d[4 * x] === 0x14 && d[4 * x + 1] === 0x14 && d[4 * x + 2] === 0x1E) { sum += x; ++n; }
    return n && sum / n < 160 ? sum / n : 0;
  });
  await page.touchscreen.touchEnd();
  check(left, `phone: a drag to the left steers the ship after the finger (from x ${x0 && x0.toFixed(0)} to ${x1 && x1.toFixed(0)})`);
  const fired = await page.evaluate(() => Module.quorvanWeb.soundsStarted);
  await page.touchscreen.tap(...await pagePoint(page, 320, 200));
  const [used] = await waitForPixel(page, ...kGaugeLast, kGaugeUsed, 2000);
  check(used, 'phone: a tap fires (the gauge\'s last box turns dark red)');
  check(await page.evaluate((n) => Module.quorvanWeb.soundsStarted > n, fired), 'phone: sound plays after a tap');
  await page.screenshot({path: path.join(out, 'phone-play.png')});
  await page.touchscreen.tap(...await page.evaluate(() => {
    const r = document.getElementById('qv-pause').getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  }));
  await sleep(300);
  check(await standsStill(page, 600), 'phone: the pause button pauses (the field stands still)');
}

// Looking away: the page hidden, or the window's focus lost, pauses as P does; the audio context is
// suspended at once when hidden and a second after the last sound otherwise; coming back does not
// resume play: the player's P does.
async function awayTests(browser, base) {
  const context = await browser.createBrowserContext();
  const problems = [];
  const page = await openPage(context, base + '?lang=en', problems);
  check(await startPlay(page), 'away: play starts');
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const [suspended] = await waitIn(page, 300, () => Module.quorvanWeb.audio.state === 'suspended');
  await sleep(300);
  check(await standsStill(page, 600), 'away: a hidden page pauses the game');
  check(suspended, 'away: a hidden page suspends the audio at once (within 300 ms)');
  await setHidden(false);
  await sleep(200);
  check(await standsStill(page, 800), 'away: the page shown again stays paused');
  await page.keyboard.press('KeyP');
  await sleep(300);
  check(!(await standsStill(page, 400)), 'away: P plays on');
  // Paused by the lost focus, nothing sounds: the context is suspended a second after the pause sound
  // ends, not before.
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const timing = await page.evaluate(async () => {
    const q = Module.quorvanWeb;
    const start = performance.now();
    await new Promise((r) => setTimeout(r, 50)); // the pause sound has started
    while (performance.now() - start < 3000 && q.audio.state === 'running')
      await new Promise((r) => setTimeout(r, 10));
    return {state: q.audio.state, after: performance.now() - q.soundsUntil};
  });
  check(await standsStill(page, 600), 'away: the window losing the focus pauses the game');
  const quiet = await page.evaluate(async () => {
    const q = Module.quorvanWeb;
    const f0 = q.frames;
    await new Promise((r) => setTimeout(r, 1000));
    return q.frames - f0;
  });
  check(quiet === 0, `paused, no animation frame is asked for (${quiet} in 1 s)`);
  check(timing.state === 'suspended' && timing.after >= 950 && timing.after <= 1300,
        `away: paused, the audio is suspended a second after the last sound ends (${timing.after.toFixed(0)} ms after)`);
  await page.keyboard.press('KeyP');
  const [running] = await waitIn(page, 500, () => Module.quorvanWeb.audio.state === 'running');
  check(running, 'away: the resume sound wakes the audio again');
  // Tab is the browser's: it moves the focus to the page's buttons.
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  check(/^qv-/.test(focused || ''), `Tab moves the focus out of the game (to #${focused})`);
  check(problems.length === 0, 'away: no console error' + (problems.length ? ': ' + problems.join('; ') : ''));
  await context.close();
}

// Keyboard only, title to play: the arrows move the highlight, Return picks (the box says whom), Return
// closes the box, and a Return held on from there (the browser's repeat) does not start play; a fresh
// one does.
async function keyboardTests(browser, base) {
  const context = await browser.createBrowserContext();
  const problems = [];
  const page = await openPage(context, base + '?lang=en', problems);
  await page.keyboard.press('ArrowDown'); // shows the highlight on the first pilot
  await page.keyboard.press('ArrowDown'); // the second
  await page.keyboard.press('Enter');
  const [shown, live] = await waitIn(page, 3000, () => !!document.querySelector('.qv-box') &&
                                                      document.querySelector('.qv-box').style.display !== 'none' &&
                                                      document.getElementById('qv-live').textContent);
  check(shown && /Juno Achebe/.test(live), `keyboard: arrows and Return pick the second pilot ("${String(live).slice(0, 30)}…")`);
  await page.keyboard.down('Enter'); // closes the box
  const [closed] = await waitIn(page, 2000, () => !document.querySelector('.qv-box') ||
                                                  document.querySelector('.qv-box').style.display === 'none');
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.down('Enter'); // held: the browser's repeats
    await sleep(60);
  }
  await page.keyboard.up('Enter');
  await sleep(300);
  const [early] = await waitForPixel(page, ...kGaugeLast, kGaugeFree, 200);
  check(closed && !early, 'keyboard: Return closes the box, and held on it starts nothing');
  await page.keyboard.press('Enter');
  const [free] = await waitForPixel(page, ...kGaugeLast, kGaugeFree, 6000);
  check(free, 'keyboard: a fresh Return starts play');
  check(problems.length === 0, 'keyboard: no console error' + (problems.length ? ': ' + problems.join('; ') : ''));
  await context.close();
}

// A reload keeps mute, volume and language (localStorage).
async function rememberTests(browser, base) {
  const context = await browser.createBrowserContext();
  const problems = [];
  let page = await openPage(context, base, problems, {languages: ['en-US']});
  await page.click('#qv-mute');
  await page.evaluate(() => {
    const v = document.getElementById('qv-volume');
    v.value = '40';
    v.dispatchEvent(new Event('input'));
  });
  await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.select('#qv-lang', 'de')]);
  await page.waitForFunction(() => window.Module && Module.quorvanWeb && Module.quorvanWeb.firstPicture !== null,
                             {timeout: 30000});
  const first = await page.evaluate(() => Module.quorvanLanguage);
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.quorvanWeb && Module.quorvanWeb.firstPicture !== null,
                             {timeout: 30000});
  await page.mouse.click(...await pagePoint(page, 320, 100)); // the audio starts
  const kept = await page.evaluate(() => ({lang: Module.quorvanLanguage, page: document.documentElement.lang,
    muted: document.getElementById('qv-mute').getAttribute('aria-pressed'), volume: document.getElementById('qv-volume').value,
    gain: Module.quorvanWeb.gain ? Module.quorvanWeb.gain.gain.value : -1}));
  check(first === 'de' && kept.lang === 'de' && kept.page === 'de', `a reload keeps the language (${first}, then ${kept.lang})`);
  check(kept.muted === 'true' && kept.gain === 0, `a reload keeps the sound off (pressed ${kept.muted}, gain ${kept.gain})`);
  await page.click('#qv-mute');
  const gain = await page.evaluate(() => Module.quorvanWeb.gain.gain.value);
  check(kept.volume === '40' && Math.abs(gain - 0.4) < 1e-6, `a reload keeps the volume (${kept.volume}; gain ${gain} with sound on)`);
  await page.keyboard.press('KeyM');
  const byKey = await page.evaluate(() => [document.getElementById('qv-mute').getAttribute('aria-pressed'),
                                           localStorage.getItem('quorvan.muted'), Module.quorvanWeb.gain.gain.value]);
  check(byKey[0] === 'true' && byKey[1] === '1' && byKey[2] === 0, `M is the same switch, remembered (${byKey})`);
  check(problems.length === 0, 'remembered: no console error' + (problems.length ? ': ' + problems.join('; ') : ''));
  await context.close();
}

export async function pageTests(browser, base, out) {
  await viewportTests(browser, base, out);
  await awayTests(browser, base);
  await keyboardTests(browser, base);
  await rememberTests(browser, base);
}
