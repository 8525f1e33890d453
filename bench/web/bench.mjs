// The web build's benchmarks: the site against plain pages that do the least of the same,
// in headless Chromium, every figure measured in this one run, the site and its baseline
// taking turns round by round (A B A B ...), both served by one server of our own on
// 127.0.0.1. bench/run builds the site and runs this; it installs nothing itself.
//
//   node bench/web/bench.mjs SITE [VERDICTS]
//
//   size       every file of the site as it would go over the wire: HTML, JavaScript,
//              WebAssembly, CSS and text gzipped (-9), WOFF2 and PNG as they are; the wasm
//              and the JavaScript apart, the whole against its target
//   start-up   navigation start to the first contentful paint, which on the site's page is
//              the question window's (the page paints nothing before it), against
//              question.html, the same window in hand-written HTML and CSS with the same web
//              fonts (the round fails if the page's window came in after that paint); and,
//              with no target, the main thread's processor time until then, and the time to
//              the largest contentful paint, which is when the window's largest text is
//              painted in its web font on either page
//   Lighthouse Lighthouse's mobile performance score (its default, mobile preset: a slow phone
//              and network, simulated), with its first and largest contentful paints and
//              total blocking time, of the site and of question.html, each run in a Chromium
//              of its own (chrome-launcher with VK_CHROMIUM), the median of the runs
//   per move   main-thread time (Chromium's TaskDuration, through CDP Performance.getMetrics)
//              per pointer move onto «Да», each move made with CDP Input.dispatchMouseEvent
//              onto a point of «Да» read from the DOM after the last one, against
//              jumping.html, a plain button that jumps the same way on pointermove
//
// Each figure prints the two medians with their interquartile ranges, the ratio of the
// medians with the interquartile range of the rounds' own ratios, and whether the target is
// met; its verdict line also goes to VERDICTS when given. Exits non-zero only when a
// measurement could not be made.
//
//   VK_CHROMIUM                  the browser (default /usr/bin/chromium)
//   VK_BENCH_WEB_ROUNDS          rounds of start-up (default 11)
//   VK_BENCH_WEB_MOVE_ROUNDS     rounds of moves (default 5), of VK_BENCH_WEB_MOVES (5000)
//   VK_BENCH_WEB_LIGHTHOUSE_RUNS runs of Lighthouse a side (default 3)
//   VK_BENCH_WEB_FIGURES         which figures, of size,start,lighthouse,moves (default all)
//   VK_BENCH_WEB_BEFORE          another build's site (one before a change, say), measured
//                                in the same rounds as a third side: its figures against the
//                                baselines, and the site's against its
// Each timed figure's first round only warms the caches and is left out (a round of moves
// that warms them is of 500 moves).

