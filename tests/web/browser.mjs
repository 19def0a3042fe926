// The game page in a real browser: Debian's chromium, headless, driven through puppeteer-core against a
// local server on a free port. Checks, in order:
//   the page loads with no console error and fetches nothing from another host;
//   the title screen equals the headless backend's shot of the same moment, pixel for pixel outside
//   the texts, and each text is drawn at its place in about the same ink (the glyph rasterisers differ);
//   the pointing hand over a pilot; a click on a pilot opens its box, centred over the game, titled;
//   the first click starts Web Audio; OK closes the box, a click starts play; sounds play; space fires (the gauge's last box turns dark red); P pauses (the
//   field stands still) and P again plays on; left alone, the game runs to game over and back to the
//   title; ?lang= and the browser's language pick the texts; then the parts in page.mjs, pads.mjs,
//   site.mjs and rand.mjs.
// Prints the figures (time to the first title picture, a play turn's cost) and leaves screenshots.
//
// Usage: node browser.mjs --site DIR --ref TITLE.rgb --trace TITLE.log --out DIR [--chromium PATH]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

import {check, gamePixels, kGaugeFree, kGaugeLast, kGaugeUsed, kHeight, kPilot, kShipOutline, kStartClick,
        kTitlePortrait, kWidth, openPage, pagePoint, pixelAt, run, sleep, startServer, waitForPixel} from './lib.mjs';
import {pageTests} from './page.mjs';
import {padTests} from './pads.mjs';
import {randTests} from './rand.mjs';
import {siteTests} from './site.mjs';

function parseArgs(argv) {
  const args = {chromium: '/usr/bin/chromium'};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!(name in {site: 1, ref: 1, trace: 1, out: 1, chromium: 1}) || i + 1 >= argv.length)
      throw new Error(`unknown or incomplete argument ${argv[i]}`);
    args[name] = argv[i + 1];
  }
  for (const need of ['site', 'ref', 'trace', 'out'])
    if (!args[need]) throw new Error(`--${need} is missing`);
  return args;
}

// The texts the headless run drew: T text CLASS X Y RRGGBB "TEXT" lines of its --trace log, in the
// window's coordinates (the title screen draws on the window or its full-size off-screen device).
function readTexts(tracePath) {
  const texts = [];
  for (const line of fs.readFileSync(tracePath, 'utf8').split('\n')) {
    const m = /^\d+ text (\S+) (-?\d+) (-?\d+) ([0-9A-F]{6}) "(.*)"$/.exec(line);
    if (m) texts.push({cls: m[1], x: Number(m[2]), y: Number(m[3]), text: m[5].replace(/\\(.)/g, '$1')});
  }
  return texts;
}

// Where a text may put ink: its line, widened, as wide as a generous estimate of its length.
function textBox(t) {
  const x0 = Math.max(0, t.x - 3);
  const y0 = Math.max(0, t.y - 3);
  const x1 = Math.min(kWidth, t.x + 11 * [...t.text].length + 6);
  const y1 = Math.min(kHeight, t.y + 17 + 3);
  return {x0, y0, x1, y1};
}

