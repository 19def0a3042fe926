// Replays between the page and the desktop, in Debian's chromium (headless) through puppeteer-core:
//   the page records a game played by keys and clicks, and "Download replay" saves it as a file named
//   quorvan-YYYYMMDD-HHMM.journal, of the desktop program's build and pack (its header's build and pack
//   lines are a desktop recording's);
//   "Watch a replay" plays it in the page to "every checksum matched", at eight times the pace after
//   three presses of plus;
//   a broken journal, one cut short and one of another pack each end in the one line the desktop
//   program prints for them;
//   between the page and the desktop, whose texts are drawn by different rasterisers: the page plays a
//   desktop recording to its end with every checksum of the game's state matched, and the desktop
//   program plays the page's (headless, a shot at each checksum) to its end, each saying once that
//   the pictures are not compared; a journal whose state checksum is changed stops either at that turn;
//   a desktop recording stopped by SIGTERM plays in the page to its end.
// Usage: node replay.mjs --site DIR --native BUILD_DIR --desktop JOURNAL --stopped JOURNAL --out DIR
//        [--chromium PATH]   (--stopped: a desktop recording ended by SIGTERM)
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

import {check, openPage, run, sleep, startPlay, startServer, waitIn} from './lib.mjs';

function parseArgs(argv) {
  const args = {chromium: '/usr/bin/chromium'};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!(name in {site: 1, native: 1, desktop: 1, stopped: 1, out: 1, chromium: 1}) || i + 1 >= argv.length)
      throw new Error(`unknown or incomplete argument ${argv[i]}`);
    args[name] = argv[i + 1];
  }
  for (const need of ['site', 'native', 'desktop', 'stopped', 'out'])
    if (!args[need]) throw new Error(`--${need} is missing`);
  return args;
}

// The desktop program's headless playback of dir/name (run in dir, so that its lines name the file
// as the page does), with shots into out when given: [exit status, its lines on stderr without the
// program's name, its log].
function desktopPlays(native, dir, name, out = null) {
  const argv = ['--headless', '--replay', name].concat(out ? ['--out', out] : []);
  const r = spawnSync(path.resolve(native, 'bin/quorvan'), argv, {cwd: dir, encoding: 'utf8', timeout: 120000});
  if (r.error) throw new Error(`cannot run the desktop program: ${r.error.message}`);
  const lines = r.stderr.split('\n').filter((l) => l).map((l) => l.replace(/^quorvan: /, ''));
  return [r.status, lines, r.stdout];
}

// The line a playback says first when the journal's text was drawn by another rasteriser than its own.
function pictureNote(name, recordedText, hereText) {
  return `${name}: its text was drawn by ${recordedText}, this build draws it with ${hereText}: ` +
         'the game\'s state is checked, its pictures are not compared';
}

// The journal's text with the state part of its checksum record nth of all changed; [text, its turn].
function alterState(text, nth) {
  const lines = text.split('\n');
  const at = lines.map((l, i) => (l.startsWith('s ') ? i : -1)).filter((i) => i >= 0)[nth];
  const [, turn, state, picture] = lines[at].split(' ');
  lines[at] = `s ${turn} ${state.slice(0, -1)}${state.endsWith('0') ? '1' : '0'} ${picture}`;
  return [lines.join('\n'), turn];
}

function header(text, field) {
  const line = text.split('\n').find((l) => l.startsWith(field + ' '));
  return line ? line.slice(field.length + 1) : null;
}