import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { appendFileSync } from 'node:fs';
import { readdir, readFile, stat } from 'node:fs/promises';
import { cpus, loadavg } from 'node:os';
import { dirname, extname, join, normalize, relative, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const HERE = dirname(fileURLToPath(import.meta.url));
const REPO = resolve(HERE, '../..');

// The targets.
const TARGET_START = 1.05; // ratio site / question.html, of the first contentful paint
const TARGET_START_CPU = 1.5; // the same, of the main thread's time until then
const TARGET_LIGHTHOUSE = 95; // at least, Lighthouse's mobile performance score
const TARGET_MOVE = 1.5; // ratio site / jumping.html
const TARGET_SIZE_KB = 300; // kB (1000 bytes), the whole site, fonts included

const [siteArg, verdictsFile] = process.argv.slice(2);
if (!siteArg) {
  console.error('usage: node bench/web/bench.mjs SITE [VERDICTS]');
  process.exit(2);
}
const SITE = resolve(siteArg);
const ROUNDS = positive('VK_BENCH_WEB_ROUNDS', 11);
const MOVE_ROUNDS = positive('VK_BENCH_WEB_MOVE_ROUNDS', 5);
const MOVES = positive('VK_BENCH_WEB_MOVES', 5000);
const LIGHTHOUSE_RUNS = positive('VK_BENCH_WEB_LIGHTHOUSE_RUNS', 3);
const FIGURES = (process.env.VK_BENCH_WEB_FIGURES || 'size,start,lighthouse,moves').split(',');
const CHROMIUM = process.env.VK_CHROMIUM || '/usr/bin/chromium';
const BEFORE = process.env.VK_BENCH_WEB_BEFORE ? resolve(process.env.VK_BENCH_WEB_BEFORE) : null;

function positive(name, fallback) {
  const value = process.env[name] === undefined ? fallback : Number(process.env[name]);
  if (!Number.isInteger(value) || value < 1) {
    console.error(`bench: ${name} must be a whole number above 0`);
    process.exit(2);
  }
  return value;
}

// A measurement that could not be made: the run stops with it.
class Failure extends Error {}
function fail(message) {
  throw new Failure(message);
}

// ------------------------------------------------------------------ numbers --

// The quartiles of the numbers, linearly interpolated (as bench/run's).
function quartiles(values) {
  const v = [...values].sort((a, b) => a - b);
  const q = (p) => {
    const h = (v.length - 1) * p;
    const l = Math.floor(h);
    return l + 1 < v.length ? v[l] + (h - l) * (v[l + 1] - v[l]) : v[l];
  };
  return { median: q(0.5), q1: q(0.25), q3: q(0.75) };
}

function verdict(line) {
  if (verdictsFile) appendFileSync(verdictsFile, line + '\n');
}

// One figure's lines, in bench/run's form: values divided by `scale` for show. Its verdict
// is kept unless `keep` is false.
function report(name, unit, scale, target, la, a, lb, b, keep = true) {
  const qa = quartiles(a);
  const qb = quartiles(b);
  const r = quartiles(a.map((x, i) => x / b[i]));
  const ratio = (qa.median / qb.median).toFixed(2);
  const ok = target === null ? 'no target' : Number(ratio) <= target ? 'met' : 'MISSED';
  const line = (label, q) =>
    `  ${label.padEnd(16)} ${(q.median / scale).toFixed(3).padStart(9)} ${unit}  ` +
    `(IQR ${(q.q1 / scale).toFixed(3)}..${(q.q3 / scale).toFixed(3)})`;
  console.log(`${name} (${a.length} rounds)`);
  console.log(line(la, qa));
  console.log(line(lb, qb));
  console.log(`  ratio            ${(ratio + 'x').padStart(9)}    (rounds' IQR ` +
    `${r.q1.toFixed(2)}..${r.q3.toFixed(2)})  ${target === null ? '' : `target <= ${target}: `}${ok}`);
  if (keep) verdict(`${name}: ${ratio}x${target === null ? '' : `, target <= ${target}x: ${ok}`}`);
}

// ------------------------------------------------------------------- server --

const GZIPPED = new Set(['.html', '.js', '.mjs', '.wasm', '.css', '.txt', '.svg', '.json']);

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// The site at /, the baselines at /bench/ (so that theirs are the site's fonts, ../fonts.css),
// the site before at /before/, as they are, cacheable as a static server's files would be
// (each round's context starts with an empty cache), and gzipped (-9, as the size figure
// counts them) to a browser that takes it, as a static host's are: Lighthouse's simulated
// phone network times the bytes that came; each request's path goes into `served`.
const served = [];
const zipped = new Map(); // file -> its gzipped body, made once
const ROOTS = [['/bench/', HERE], ...(BEFORE ? [['/before/', BEFORE]] : []), ['/', SITE]];
const server = createServer(async (request, response) => {
  try {
    let path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const [prefix, root] = ROOTS.find(([p]) => path.startsWith(p));
    const file = normalize(join(root, path.slice(prefix.length)));
    if (!file.startsWith(root + sep)) throw new Error('outside');
    let body = await readFile(file);
    const headers = {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'max-age=3600',
    };
    if (GZIPPED.has(extname(file))) {
      headers.Vary = 'Accept-Encoding';
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        if (!zipped.has(file)) zipped.set(file, gzipSync(body, { level: 9 }));
        body = zipped.get(file);
        headers['Content-Encoding'] = 'gzip';
      }
    }
    response.writeHead(200, headers);
    response.end(body);
    served.push(path);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('not found\n');
  }
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const ORIGIN = `http://127.0.0.1:${server.address().port}`;

// The sides of the timed figures: the site, and the one before when there is one, each
// against the baseline.
const PROGRAMS = [{ name: 'site', url: `${ORIGIN}/` }];
if (BEFORE) PROGRAMS.push({ name: 'before', url: `${ORIGIN}/before/` });
const QUESTION = { name: 'question.html', url: `${ORIGIN}/bench/question.html` };
const JUMPING = { name: 'jumping.html', url: `${ORIGIN}/bench/jumping.html` };

// A timed figure's reports: each program against the baseline (the site's with its target
// and verdict), and the site against the one before.
function reports(name, unit, target, programs, baseline, values) {
  for (const p of programs)
    report(p.name === 'site' ? name : `${name} (before)`, unit, 1, target,
      p.name, values[p.name], baseline.name, values[baseline.name], p.name === 'site');
  if (programs.length > 1)
    report(`${name}: the site against the one before`, unit, 1, null,
      'site', values.site, 'before', values.before, false);
}

// --------------------------------------------------------------------- size --


async function filesUnder(dir) {
  const out = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) out.push(...(await filesUnder(path)));
    else out.push(path);
  }
  return out.sort();
}

