// A game controller through the Gamepad API, stubbed in the page (navigator.getGamepads replaced): its
// D-pad and A on the title screen, the left stick steering at the held-key pace with the desktop's
// thresholds (engage past 8000 of 32767, let go under 6000), the right trigger (past 16384, let go under
// 8192), A firing, Start pausing, and the controller unplugged while playing pausing the game.
import {check, kGaugeFree, kGaugeLast, kShipOutline, openPage, shipX, sleep, standsStill, waitForPixel, waitIn}
  from './lib.mjs';

// The keys the page sends, as offsets from KEY_PAD_UP.
const LEFT = 2, A = 4, START = 5, TRIGGER = 6, REMOVED = 7;

function stubPads() {
  const pad = {index: 0, id: 'stub controller', connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
               buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  let list = [];
  Object.defineProperty(navigator, 'getGamepads', {configurable: true, value: () => list.concat([null, null, null, null]).slice(0, 4)});
  window.qvPad = {
    plug(on) {
      list = on ? [pad] : [];
      window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
    },
    button(i, value) { pad.buttons[i] = {pressed: value > 0.5, touched: value > 0, value}; },
    axis(i, value) { pad.axes[i] = value; },
  };
}

// What the page sent from now on: [key, repeat, ms after the mark].
async function mark(page) {
  await page.evaluate(() => {
    const q = Module.quorvanWeb;
    if (!window.qvSent) {
      const send = q.pushCode;
      q.pushCode = (code, repeat) => {
        window.qvSent.push([code - q.padBase, !!repeat, performance.now() - window.qvMark]);
        send(code, repeat);
      };
    }
    window.qvSent = [];
    window.qvMark = performance.now();
  });
}
const sent = (page) => page.evaluate(() => window.qvSent);

async function press(page, button) {
  await page.evaluate((b) => { qvPad.button(b, 1); }, button);
  await sleep(60);
  await page.evaluate((b) => { qvPad.button(b, 0); }, button);
  await sleep(60);
}

export async function padTests(browser, base) {
  const context = await browser.createBrowserContext();
  const problems = [];
  const page = await openPage(context, base + '?lang=en', problems, {before: stubPads});
  await page.evaluate(() => qvPad.plug(true));
  await mark(page);
  await sleep(100);
  check((await sent(page)).length === 0, 'pad: a controller plugged in and left alone sends nothing');

  // The title screen: the D-pad shows the highlight, A picks, Start closes the box, A starts play.
  await press(page, 13);
  await press(page, 0);
  const [box] = await waitIn(page, 3000, () => !!document.querySelector('.qv-box') &&
                                              document.querySelector('.qv-box').style.display !== 'none');
  check(box, 'pad: the D-pad and A pick a pilot on the title screen');
  await sleep(600); // A waits out the box's first moments; Start does not
  await press(page, 9);
  const [closed] = await waitIn(page, 2000, () => !document.querySelector('.qv-box') || document.querySelector('.qv-box').style.display === 'none');
  check(closed, 'pad: Start closes the box');
  await press(page, 0);
  const [free] = await waitForPixel(page, ...kGaugeLast, kGaugeFree, 6000);
  const [ship] = await waitForPixel(page, kShipOutline[0], kShipOutline[1], kShipOutline[2], 10000);
  check(free && ship, 'pad: A starts play');

  // The stick, at both sides of its thresholds; held, it steps as a held key: at once, after 250 ms,
  // then every 40 ms.
  const x0 = await shipX(page);
  await mark(page);
  await page.evaluate(() => qvPad.axis(0, -7999 / 32767));
  await sleep(300);
  check((await sent(page)).length === 0, 'pad: the stick just inside its dead zone (7999) steers not');
  await mark(page);
  await page.evaluate(() => qvPad.axis(0, -8001 / 32767));
  await sleep(700);
  await page.evaluate(() => qvPad.axis(0, -6001 / 32767)); // still held: above the let-go line
  await sleep(200);
  const held = (await sent(page)).filter((s) => s[0] === LEFT);
  await page.evaluate(() => qvPad.axis(0, -5999 / 32767));
  await sleep(100);
  await mark(page);
  await sleep(300);
  const after = (await sent(page)).length;
  const gaps = held.slice(2).map((s, i) => s[2] - held[i + 1][2]);
  const meanGap = gaps.reduce((a, b) => a + b, 0) / Math.max(1, gaps.length);
  check(Math.abs(held.length - 18) <= 2 && !held[0][1] && held[0][2] < 30 && held.slice(1).every((s) => s[1]),
        `pad: past 8000 the stick steps at once (${held.length ? held[0][2].toFixed(0) : '-'} ms), then repeats ` +
        `(${held.length} steps in 900 ms, 18 due; held on at 6001)`);
  check(held.length >= 3 && Math.abs(held[1][2] - held[0][2] - 250) <= 30 && Math.abs(meanGap - 40) <= 5,
        `pad: the second step after ${held.length >= 2 ? (held[1][2] - held[0][2]).toFixed(0) : '-'} ms (250), ` +
        `then every ${meanGap.toFixed(1)} ms (40)`);
  check(after === 0, `pad: under 6000 the stick lets go (${after} steps after)`);
  const x1 = await shipX(page);
  check(x0 !== null && x1 !== null && x1 < x0 - 20, `pad: the ship moved left (x ${x0} to ${x1})`);

  // The right trigger fires once per pull: past 16384, and again only after going under 8192.
  const pulls = [[16383, false], [16385, true], [10000, false], [16385, false], [8191, false], [16385, true]];
  const fired = [];
  for (const [value] of pulls) {
    await mark(page);
    await page.evaluate((v) => { qvPad.button(7, v / 32767); }, value);
    await sleep(60);
    fired.push((await sent(page)).some((s) => s[0] === TRIGGER));
  }
  check(fired.every((f, i) => f === pulls[i][1]),
        `pad: the trigger through ${pulls.map((p) => p[0]).join(', ')} fires ${fired.map((f) => (f ? 'yes' : 'no')).join(', ')}`);
  await page.evaluate(() => { qvPad.button(7, 0); });
  await mark(page);
  await press(page, 0);
  check((await sent(page)).some((s) => s[0] === A), 'pad: A is sent in play (it fires)');

  // Start pauses and plays on; unplugging the controller pauses, and nothing polls any more.
  await press(page, 9);
  await sleep(300);
  check(await standsStill(page, 600), 'pad: Start pauses');
  await press(page, 9);
  await sleep(300);
  check(!(await standsStill(page, 400)), 'pad: Start again plays on');
  await mark(page);
  await page.evaluate(() => qvPad.plug(false));
  await sleep(300);
  const unplugged = await sent(page);
  check(unplugged.some((s) => s[0] === REMOVED) && await standsStill(page, 600),
        `pad: unplugged while playing, the game pauses (${JSON.stringify(unplugged.map((s) => s[0]))})`);
  check(await page.evaluate(() => Module.quorvanWeb.padTimer === 0), 'pad: with no controller the page reads none');
  await page.evaluate(() => qvPad.plug(true));
  await press(page, 9);
  await sleep(300);
  check(!(await standsStill(page, 400)), 'pad: plugged in again, Start plays on');
  check(problems.length === 0, 'pad: no console error' + (problems.length ? ': ' + problems.join('; ') : ''));
  await context.close();
}