// Ink in a box: pixels unlike the box's most common colour; their count and bounding box.
function ink(rgb, box) {
  const counts = new Map();
  for (let y = box.y0; y < box.y1; ++y)
    for (let x = box.x0; x < box.x1; ++x) {
      const i = 3 * (y * kWidth + x);
      const key = (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
      counts.set(key, (counts.get(key) || 0) + 1);
    }
  let background = 0, best = -1;
  for (const [key, n] of counts) if (n > best) { best = n; background = key; }
  let n = 0, left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (let y = box.y0; y < box.y1; ++y)
    for (let x = box.x0; x < box.x1; ++x) {
      const i = 3 * (y * kWidth + x);
      const d = Math.abs(rgb[i] - (background >> 16)) + Math.abs(rgb[i + 1] - ((background >> 8) & 255)) +
                Math.abs(rgb[i + 2] - (background & 255));
      if (d > 96) {
        ++n;
        left = Math.min(left, x); right = Math.max(right, x);
        top = Math.min(top, y); bottom = Math.max(bottom, y);
      }
    }
  return {n, left, right, top, bottom};
}

function compareTitle(page, ref, texts) {
  const boxes = texts.map(textBox);
  const inText = (x, y) => boxes.some((b) => x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
  let outside = 0, firstBad = null;
  for (let y = 0; y < kHeight; ++y)
    for (let x = 0; x < kWidth; ++x) {
      if (inText(x, y)) continue;
      const i = 3 * (y * kWidth + x);
      if (page[i] !== ref[i] || page[i + 1] !== ref[i + 1] || page[i + 2] !== ref[i + 2]) {
        ++outside;
        if (!firstBad) firstBad = [x, y, Array.from(page.slice(i, i + 3)), Array.from(ref.slice(i, i + 3))];
      }
    }
  check(outside === 0, `title screen equals the headless shot outside the ${texts.length} texts` +
        (outside ? ` (${outside} pixels differ, first at ${JSON.stringify(firstBad)})` : ''));
  for (let k = 0; k < texts.length; ++k) {
    const a = ink(page, boxes[k]), b = ink(ref, boxes[k]);
    const ratio = b.n ? a.n / b.n : (a.n ? Infinity : 1);
    const near = Math.abs(a.left - b.left) <= 2 && Math.abs(a.right - b.right) <= 3 &&
                 Math.abs(a.top - b.top) <= 2 && Math.abs(a.bottom - b.bottom) <= 2;
    check(b.n > 0 && ratio > 0.6 && ratio < 1.6 && near,
          `text "${texts[k].text}" at ${texts[k].x},${texts[k].y}: ink ${a.n} against ${b.n}, ` +
          `box ${a.left}-${a.right} x ${a.top}-${a.bottom} against ${b.left}-${b.right} x ${b.top}-${b.bottom}`);
  }
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  fs.mkdirSync(args.out, {recursive: true});
  const ref = fs.readFileSync(args.ref);
  if (ref.length !== kWidth * kHeight * 3) throw new Error(`${args.ref} is not a ${kWidth} x ${kHeight} RGB picture`);
  const texts = readTexts(args.trace);
  if (!texts.length) throw new Error(`${args.trace} has no text lines (run the headless script with --trace)`);

  const [server, port] = await startServer(args.site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvan-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // The sandbox cannot start as root; everyone else keeps it.
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: args.chromium, headless: true, args: flags,
                                          userDataDir: profile});
  const base = `http://127.0.0.1:${port}/`;
  try {
    const problems = [];
    const page = await openPage(browser, base + '?lang=en', problems);
    const firstPicture = await page.evaluate(() => Module.quorvanWeb.firstPicture);
    await sleep(300);
    check(problems.length === 0, 'the page loads with no console error' + (problems.length ? ': ' + problems.join('; ') : ''));
    check(await page.evaluate(() => document.title) === 'Quorvan', 'the page takes the game window\'s title');
    await page.screenshot({path: path.join(args.out, 'title.png')});
    compareTitle(await gamePixels(page), ref, texts);

    // The pointing hand over a pilot.
    await page.mouse.move(...await pagePoint(page, ...kPilot));
    await page.waitForFunction(() => document.querySelector('.qv-main canvas').style.cursor === 'pointer',
                               {timeout: 2000}).catch(() => {});
    check(await page.evaluate(() => document.querySelector('.qv-main canvas').style.cursor) === 'pointer',
          'the pointer is the pointing hand over a pilot');

    // A click on the pilot opens the box, centred over the game.
    await page.mouse.click(...await pagePoint(page, ...kPilot));
    const boxShown = await page.waitForFunction(() => {
      const b = document.querySelector('.qv-box');
      return b && b.style.display !== 'none';
    }, {timeout: 3000}).then(() => true, () => false);
    check(boxShown, 'a click on a pilot opens its box');
    const audio = await page.evaluate(() => {
      const q = Module.quorvanWeb;
      return {state: q.audio ? q.audio.state : 'none', sounds: Object.keys(q.buffers).length};
    });
    check(audio.state === 'running' && audio.sounds > 0,
          `the first click starts the sound (${audio.state}, ${audio.sounds} sounds ready)`);
    if (boxShown) {
      await sleep(200);
      const geo = await page.evaluate(() => {
        const g = document.querySelector('.qv-main canvas').getBoundingClientRect();
        const b = document.querySelector('.qv-box canvas').getBoundingClientRect();
        return {gx: g.left + g.width / 2, gy: g.top + g.height / 2, bx: b.left + b.width / 2,
                by: b.top + b.height / 2, scale: g.width / 640,
                caption: document.querySelector('.qv-box .qv-caption').textContent};
      });
      check(Math.abs(geo.gx - geo.bx) <= 2 * geo.scale && Math.abs(geo.gy - geo.by) <= 2 * geo.scale,
            `the box is centred over the game (${geo.bx.toFixed(0)},${geo.by.toFixed(0)} against ${geo.gx.toFixed(0)},${geo.gy.toFixed(0)})`);
      check(geo.caption === 'Quorvan', `the box carries its title above it ("${geo.caption}")`);
      await page.screenshot({path: path.join(args.out, 'box.png')});
      // OK: the button's middle, 16 pixels above the bottom edge and 24 high.
      const size = await page.evaluate(() => {
        const c = document.querySelector('.qv-box canvas');
        return [c.width, c.height];
      });
      await page.mouse.click(...await pagePoint(page, Math.floor(size[0] / 2), size[1] - 16 - 12, '.qv-box canvas'));
      const closed = await page.waitForFunction(() => document.querySelector('.qv-box') === null ||
                                                      document.querySelector('.qv-box').style.display === 'none',
                                                {timeout: 3000}).then(() => true, () => false);
      check(closed, 'OK closes the box');
    }

    // A click starts play; after the level caption the gauge shows five free rockets.
    await sleep(100);
    await page.mouse.click(...await pagePoint(page, ...kStartClick));
    const [free, gotFree] = await waitForPixel(page, ...kGaugeLast, kGaugeFree, 6000);
    check(free, `a click starts play: the gauge's last box is green (${gotFree})`);
    const [ship] = await waitForPixel(page, kShipOutline[0], kShipOutline[1], kShipOutline[2], 8000);
    check(ship, 'after the level caption the ship shows');
    await page.screenshot({path: path.join(args.out, 'play.png')});

    await page.keyboard.press('Space');
    const [used, gotUsed] = await waitForPixel(page, ...kGaugeLast, kGaugeUsed, 2000);
    check(used, `space fires: the gauge's last box turns dark red (${gotUsed})`);
    const started = await page.evaluate(() => Module.quorvanWeb.soundsStarted);
    check(started > 0, `sounds play in the game (${started} started so far)`);
    await page.screenshot({path: path.join(args.out, 'fired.png')});

    // The cost of a play turn: the loop's busy time in the turns that presented a frame.
    await page.evaluate(() => { Module.quorvanWeb.turns.length = 0; });
    await sleep(3000);
    const [played, allTurns] = await page.evaluate(() => [Module.quorvanWeb.turns.filter((t) => t[1] > 0),
                                                          Module.quorvanWeb.turns.length]);
    // Left alone in play, the loop wakes for the game's steps, which each present: a wait for the
    // fraction of a millisecond left before a deadline must not end early and wake it again.
    check(played.length >= 20 && allTurns <= 1.2 * played.length + 2,
          `in play the loop wakes for its frames only: ${allTurns} turns, ${played.length} of them presenting, in 3 s`);
    const median = (list) => {
      const sorted = [...list].sort((a, b) => a - b);
      return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
    };
    const turnMs = median(played.map((t) => t[0]));
    const frameMs = median(played.map((t) => t[0] - t[2]));
    const presentMs = median(played.map((t) => t[2]));
    // The page's clock is coarse (0.1 ms in chromium): the mean over the turns is the finer figure.
    const frameMean = played.reduce((sum, t) => sum + t[0] - t[2], 0) / Math.max(1, played.length);

    await page.keyboard.press('KeyP');
    await sleep(400);
    const paused1 = await gamePixels(page);
    await sleep(600);
    const paused2 = await gamePixels(page);
    check(paused1.equals(paused2), 'P pauses: the field stands still');
    await page.screenshot({path: path.join(args.out, 'paused.png')});
    await page.keyboard.press('KeyP');
    await sleep(600);
    check(!(await gamePixels(page)).equals(paused2), 'P again plays on');
    // Left alone, the ship is lost three times: each box is closed with return, and after the last one
    // (game over) the title screen is back.
    const soundsBefore = await page.evaluate(() => Module.quorvanWeb.soundsStarted);
    const boxesSeen = [];
    let titleAgain = false;
    const until = Date.now() + 120000;
    while (Date.now() < until && !titleAgain) {
      const open = await page.evaluate(() => [...document.querySelectorAll('.qv-box')].some((b) => b.style.display !== 'none'));
      if (open) {
        boxesSeen.push(((Date.now() + 120000 - until) / 1000).toFixed(1));
        if (boxesSeen.length === 3) await page.screenshot({path: path.join(args.out, 'gameover.png')});
        await page.keyboard.press('Enter');
        await sleep(300);
        continue;
      }
      const [x, y, rgb] = kTitlePortrait;
      titleAgain = boxesSeen.length >= 3 && (await pixelAt(page, x, y)).every((v, i) => v === rgb[i]);
      await sleep(250);
    }
    const soundsAfter = await page.evaluate(() => Module.quorvanWeb.soundsStarted);
    check(boxesSeen.length >= 3 && titleAgain,
          `play goes on to game over and back to the title (boxes at ${boxesSeen.join(', ')} s)`);
    check(soundsAfter > soundsBefore, `sounds go on to the end (${soundsAfter - soundsBefore} more)`);
    check(problems.length === 0, 'no console error while playing' + (problems.length ? ': ' + problems.join('; ') : ''));
    await page.close();

    // The language: the address first, else the browser's; a name that is no language is ignored.
    const cases = [
      ['?lang=de', null, 'de'],
      ['', ['de-AT', 'de'], 'de'],
      ['?lang=xx', ['en-GB'], 'en'],
      ['?lang=../de', ['en-US'], 'en'],
    ];
    for (const [query, languages, want] of cases) {
      const langProblems = [];
      const p = await openPage(browser, base + query, langProblems, {languages});
      const got = await p.evaluate(() => Module.quorvanLanguage);
      const pageLang = await p.evaluate(() => document.documentElement.lang);
      check(got === want && pageLang === want && langProblems.length === 0,
            `address "${query}" with browser languages ${JSON.stringify(languages)} plays in "${got}", ` +
            `the page in "${pageLang}"` +
            (langProblems.length ? ': ' + langProblems.join('; ') : ''));
      await p.close();
    }

    // The page as a web game: layout, touch, looking away, what it remembers (page.mjs); controllers
    // (pads.mjs); loading, failures, transfer and the offline copy (site.mjs).
    await pageTests(browser, base, args.out);
    await padTests(browser, base);
    await siteTests(browser, base, args.site, args.out);
    await randTests(browser, base);

    console.log(`figure\tfirst title picture after load\t${firstPicture.toFixed(0)} ms`);
    console.log(`figure\tplay turn with a present (median of ${played.length})\t${turnMs.toFixed(3)} ms: ` +
                `frame ${frameMs.toFixed(3)} ms (mean ${frameMean.toFixed(3)}; paint and collisions), ` +
                `present ${presentMs.toFixed(3)} ms`);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

run('browser test', main);