// Each file's name, its size and what it weighs on the wire.
async function wireSizes(files, base) {
  const out = [];
  for (const file of files) {
    const body = await readFile(file);
    const gzip = GZIPPED.has(extname(file));
    out.push({
      name: relative(base, file),
      bytes: body.length,
      wire: gzip ? gzipSync(body, { level: 9 }).length : body.length,
      how: gzip ? 'gzip -9' : 'as is',
    });
  }
  return out;
}

const kB = (bytes) => (bytes / 1000).toFixed(1);

async function sizeFigure(site = SITE, before = false) {
  const sizes = await wireSizes(await filesUnder(site), site);
  const total = sizes.reduce((sum, f) => sum + f.wire, 0);
  console.log(`size${before ? ' (before)' : ''}: the site's files on the wire (kB of 1000 bytes)`);
  for (const f of before ? [] : sizes)
    console.log(`  ${f.name.padEnd(34)} ${kB(f.wire).padStart(7)} kB  (${f.how}; ${kB(f.bytes)} kB as built)`);
  const of = (name) => sizes.find((f) => f.name === name);
  const wasm = of('vokrinta.wasm');
  const js = of('vokrinta.js');
  if (!wasm || !js) fail(`no vokrinta.wasm or vokrinta.js in ${site}`);
  const fonts = sizes.filter((f) => f.name.endsWith('.woff2')).reduce((s, f) => s + f.wire, 0);
  // What the question.html baseline fetches: itself, fonts.css and the two fonts.
  const baseline = (await wireSizes([join(HERE, 'question.html')], HERE)).concat(
    sizes.filter((f) => f.name === 'fonts.css' || f.name.endsWith('.woff2')));
  const baselineTotal = baseline.reduce((s, f) => s + f.wire, 0);
  const ok = total <= TARGET_SIZE_KB * 1000 ? 'met' : 'MISSED';
  console.log(`  wasm ${kB(wasm.wire)} kB (${kB(wasm.bytes)} kB as built), JavaScript ${kB(js.wire)} kB ` +
    `(${kB(js.bytes)} kB), fonts ${kB(fonts)} kB, the rest ${kB(total - wasm.wire - js.wire - fonts)} kB`);
  console.log(`  total            ${kB(total).padStart(9)} kB  (${sizes.length} files; question.html with its ` +
    `fonts ${kB(baselineTotal)} kB)  target <= ${TARGET_SIZE_KB} kB: ${ok}`);
  if (!before) verdict(`size: ${kB(total)} kB (wasm ${kB(wasm.wire)}, JS ${kB(js.wire)}), target <= ${TARGET_SIZE_KB} kB: ${ok}`);
  return sizes;
}

// ------------------------------------------------------------------ browser --

