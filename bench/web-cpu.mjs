// The page's CPU in headless chromium, all of the browser's processes together: the idle title screen
// (after a click, so that the audio has been started and must have gone quiet again), play at
// 100 and 30 ms a frame and then paused (P), each over SECONDS. Play is driven as bench/live.sh drives
// the desktop game: every 100 ms a key (Right, every fifth Return to answer a box) and the pointer back
// to the left edge, which holds the ship there. Prints one tab-separated line per figure: "web", name,
// percent of a core.
//
// Usage: node bench/web-cpu.mjs --site DIR [--seconds 20] [--chromium PATH] [--threads]
// With --threads, where each figure's time went goes to stderr: a line per process type and thread name.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const {default: puppeteer} = await import(path.join(here, '../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));

function parseArgs(argv) {
  const args = {seconds: 20, chromium: '/usr/bin/chromium', threads: false};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (name === 'threads') { args.threads = true; --i; continue; }
    if (!(name in {site: 1, seconds: 1, chromium: 1}) || i + 1 >= argv.length)
      throw new Error(`unknown or incomplete argument ${argv[i]}`);
    args[name] = name === 'seconds' ? Number(argv[i + 1]) : argv[i + 1];
  }
  if (!args.site) throw new Error('--site is missing');
  if (!(args.seconds >= 1 && args.seconds <= 600)) throw new Error('--seconds takes 1 to 600');
  return args;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const kTick = 1000 / 100; // /proc counts CPU in clock ticks of 10 ms

// The processes under root (root included).
function treePids(root) {
  const kids = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }
    const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!kids.has(ppid)) kids.set(ppid, []);
    kids.get(ppid).push(Number(name));
  }
  const out = [];
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    out.push(pid);
    todo.push(...(kids.get(pid) || []));
  }
  return out;
}

// CPU time (ms) of each thread of the browser's processes, keyed "process type/thread name": where the
// time goes. A process's type is its --type= (the browser itself has none).
function threadCpuMs(root) {
  const out = new Map();
  for (const pid of treePids(root)) {
    let type = 'browser';
    try {
      // Chromium rewrites its command lines with spaces between the arguments.
      const line = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const m = /--type=(\S+)/.exec(line);
      const sub = /--utility-sub-type=([^.\s]+)/.exec(line);
      if (m) type = m[1] + (sub ? `:${sub[1]}` : '');
    } catch { continue; }
    let tids = [];
    try { tids = fs.readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const tid of tids) {
      let stat;
      try { stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8'); } catch { continue; }
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).replace(/[0-9]+$/, '');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const key = `${type}/${comm}`;
      out.set(key, (out.get(key) || 0) + (Number(f[11]) + Number(f[12])) * kTick);
    }
  }
  return out;
}

// CPU time (ms) of a process and every process under it, with what its ended children ran.
function treeCpuMs(root) {
  const kids = new Map();
  const times = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ppid = Number(f[1]);
    times.set(Number(name), (Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14])) * kTick);
    if (!kids.has(ppid)) kids.set(ppid, []);
    kids.get(ppid).push(Number(name));
  }
  let sum = 0;
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    sum += times.get(pid) || 0;
    todo.push(...(kids.get(pid) || []));
  }
  return sum;
}