// Watches dir/name in a fresh page through "Watch a replay"; resolves to the page's result
// ({matched, text} or null when none came within ms), the message it shows, how long it played, the
// program's note that the pictures are not compared (null when they are), the console's plain log and
// the look of the message (the class of its box: 'ended' for a replay that matched, 'failed' else).
async function watch(browser, base, file, ms, problems, keys = []) {
  const page = await openPage(browser, base + '?lang=en', problems);
  const logs = [];
  page.on('console', (m) => { if (m.type() === 'log') logs.push(m.text()); });
  const [input] = await Promise.all([page.waitForSelector('#qv-replay-file', {timeout: 5000})]);
  await Promise.all([page.waitForNavigation({waitUntil: 'load', timeout: 10000}), input.uploadFile(file)]);
  const [started] = await waitIn(page, 15000, () => window.Module && Module.quorvanReplay &&
                                 (Module.quorvanState === 'running' || Module.quorvanReplay.result));
  if (!started) return [page, null, 'the page never started the replay'];
  const start = Date.now();
  for (const k of keys) await page.keyboard.press(k);
  const [, result] = await waitIn(page, ms, () => Module.quorvanReplay.result);
  const [message, note, look] = await page.evaluate(() => [Module.quorvanReplay.message, Module.quorvanReplay.note,
                                                           document.getElementById('qv-loading').className]);
  return [page, result || null, message, Date.now() - start, note, logs, look];
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  fs.mkdirSync(args.out, {recursive: true});
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvan-downloads-'));
  const [server, port] = await startServer(args.site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvan-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: args.chromium, headless: true, args: flags,
                                          userDataDir: profile});
  const base = `http://127.0.0.1:${port}/`;
  try {
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    const problems = [];

    // A game in the page: into play, then steering, firing and a pause, about four seconds.
    const page = await openPage(browser, base + '?lang=en', problems);
    if (!check(await startPlay(page), 'the page\'s game starts (the ship shows)')) throw new Error('no game to record');
    for (const k of ['ArrowLeft', 'Space', 'ArrowRight', 'ArrowRight', 'Space', 'KeyP', 'KeyP', 'Space'])  {
      await page.keyboard.press(k);
      await sleep(300);
    }
    await page.mouse.move(200, 300);
    await sleep(1000);
    // The control sits with the keys, behind "?" where the margin has no room for them.
    if (!await page.evaluate(() => document.body.classList.contains('qv-beside'))) await page.click('#qv-help');
    await page.waitForSelector('#qv-replay-save', {visible: true, timeout: 3000});
    await page.click('#qv-replay-save');
    const [saved, name] = await waitIn(page, 5000, () => Module.quorvanReplay.saved);
    check(saved && /^quorvan-\d{8}-\d{4}\.journal$/.test(name), `"Download replay" saves ${name}`);
    const until = Date.now() + 10000;
    let file = null;
    while (Date.now() < until && !file) {
      const done = fs.readdirSync(downloads).filter((f) => f.endsWith('.journal'));
      if (done.length) file = path.join(downloads, done[0]);
      else await sleep(100);
    }
    if (!check(file !== null, `the download arrives (${fs.readdirSync(downloads).join(', ') || 'nothing'})`))
      throw new Error('no journal downloaded');
    await sleep(200);
    await page.close();
    const pageJournal = path.join(args.out, 'page.journal');
    fs.copyFileSync(file, pageJournal);
    const text = fs.readFileSync(pageJournal, 'utf8');
    const desktopText = fs.readFileSync(args.desktop, 'utf8');
    const turns = text.split('\n').filter((l) => l.startsWith('t ')).length;
    const recordedMs = text.split('\n').filter((l) => l.startsWith('t ')).reduce((s, l) => s + Number(l.slice(2)), 0);
    check(text.trimEnd().split('\n').pop().startsWith('end ') && turns > 50,
          `the page's journal holds ${turns} turns (${recordedMs} ms) and ends with its end mark`);
    for (const field of ['build', 'pack'])
      check(header(text, field) !== null && header(text, field) === header(desktopText, field),
            `the page's journal has the desktop's ${field} (${header(text, field)} against ${header(desktopText, field)})`);

    // The page plays its own game, eight times as fast after three presses of plus.
    {
      const [p, result, message, ms, , , look] = await watch(browser, base, pageJournal, 60000, problems,
                                                             ['NumpadAdd', 'NumpadAdd', 'NumpadAdd']);
      check(result && result.matched, `the page plays its own journal: ${result ? message : 'no end within 60 s'}`);
      check(look === 'ended', `a replay that matched is not shown as a failure (its message's class: "${look}")`);
      check(ms < recordedMs / 2, `at eight times the pace, ${recordedMs} ms of play took ${ms} ms`);
      await p.close();
    }

    // Between the page and the desktop: their texts are drawn by different rasterisers, so each checks
    // the other's journal by the game's state, and says once that the pictures are not compared.
    const pageRaster = header(text, 'text'), desktopRaster = header(desktopText, 'text');
    check(pageRaster && desktopRaster && pageRaster !== desktopRaster,
          `the journals name their text rasterisers (page: ${pageRaster}; desktop: ${desktopRaster})`);
    const desktopSums = desktopText.split('\n').filter((l) => l.startsWith('s ')).length;
    {
      const want = pictureNote(path.basename(args.desktop), desktopRaster, pageRaster);
      const [p, result, message, , note, logs] = await watch(browser, base, args.desktop, 60000, problems,
                                                             ['NumpadAdd', 'NumpadAdd', 'NumpadAdd']);
      check(result && result.matched && /every checksum of the game's state matched/.test(message),
            `the page plays the desktop's journal (${desktopSums} checksums) to its end: ${message || 'no end within 60 s'}`);
      check(note === want && logs.filter((l) => l === `quorvan: ${want}`).length === 1,
            `the page says once that the pictures are not compared: "${note}" (its log: ${logs.join(' | ')})`);
      await p.close();
    }
    {
      const shots = path.join(args.out, 'desktop-plays-page');
      fs.rmSync(shots, {recursive: true, force: true});
      const pageSums = text.split('\n').filter((l) => l.startsWith('s ')).length;
      const [st, said, log] = desktopPlays(args.native, args.out, 'page.journal', shots);
      const taken = fs.existsSync(shots) ? fs.readdirSync(shots).filter((f) => f.endsWith('.png')).length : 0;
      const last = log.trimEnd().split('\n').pop() || '';
      check(st === 0 && last.split(' ')[1] === 'end' && taken === pageSums,
            `the desktop plays the page's journal to its end: exit ${st}, its log ends "${last}", ` +
            `${taken} shots for ${pageSums} checksums`);
      const want = pictureNote('page.journal', pageRaster, desktopRaster);
      check(said.length === 1 && said[0] === want, `the desktop says once that the pictures are not compared: ${said.join(' | ')}`);
    }
    // A desktop journal that ends where its program was told to stop (SIGTERM) plays to that end, its
    // last checksum compared while the game window is still there.
    {
      const stoppedText = fs.readFileSync(args.stopped, 'utf8');
      const tail = stoppedText.trimEnd().split('\n').slice(-3).map((l) => l.split(' ')[0]).join(' ');
      const [p, result, message] = await watch(browser, base, args.stopped, 60000, problems, ['NumpadAdd', 'NumpadAdd']);
      check(tail === 'x s end' && result && result.matched,
            `the page plays the desktop's journal stopped by SIGTERM (ending "${tail}") to its end: ${message}`);
      await p.close();
    }
    // A changed state checksum stops a playback across the rasterisers at its turn.
    {
      const [altered, turn] = alterState(text, Math.floor(text.split('\n').filter((l) => l.startsWith('s ')).length / 2));
      fs.writeFileSync(path.join(args.out, 'page-state.journal'), altered);
      const [st, said] = desktopPlays(args.native, args.out, 'page-state.journal');
      const last = said[said.length - 1] || '';
      check(st === 1 && last.startsWith(`page-state.journal: turn ${turn} (`) && last.includes('the game\'s state differs'),
            `the desktop stops the page's journal with a changed state checksum at turn ${turn}: exit ${st}, "${last}"`);
    }
    {
      const [altered, turn] = alterState(desktopText, Math.floor(desktopSums / 2));
      const file = path.join(args.out, 'desktop-state.journal');
      fs.writeFileSync(file, altered);
      const seen = [];
      const [p, result, message, , , , look] = await watch(browser, base, file, 60000, seen);
      check(look === 'failed', `a replay that stopped at a difference is shown as a failure ("${look}")`);
      check(result && !result.matched && result.text.startsWith(`desktop-state.journal: turn ${turn} (`) &&
            result.text.includes('the game\'s state differs'),
            `the page stops the desktop's journal with a changed state checksum at turn ${turn}: "${message}"`);
      problems.push(...seen.filter((e) => e !== `console error: quorvan: ${result && result.text}`));
      await p.close();
    }

    // Journals that do not play: the page shows the line the desktop prints.
    const bad = path.join(args.out, 'bad');
    fs.mkdirSync(bad, {recursive: true});
    const lines = text.trimEnd().split('\n');
    const cases = [
      ['broken.journal', 'quorvan-journal 2\nbuild x\n'],
      // Cut before its first checksum: both play up to the cut.
      ['cut.journal', lines.slice(0, lines.findIndex((l) => l.startsWith('s '))).join('\n') + '\n'],
      ['pack.journal', text.replace(/^pack .*$/m, 'pack 0000000000000000')],
    ];
    for (const [name, content] of cases) {
      fs.writeFileSync(path.join(bad, name), content);
      const [st, said] = desktopPlays(args.native, bad, name);
      // The desktop's last line; before it, only its note that the page's pictures are not compared.
      const want = said[said.length - 1];
      const before = said.slice(0, -1);
      const seen = [];
      const [p, result, message] = await watch(browser, base, path.join(bad, name), 60000, seen);
      check(st === 1 && want && result && !result.matched && result.text === want && message.includes(want) &&
            before.every((l) => l === pictureNote(name, header(text, 'text'), header(desktopText, 'text'))),
            `${name}: the page says "${message}" (the desktop: exit ${st}, "${said.join(' | ')}")`);
      // The program's own line on the console is the one expected error.
      problems.push(...seen.filter((e) => e !== `console error: quorvan: ${want}`));
      await p.close();
    }
    check(problems.length === 0, 'no page error' + (problems.length ? ': ' + problems.join('; ') : ''));
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(downloads, {recursive: true, force: true});
  }
}

run('replay test', main);