// Root has no sandbox to give it. Frames are made as soon as there is something to draw,
// not at 60 a second: a pointer move is dispatched with the next frame, so at 60 a second
// every move would wait up to 17 ms, and a round of 5,000 took a minute and a half a side.
// The first paints, on every page alike, then wait for no vsync either.
async function launchBrowser() {
  const require = createRequire(join(REPO, 'tests/web/package.json'));
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch {
    fail('playwright-core is missing: bench/run installs it (npm ci in tests/web)');
  }
  try {
    await stat(CHROMIUM);
  } catch {
    fail(`${CHROMIUM} is missing: bench/run installs chromium`);
  }
  return chromium.launch({
    executablePath: CHROMIUM,
    args: [
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
      '--disable-frame-rate-limit',
      '--disable-gpu-vsync',
    ],
  });
}
let browser;
const VIEWPORT = { width: 1024, height: 768 };

// A fresh context for each round: nothing cached, its own renderer.
async function freshPage() {
  const context = await browser.newContext({ viewport: VIEWPORT });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  return page;
}

// Chromium's counts of the page's main-thread time, in seconds of its processor time.
const METRICS = ['TaskDuration', 'ScriptDuration', 'LayoutDuration', 'RecalcStyleDuration'];

async function metrics(cdp) {
  const all = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  return METRICS.map((name) => all[name]);
}

function checkErrors(page, what) {
  if (page.errors.length) fail(`${what}: the page logged errors: ${page.errors.join('; ')}`);
}

