// The site: what a first visit on a cold cache transfers (compressed, at most 600 kB) and how soon the
// first picture shows; the installable parts (manifest, icons); the page loading and playing with the
// network cut after one visit (the service worker's copy); and the one clear message, in the page's
// language, when the browser has no WebAssembly or a file of the game is missing.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {check, kGaugeFree, kGaugeLast, kStartClick, openPage, pagePoint, sleep, startServer, waitForPixel,
        waitIn} from './lib.mjs';

const kMaxTransfer = 600 * 1024;

async function transferTests(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1280, height: 720});
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  const bytes = new Map();
  const zipped = new Set();
  cdp.on('Network.responseReceived', (e) => {
    if ((e.response.headers['Content-Encoding'] || e.response.headers['content-encoding']) === 'gzip')
      zipped.add(new URL(e.response.url).pathname);
  });
  cdp.on('Network.loadingFinished', (e) => bytes.set(e.requestId, e.encodedDataLength));
  const started = Date.now();
  await page.goto(base, {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module && Module.quorvanWeb && Module.quorvanWeb.firstPicture !== null,
                             {timeout: 30000});
  const firstPicture = Date.now() - started;
  await sleep(1500); // the service worker's own copy is not counted: it comes after the game shows
  const total = [...bytes.values()].reduce((a, b) => a + b, 0);
  check(total <= kMaxTransfer, `a first visit transfers ${(total / 1024).toFixed(0)} kB (at most ${kMaxTransfer / 1024})`);
  check(['/quorvan.wasm', '/quorvan.data', '/quorvan.js', '/'].every((p) => zipped.has(p)),
        `the game's files come gzipped (${[...zipped].sort().join(', ')})`);
  const install = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const manifest = await (await fetch(link.href)).json();
    const icons = await Promise.all(manifest.icons.map(async (i) => {
      const r = await fetch(new URL(i.src, link.href));
      const b = await createImageBitmap(await r.blob());
      return `${i.sizes}:${b.width}x${b.height}`;
    }));
    const fav = document.querySelector('link[rel=icon]');
    const favOk = (await fetch(fav.href)).ok;
    return {name: manifest.name, theme: manifest.theme_color, icons, favOk,
            meta: document.querySelector('meta[name=theme-color]').content};
  });
  check(install.name === 'Quorvan' && install.theme === install.meta && install.favOk &&
        install.icons.every((i) => { const [s, got] = i.split(':'); return s === got; }) &&
        install.icons.some((i) => i.startsWith('512x512')),
        `installable: manifest "${install.name}", theme ${install.theme}, icons ${install.icons.join(' ')}, favicon`);
  console.log(`figure\ttransferred on a first visit (compressed)\t${total} bytes`);
  console.log(`figure\tfirst picture on a cold cache (from the request)\t${firstPicture} ms`);
  await context.close();

  // Loading on a slowed line (DevTools' 200 kB/s, 40 ms each way): the loading bar counts the bytes.
  const slow = await browser.createBrowserContext();
  const p = await slow.newPage();
  const net = await p.createCDPSession();
  await net.send('Network.enable');
  await net.send('Network.emulateNetworkConditions', {offline: false, latency: 40, downloadThroughput: 200 * 1024,
                                                      uploadThroughput: 200 * 1024});
  await p.goto(base, {waitUntil: 'domcontentloaded'});
  const [counted, said] = await waitIn(p, 30000, () => /\d+ kB of \d+ kB/.test(document.getElementById('qv-status').textContent) &&
                                                     document.getElementById('qv-status').textContent);
  await p.waitForFunction(() => window.Module && Module.quorvanWeb && Module.quorvanWeb.firstPicture !== null, {timeout: 60000});
  check(counted, `on a slow line the loading bar counts the bytes ("${said}")`);
  await slow.close();
}