function startServer(site) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', path.join(here, '../scripts/web-serve.py'), site, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
    server.stdout.on('data', (chunk) => {
      const m = /127\.0\.0\.1:(\d+)\//.exec(String(chunk));
      if (m) resolve([server, Number(m[1])]);
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
}

async function point(page, x, y) {
  return page.evaluate((x, y) => {
    const c = document.querySelector('.qv-main canvas');
    const r = c.getBoundingClientRect();
    return [r.left + (x + 0.5) * r.width / c.width, r.top + (y + 0.5) * r.height / c.height];
  }, x, y);
}

// Percent of a core that the browser's processes used over ms while fn (if any) ran each 100 ms.
// With --threads, each thread's share goes to stderr after it, largest first.
async function measure(pid, ms, fn, threads, name) {
  const t0 = performance.now();
  const c0 = treeCpuMs(pid);
  const th0 = threads ? threadCpuMs(pid) : null;
  for (let turn = 1; performance.now() - t0 < ms; ++turn) {
    if (fn) await fn(turn);
    const next = t0 + turn * 100;
    await sleep(Math.max(0, next - performance.now()));
  }
  const elapsed = performance.now() - t0;
  const percent = 100 * (treeCpuMs(pid) - c0) / elapsed;
  if (threads) {
    const rows = [];
    for (const [key, v] of threadCpuMs(pid)) rows.push([key, 100 * (v - (th0.get(key) || 0)) / elapsed]);
    rows.sort((a, b) => b[1] - a[1]);
    for (const [key, p] of rows) if (p >= 0.05) console.error(`thread\t${name}\t${key}\t${p.toFixed(2)}`);
  }
  return percent;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const [server, port] = await startServer(args.site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvan-bench-'));
  // The flags: headless, as this machine has no display (the desktop game gets Xvfb, no screen
  // either); --disable-gpu, as it has no GPU: Chromium then composites in software, the nearest to a
  // player's GPU compositing this machine has (without the flag it would run SwiftShader, a GL emulated
  // on the CPU, which no player's browser uses); the rest keep Chromium's own background work (its
  // first-run, network, update and sync services) out of the figure, which a player's profile does
  // once and not for every game. puppeteer adds its defaults (among them --mute-audio: sound is still
  // mixed, only not sent to a device, and background tabs not throttled, which a foreground tab is not
  // anyway); the page is a visible foreground tab with its frames, timers, input and audio as in a
  // player's browser.
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: args.chromium, headless: true, args: flags, userDataDir: profile});
  const pid = browser.process().pid;
  const row = (name, value) => console.log(`web\t${name}\t${value.toFixed(2)}`);
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1920, height: 1080});
    await page.goto(`http://127.0.0.1:${port}/?lang=en`, {waitUntil: 'load'});
    await page.waitForFunction(() => window.Module && Module.quorvanWeb && Module.quorvanWeb.firstPicture !== null, {timeout: 30000});
    await page.mouse.click(...await point(page, 600, 20)); // the audio starts, then goes quiet
    await sleep(2000);
    row('CPU, idle title screen', await measure(pid, args.seconds * 1000, null, args.threads, 'title'));
    const frames = await page.evaluate(() => Module.quorvanWeb.frames);
    await sleep(1000);
    row('animation frames on the idle title screen, per second', await page.evaluate((n) => Module.quorvanWeb.frames - n, frames));

    // The page's layout stays as it is during play: the two pointer places are asked once a game,
    // so that the drive itself costs the page no script of its own each turn.
    let near = null, edge = null;
    const drive = async (turn) => {
      await page.keyboard.press(turn % 5 === 0 ? 'Enter' : 'ArrowRight');
      await page.mouse.move(...near);
      await page.mouse.move(...edge);
    };
    for (const period of [100, 30]) {
      // A game of its own for each period, from the title screen, as live.sh does.
      await page.reload({waitUntil: 'load'});
      await page.waitForFunction(() => Module.quorvanWeb && Module.quorvanWeb.firstPicture !== null, {timeout: 30000});
      await page.mouse.click(...await point(page, 70, 220));
      await sleep(500);
      await page.keyboard.press('Enter');
      await sleep(500);
      await page.mouse.click(...await point(page, 320, 240));
      await sleep(3500);
      if (period === 30) await page.keyboard.press('KeyL');
      near = await point(page, 4, 400);
      edge = await point(page, 0, 400);
      await page.mouse.move(...edge);
      await sleep(300);
      row(`CPU, play at ${period} ms`, await measure(pid, args.seconds * 1000, drive, args.threads, `play ${period}`));
    }
    // Paused (P) in that game: after two seconds the sounds have ended and the audio is suspended.
    await page.keyboard.press('KeyP');
    await sleep(2000);
    row('CPU, paused', await measure(pid, args.seconds * 1000, null, args.threads, 'paused'));
    const pausedFrames = await page.evaluate(() => Module.quorvanWeb.frames);
    await sleep(1000);
    row('animation frames while paused, per second', await page.evaluate((n) => Module.quorvanWeb.frames - n, pausedFrames));
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error(`web-cpu: ${e.message}`);
  process.exit(1);
});