function banner() {
  console.log(`bench: web, ${cpus().length} x ${cpus()[0]?.model || 'unknown CPU'}, ${browser.version()} ` +
  `headless, Node ${process.version}, load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
}

// ----------------------------------------------------------------- start-up --

// In each page from its start: when the first element matching `selector` (the window)
// came into the document.
function watchWindow(selector) {
  const seen = () => {
    if (window.vkBenchWindowAt === undefined && document.querySelector(selector))
      window.vkBenchWindowAt = performance.now();
  };
  new MutationObserver(seen).observe(document, { childList: true, subtree: true });
  // When the WebAssembly was made an instance, that is when the program began to run.
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function (...args) {
    return instantiate.apply(this, args).then((made) => {
      if (window.vkBenchRunAt === undefined) window.vkBenchRunAt = performance.now();
      return made;
    });
  };
}

// Navigation start to the first contentful paint and to the largest, in ms; when the window
// came into the page; when the last of the web fonts had come in.
async function startRound(url, selector) {
  const page = await freshPage();
  await page.addInitScript(watchWindow, selector);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  served.length = 0;
  // Nothing polls the page while it starts (as waiting for a selector would): one script
  // waits for the first contentful paint, and another reads the rest.
  await page.goto(url, { waitUntil: 'load' });
  const fcp = await page.evaluate(() => new Promise((done) => {
    new PerformanceObserver((list, observer) => {
      const entry = list.getEntriesByName('first-contentful-paint')[0];
      if (entry) {
        observer.disconnect();
        done(entry.startTime);
      }
    }).observe({ type: 'paint', buffered: true });
  }));
  // The main thread's processor time until then, and a little after.
  const [cpu, script, layout, style] = (await metrics(cdp)).map((seconds) => seconds * 1000);
  const t = await page.evaluate(async ([selector, fcp]) => {
    await document.fonts.ready;
    // Two frames, so that a paint the fonts made is reported.
    for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    // The largest contentful paint is only told to an observer.
    const lcp = await new Promise((done) => {
      new PerformanceObserver((list, observer) => {
        observer.disconnect();
        done(list.getEntries());
      }).observe({ type: 'largest-contentful-paint', buffered: true });
    });
    const resources = performance.getEntriesByType('resource');
    const fonts = resources.filter((r) => r.name.endsWith('.woff2'));
    const wasm = resources.find((r) => r.name.endsWith('.wasm'));
    const shown = document.querySelector(selector);
    return {
      fcp,
      lcp: lcp.length ? lcp[lcp.length - 1].startTime : NaN,
      windowAt: window.vkBenchWindowAt,
      shown: !!shown && shown.getClientRects().length > 0,
      fontsAt: Math.max(...fonts.map((r) => r.responseEnd)),
      wasmAt: wasm ? wasm.responseEnd : NaN,
      runAt: window.vkBenchRunAt ?? NaN,
      fonts: fonts.length,
    };
  }, [selector, fcp]);
  Object.assign(t, { cpu, script, layout, style });
  t.served = [...served];
  checkErrors(page, url);
  await page.context().close();
  return t;
}

async function startFigure() {
  console.log(`bench: web start-up, ${ROUNDS} rounds`);
  const sides = [...PROGRAMS.map((p) => ({ ...p, selector: 'dialog.vk-form[open]' })),
    { ...QUESTION, selector: '.window' }];
  const runs = Object.fromEntries(sides.map((side) => [side.name, []]));
  for (let r = 0; r <= ROUNDS; r++) {
    for (const side of sides) {
      const s = await startRound(side.url, side.selector);
      if (r === 0) {
        if (side.name === 'site') console.log(`  a visit fetches ${s.served.length} files: ${s.served.join(' ')}`);
        continue;
      }
      if (!s.shown) fail(`${side.name}: no window shown`);
      // Every visit is a first one: nothing comes from a cache.
      if (!s.served.some((path) => path.endsWith('.woff2')))
        fail(`${side.name}: the fonts came from a cache`);
      if (s.fonts !== 2) fail(`${side.name} loaded ${s.fonts} web fonts, not 2`);
      if (!(s.windowAt <= s.fcp))
        fail(`${side.name}: its first contentful paint (${s.fcp} ms) came before its window (${s.windowAt} ms)`);
      runs[side.name].push(s);
    }
  }
  const pick = (key) => Object.fromEntries(Object.entries(runs).map(([name, list]) => [name, list.map((s) => s[key])]));
  reports('web start-up: navigation to the question window\'s first contentful paint', 'ms', TARGET_START,
    PROGRAMS, QUESTION, pick('fcp'));
  reports('web start-up CPU: main-thread time until then', 'ms', TARGET_START_CPU, PROGRAMS, QUESTION, pick('cpu'));
  reports('web start-up: navigation to the largest contentful paint', 'ms', null, PROGRAMS, QUESTION, pick('lcp'));
  const m = (name, key) => quartiles(runs[name].map((s) => s[key])).median.toFixed(1);
  const names = sides.map((side) => side.name);
  console.log(`  medians (${names.join(' / ')}): the window in the page at ` +
    `${names.map((n) => m(n, 'windowAt')).join(' / ')} ms, the web fonts in at ` +
    `${names.map((n) => m(n, 'fontsAt')).join(' / ')} ms`);
  // Where the site's start-up goes: the wasm's arrival, the program's start, and the main
  // thread's time until the first paint by kind (Chromium's counts; the rest is the
  // browser's own work: parsing, fonts, paint, compiling and running the wasm's calls out).
  for (const p of PROGRAMS) {
    console.log(`  ${p.name}: the wasm in at ${m(p.name, 'wasmAt')} ms, the program running at ` +
      `${m(p.name, 'runAt')} ms; main-thread ${m(p.name, 'cpu')} ms until the paint, of which ` +
      `script ${m(p.name, 'script')}, layout ${m(p.name, 'layout')}, style ${m(p.name, 'style')} ms`);
  }
  console.log(`  ${QUESTION.name}: main-thread ${m(QUESTION.name, 'cpu')} ms, of which script ` +
    `${m(QUESTION.name, 'script')}, layout ${m(QUESTION.name, 'layout')}, style ${m(QUESTION.name, 'style')} ms`);
}

// --------------------------------------------------------------- Lighthouse --

// Lighthouse's mobile performance score of each side, LIGHTHOUSE_RUNS runs a side taking
// turns, each in a browser of its own with an empty profile; the median score against the
// target, and the audits it comes from.
async function lighthouseFigure() {
  const require = createRequire(join(HERE, 'package.json'));
  let lighthouse, launcher;
  try {
    lighthouse = (await import(pathToFileURL(require.resolve('lighthouse')))).default;
    launcher = await import(pathToFileURL(require.resolve('chrome-launcher')));
  } catch {
    fail('lighthouse is missing: bench/run installs it (npm ci in bench/web)');
  }
  const sides = [...PROGRAMS, QUESTION];
  const runs = Object.fromEntries(sides.map((side) => [side.name, []]));
  console.log(`bench: web Lighthouse ${lighthouseVersion(require)}, mobile preset, ${LIGHTHOUSE_RUNS} runs a side`);
  for (let r = 0; r < LIGHTHOUSE_RUNS; r++) {
    for (const side of sides) {
      const chrome = await launcher.launch({
        chromePath: CHROMIUM,
        chromeFlags: ['--headless=new', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
        logLevel: 'silent',
      });
      try {
        const { lhr } = await lighthouse(side.url, {
          port: chrome.port, onlyCategories: ['performance'], output: 'json', logLevel: 'error',
        });
        if (lhr.runtimeError) fail(`Lighthouse on ${side.name}: ${lhr.runtimeError.message}`);
        const audit = (id) => lhr.audits[id].numericValue;
        runs[side.name].push({
          score: Math.round(lhr.categories.performance.score * 100),
          fcp: audit('first-contentful-paint'),
          lcp: audit('largest-contentful-paint'),
          tbt: audit('total-blocking-time'),
        });
      } finally {
        await chrome.kill();
      }
    }
  }
  const median = (list, key) => quartiles(list.map((x) => x[key])).median;
  for (const side of sides) {
    const list = runs[side.name];
    console.log(`  ${side.name.padEnd(16)} performance ${String(median(list, 'score')).padStart(3)}  ` +
      `(runs ${list.map((x) => x.score).join(', ')}; first contentful paint ` +
      `${(median(list, 'fcp') / 1000).toFixed(1)} s, largest ${(median(list, 'lcp') / 1000).toFixed(1)} s, ` +
      `total blocking time ${median(list, 'tbt').toFixed(0)} ms)`);
  }
  const score = median(runs.site, 'score');
  const ok = score >= TARGET_LIGHTHOUSE ? 'met' : 'MISSED';
  console.log(`  site's score     ${String(score).padStart(9)}    target >= ${TARGET_LIGHTHOUSE}: ${ok}`);
  verdict(`web Lighthouse mobile performance: ${score} (question.html ${median(runs[QUESTION.name], 'score')}), ` +
    `target >= ${TARGET_LIGHTHOUSE}: ${ok}`);
}

function lighthouseVersion(require) {
  try {
    return require('lighthouse/package.json').version;
  } catch {
    return '(version unknown)';
  }
}

// -------------------------------------------------------------------- moves --

// The prompt's «Да» and «Нет» on the site, the button on the baseline.
const SITE_YES = 'dialog.vk-form[open] button.vk-speed[data-name=SpeedButton1]';
const SITE_NO = 'dialog.vk-form[open] button.vk-speed[data-name=SpeedButton2]';
const BASE_YES = '#yes';

// A page with the button to move onto, and a CDP session on it that watches its metrics.
async function openMoves(side) {
  const page = await freshPage();
  await page.goto(side.url);
  if (side.program) {
    await page.waitForSelector('dialog.vk-form[open]');
    await page.click('dialog.vk-form[open] button[data-name=Button2]');
  }
  const yesSelector = side.program ? SITE_YES : BASE_YES;
  await page.waitForSelector(yesSelector, { state: 'visible' });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
  const node = async (selector) => (await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector })).nodeId;
  const yes = await node(yesSelector);
  const no = side.program ? await node(SITE_NO) : 0;
  return { page, cdp, yes, no };
}