// Accessible basics: the game canvas has a role and a label, a box's text is in a live region, and the
// page's own animation (the loading bar) stops where the player asks for reduced motion. And the idle
// title screen asks the browser for nothing.
async function accessTests(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, base + '?lang=en', []);
  const a = await page.evaluate(() => {
    const c = document.querySelector('.qv-main canvas');
    const live = document.getElementById('qv-live');
    return {role: c.getAttribute('role'), label: c.getAttribute('aria-label'), live: live.getAttribute('aria-live'),
            bar: getComputedStyle(document.querySelector('#qv-bar > div')).transitionDuration};
  });
  // Nothing changes on the title screen: no animation frame is asked for, the loop sleeps.
  await sleep(500);
  const idle = await page.evaluate(async () => {
    const q = Module.quorvanWeb;
    const f0 = q.frames, t0 = q.turns.length;
    await new Promise((r) => setTimeout(r, 2000));
    return {frames: q.frames - f0, turns: q.turns.length - t0};
  });
  check(idle.frames === 0 && idle.turns === 0,
        `the idle title screen costs nothing: ${idle.frames} animation frames, ${idle.turns} loop turns in 2 s`);
  await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
  const still = await page.evaluate(() => getComputedStyle(document.querySelector('#qv-bar > div')).transitionDuration);
  check(a.role === 'img' && /Quorvan/.test(a.label || '') && a.live === 'assertive',
        `the canvas is an image labelled "${a.label}", the boxes' live region is ${a.live}`);
  check(a.bar !== '0s' && still === '0s', `reduced motion stops the loading bar's animation (${a.bar}, then ${still})`);
  await context.close();
}

// After one visit the service worker has the game: with the network cut it loads and plays.
async function offlineTests(browser, base) {
  const context = await browser.createBrowserContext();
  const problems = [];
  const page = await openPage(context, base + '?lang=en', problems);
  const [ready] = await waitIn(page, 10000, async () => {
    const r = await navigator.serviceWorker.ready;
    return !!r.active && r.active.state === 'activated' && !!navigator.serviceWorker.controller;
  });
  check(ready, 'offline: the service worker is active after the first visit');
  await page.setOfflineMode(true);
  await page.reload({waitUntil: 'load'});
  const [shown] = await waitIn(page, 20000, () => !!(window.Module && Module.quorvanWeb &&
                                                    Module.quorvanWeb.firstPicture !== null));
  check(shown, 'offline: the page loads with the network cut');
  if (shown) {
    await page.mouse.click(...await pagePoint(page, 70, 220));
    await sleep(300);
    await page.keyboard.press('Enter');
    await sleep(200);
    await page.mouse.click(...await pagePoint(page, ...kStartClick));
    const [free] = await waitForPixel(page, ...kGaugeLast, kGaugeFree, 6000);
    check(free, 'offline: and plays');
  }
  await page.setOfflineMode(false);
  await context.close();
}

// The failures: each one message in the page's language, a button where trying again can help.
async function failureTests(browser, site, out) {
  const broken = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvan-site-'));
  fs.cpSync(site, broken, {recursive: true});
  for (const f of ['quorvan.data', 'quorvan.data.gz']) fs.rmSync(path.join(broken, f), {force: true});
  const [server, port] = await startServer(broken);
  const noWasm = () => { delete window.WebAssembly; };
  const cases = [
    {name: 'no WebAssembly', query: '?lang=en', before: noWasm, text: /has no WebAssembly/, retry: 'Reload'},
    {name: 'no WebAssembly, German', query: '?lang=de', before: noWasm, text: /fehlt WebAssembly/, retry: 'Neu laden'},
    {name: 'missing quorvan.data', query: '?lang=en', before: null, text: /could not be loaded \(quorvan\.data\)/,
     retry: 'Try again'},
    {name: 'missing quorvan.data, German', query: '?lang=de', before: null, text: /ließ sich nicht laden \(quorvan\.data\)/,
     retry: 'Noch einmal'},
  ];
  try {
    for (const c of cases) {
      const context = await browser.createBrowserContext();
      const page = await openPage(context, `http://127.0.0.1:${port}/${c.query}`, [], {before: c.before, noWait: true});
      const [said, got] = await waitIn(page, 10000, () => {
        const l = document.getElementById('qv-loading');
        const b = document.getElementById('qv-retry');
        return l.classList.contains('failed') && !l.hidden && !b.hidden &&
               [document.getElementById('qv-status').textContent, b.textContent];
      });
      check(said && c.text.test(got[0]) && got[1] === c.retry,
            `${c.name}: "${said ? got[0] : 'no message'}" with "${said ? got[1] : '-'}"`);
      if (c.name === 'missing quorvan.data') await page.screenshot({path: path.join(out, 'missing-data.png')});
      await context.close();
    }
  } finally {
    server.kill();
    fs.rmSync(broken, {recursive: true, force: true});
  }
}

export async function siteTests(browser, base, site, out) {
  await transferTests(browser, base);
  await accessTests(browser, base);
  await offlineTests(browser, base);
  await failureTests(browser, site, out);
}
