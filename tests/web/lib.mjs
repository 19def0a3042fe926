// What the browser test's parts share: the checks' tally, the page's server, reading the game canvas,
// bounded waits and the pages' set-up.
import {spawn} from 'node:child_process';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

export const kWidth = 640;
export const kHeight = 480;
export const kGaugeLast = [282, 8]; // the gauge's last box (five rockets)
export const kGaugeFree = [0x00, 0x80, 0x00];
export const kGaugeUsed = [0x80, 0x00, 0x00];
export const kPilot = [70, 220]; // the first pilot's portrait on the title screen
export const kStartClick = [300, 300];
export const kShipOutline = [318, 440, [0x14, 0x14, 0x1E]]; // the ship at its start, once the caption is over
export const kTitlePortrait = [57, 211, [0x50, 0xDC, 0xFF]]; // the first pilot's box on the title screen

const here = path.dirname(fileURLToPath(import.meta.url));

let failures = 0;
export function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) ++failures;
  return ok;
}
export function failed() { return failures; }

// Runs a test's main (async): exit status 1 with a line naming the test when a check failed or main
// threw, else a line that all passed.
export function run(name, main) {
  main().then(() => {
    if (failures) {
      console.log(`${name}: ${failures} check(s) failed`);
      process.exit(1);
    }
    console.log(`${name}: all checks passed`);
  }).catch((e) => {
    console.error(`${name}: ${e.message}`);
    process.exit(1);
  });
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// The page's own server (scripts/web-serve.py: the .gz files, the types) on a free port; resolves to
// [process, port].
export function startServer(site) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', path.join(here, '../../scripts/web-serve.py'), site, '0'],
                         {stdio: ['ignore', 'pipe', 'pipe']});
    let seen = '';
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + seen)), 10000);
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = /127\.0\.0\.1:(\d+)\//.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve([server, Number(m[1])]);
      }
    });
    server.stderr.on('data', (chunk) => { seen += chunk; });
    server.on('exit', (code) => reject(new Error(`the server ended (${code}): ${seen}`)));
  });
}

// Polls fn (in the page) every 25 ms until it returns something true or ms pass; resolves to
// [true, value] or [false, the last value], so that a check can say what it saw.
export async function waitIn(page, ms, fn, ...args) {
  const until = Date.now() + ms;
  let got;
  for (;;) {
    got = await page.evaluate(fn, ...args);
    if (got || Date.now() >= until) return [!!got, got];
    await sleep(25);
  }
}

// The game canvas's pixels as RGB bytes, read back from the canvas itself.
export async function gamePixels(page) {
  const data = await page.evaluate(() => {
    const q = Module.quorvanWeb;
    const c = q.wins[q.mainId].canvas;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return [c.width, c.height, btoa(s)];
  });
  if (data[0] !== kWidth || data[1] !== kHeight) throw new Error(`the game canvas is ${data[0]} x ${data[1]}`);
  return Buffer.from(data[2], 'base64');
}

export async function pixelAt(page, x, y) {
  return page.evaluate((x, y) => {
    const q = Module.quorvanWeb;
    return Array.from(q.wins[q.mainId].canvas.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3));
  }, x, y);
}

export async function waitForPixel(page, x, y, rgb, ms) {
  const until = Date.now() + ms;
  let got = null;
  while (Date.now() < until) {
    got = await pixelAt(page, x, y);
    if (got.every((v, i) => v === rgb[i])) return [true, got];
    await sleep(25);
  }
  return [false, got];
}

// Where the ship is: the middle of its outline's pixels on its row (null when it is not drawn).
export async function shipX(page) {
  return page.evaluate((y, rgb) => {
    const q = Module.quorvanWeb;
    const d = q.wins[q.mainId].canvas.getContext('2d').getImageData(0, y, 640, 1).data;
    let sum = 0, n = 0;
    for (let x = 0; x < 640; ++x)
      if (d[4 * x] === rgb[0] && d[4 * x + 1] === rgb[1] && d[4 * x + 2] === rgb[2]) { sum += x; ++n; }
    return n ? sum / n : null;
  }, kShipOutline[1], kShipOutline[2]);
}

// Whether the field stands still for ms (a paused game draws nothing new).
export async function standsStill(page, ms) {
  const before = await gamePixels(page);
  await sleep(ms);
  return before.equals(await gamePixels(page));
}

// Page coordinates of a point in a window's client area (the canvas is zoomed).
export async function pagePoint(page, x, y, selector = '.qv-main canvas') {
  return page.evaluate((sel, x, y) => {
    const c = document.querySelector(sel);
    const r = c.getBoundingClientRect();
    return [r.left + (x + 0.5) * r.width / c.width, r.top + (y + 0.5) * r.height / c.height];
  }, selector, x, y);
}

// Whether a message box is shown.
export async function boxOpen(page) {
  return page.evaluate(() => [...document.querySelectorAll('.qv-box')].some((b) => b.style.display !== 'none'));
}

// Opens url in a new page of context (a browser or one of its contexts) and waits for the game's first
// picture. options: viewport (puppeteer's), languages (the browser's), before (a function run in the
// page before its scripts).
export async function openPage(context, url, problems, options = {}) {
  const page = await context.newPage();
  await page.setViewport(options.viewport || {width: 1400, height: 1300});
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('request', (r) => {
    const u = new URL(r.url());
    if (u.protocol !== 'data:' && u.hostname !== '127.0.0.1') problems.push(`fetched from another host: ${r.url()}`);
  });
  if (options.languages)
    await page.evaluateOnNewDocument((langs) => {
      Object.defineProperty(navigator, 'languages', {get: () => langs});
      Object.defineProperty(navigator, 'language', {get: () => langs[0]});
    }, options.languages);
  if (options.before) await page.evaluateOnNewDocument(options.before);
  await page.goto(url, {waitUntil: 'load'});
  if (options.noWait) return page;
  await page.waitForFunction(() => window.Module && Module.quorvanWeb && Module.quorvanWeb.firstPicture !== null,
                             {timeout: 30000});
  return page;
}

// From the title screen into play with the mouse: the first pilot, OK, a click; resolves once the gauge
// shows and the level caption is over (the ship is drawn).
export async function startPlay(page) {
  await page.mouse.click(...await pagePoint(page, ...kPilot));
  await page.waitForFunction(() => {
    const b = document.querySelector('.qv-box');
    return b && b.style.display !== 'none';
  }, {timeout: 3000});
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.querySelector('.qv-box') ||
                                   document.querySelector('.qv-box').style.display === 'none', {timeout: 3000});
  await sleep(100);
  await page.mouse.click(...await pagePoint(page, ...kStartClick));
  const [ship] = await waitForPixel(page, kShipOutline[0], kShipOutline[1], kShipOutline[2], 10000);
  return ship;
}