async function box(cdp, nodeId) {
  const { model } = await cdp.send('DOM.getBoxModel', { nodeId });
  const q = model.border;
  return { left: q[0], top: q[1], right: q[4], bottom: q[5] };
}

// A point of `yes` that `no` does not cover, the middle of the largest part left; null when
// `no` covers it all.
function visiblePoint(yes, no) {
  const inside = (x, y, b) => x >= b.left && x < b.right && y >= b.top && y < b.bottom;
  const middle = (b) => ({ x: Math.floor((b.left + b.right) / 2), y: Math.floor((b.top + b.bottom) / 2) });
  const centre = middle(yes);
  if (!no || !inside(centre.x, centre.y, no)) return centre;
  const parts = [
    { ...yes, right: Math.min(yes.right, no.left) },
    { ...yes, left: Math.max(yes.left, no.right) },
    { ...yes, bottom: Math.min(yes.bottom, no.top) },
    { ...yes, top: Math.max(yes.top, no.bottom) },
  ].filter((p) => p.right - p.left >= 1 && p.bottom - p.top >= 1);
  if (!parts.length) return null;
  parts.sort((p, q) => (q.right - q.left) * (q.bottom - q.top) - (p.right - p.left) * (p.bottom - p.top));
  return middle(parts[0]);
}


