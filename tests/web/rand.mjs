// The page's srand and rand draw the desktop's sequence, so that a game recorded in the page replays the
// same on the desktop: the page's exported srand and rand against this machine's C library (called
// through Debian's python3 and its ctypes), seed by seed, with reseeding in the middle of a sequence.
import {execFileSync} from 'node:child_process';

import {check, openPage} from './lib.mjs';

// Each case: the seeds in turn, and how many draws follow each.
const kCases = [
  [[1], 2000],
  [[0], 2000],
  [[42, 42], 700],
  [[2147483648, 12345], 1500],
  [[4294967295, 789, 790], 800],
];

// This machine's draws for the cases, each case's draws one list.
function desktopDraws() {
  const program = [
    'import ctypes, json, sys',
    'c = ctypes.CDLL("libc.so.6")',
    'out = []',
    'for seeds, n in json.loads(sys.argv[1]):',
    '    draws = []',
    '    for s in seeds:',
    '        c.srand(ctypes.c_uint(s))',
    '        draws += [c.rand() for _ in range(n)]',
    '    out.append(draws)',
    'print(json.dumps(out))',
  ].join('\n');
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', program, JSON.stringify(kCases)], {encoding: 'utf8'}));
}

export async function randTests(browser, base) {
  const want = desktopDraws();
  const problems = [];
  const page = await openPage(browser, base + '?lang=en', problems);
  const got = await page.evaluate((cases) => {
    if (typeof Module._srand !== 'function' || typeof Module._rand !== 'function') return null;
    return cases.map(([seeds, n]) => {
      const draws = [];
      for (const s of seeds) {
        Module._srand(s);
        for (let i = 0; i < n; ++i) draws.push(Module._rand());
      }
      return draws;
    });
  }, kCases);
  check(got !== null, 'the page exports its own srand and rand');
  if (got !== null) {
    kCases.forEach(([seeds, n], k) => {
      const at = want[k].findIndex((w, i) => got[k][i] !== w);
      check(at < 0 && got[k].length === want[k].length,
            `seeds ${seeds.join(', ')}, ${n} draws each: the page draws as the desktop` +
            (at < 0 ? '' : `; draw ${at}: expected ${want[k][at]}, got ${got[k][at]}`));
    });
  }
  check(problems.length === 0, 'the page drawing random numbers has no console error' +
        (problems.length ? ': ' + problems.join('; ') : ''));
  await page.close();
}