// `moves` moves onto the button, each onto where it is after the last; the main thread's
// time over them, in seconds, for each of METRICS. When «Нет» covers all of «Да», no move
// can reach it: the page is opened again and the moves go on there.
async function moveRound(side, moves) {
  const total = METRICS.map(() => 0);
  let done = 0, missed = 0, reopened = 0;
  while (done < moves) {
    const s = await openMoves(side);
    const no = s.no ? await box(s.cdp, s.no) : null;
    let place = await box(s.cdp, s.yes);
    const before = await metrics(s.cdp);
    while (done < moves) {
      const point = visiblePoint(place, no);
      if (!point) break;
      await s.cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: point.x, y: point.y });
      const next = await box(s.cdp, s.yes);
      if (next.left === place.left && next.top === place.top) missed++;
      place = next;
      done++;
    }
    const after = await metrics(s.cdp);
    after.forEach((v, i) => (total[i] += v - before[i]));
    checkErrors(s.page, side.name);
    await s.page.context().close();
    if (done < moves) reopened++;
  }
  // Each move should make a jump; one in 14000 lands where it was.
  if (missed * 100 > moves) fail(`${side.name}: ${missed} of ${moves} moves made no jump`);
  return { total, missed, reopened };
}

async function moveFigure() {
  console.log(`bench: web main-thread time per move, ${MOVE_ROUNDS} rounds of ${MOVES} moves`);
  const sides = [...PROGRAMS.map((p) => ({ ...p, program: true })), { ...JUMPING, program: false }];
  const runs = Object.fromEntries(sides.map((side) => [side.name, []]));
  const reopened = Object.fromEntries(sides.map((side) => [side.name, 0]));
  for (let r = 0; r <= MOVE_ROUNDS; r++) {
    // The first round, left out, is a short one.
    const moves = r === 0 ? Math.min(MOVES, 500) : MOVES;
    for (const side of sides) {
      const result = await moveRound(side, moves);
      if (r === 0) continue;
      runs[side.name].push(result.total.map((seconds) => (seconds / moves) * 1e6));
      reopened[side.name] += result.reopened;
    }
  }
  const pick = (i) => Object.fromEntries(Object.entries(runs).map(([name, list]) => [name, list.map((m) => m[i])]));
  reports('web main-thread time per move onto «Да»', 'µs', TARGET_MOVE, PROGRAMS, JUMPING, pick(0));
  const parts = (list) => METRICS.slice(1).map((name, i) =>
    `${name.replace('Duration', '')} ${quartiles(list.map((m) => m[i + 1])).median.toFixed(1)}`).join(', ');
  console.log(`  of which (µs, medians): ${sides.map((side) => `${side.name} ${parts(runs[side.name])}`).join('; ')}`);
  for (const side of sides)
    if (reopened[side.name])
      console.log(`  ${side.name}: the prompt was opened again ${reopened[side.name]} ` +
        `time${reopened[side.name] === 1 ? '' : 's'}, when «Нет» covered all of «Да»`);
}

// ---------------------------------------------------------------------- run --

try {
  browser = await launchBrowser();
  banner();
  if (FIGURES.includes('size')) {
    await sizeFigure();
    if (BEFORE) await sizeFigure(BEFORE, true);
  }
  if (FIGURES.includes('start')) await startFigure();
  if (FIGURES.includes('lighthouse')) await lighthouseFigure();
  if (FIGURES.includes('moves')) await moveFigure();
  console.log(`bench: web done, load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
} catch (error) {
  if (!(error instanceof Failure)) throw error;
  console.error(`bench: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser?.close();
  server.close();
}
