// What the browser tests share: the site served from 127.0.0.1 by a server of the test's own,
// and Debian's chromium driven by playwright-core.
//
//   VK_SITE      the site's folder (the build's site/), set by CTest
//   VK_CHROMIUM  the browser (default /usr/bin/chromium)

import { createServer } from 'node:http';
import { mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

// What a careful host sends: the page's own files and nothing else, no inline script or
// style, no data: URL; WebAssembly may be compiled.
export const POLICY = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "style-src 'self'",
  "img-src 'self'",
  "font-src 'self'",
  "connect-src 'self'",
  "manifest-src 'self'",
  "worker-src 'self'",
  "object-src 'none'",
  "base-uri 'none'",
].join('; ');

export function siteDir() {
  const dir = process.env.VK_SITE;
  if (!dir) throw new Error('VK_SITE is not set: it names the site folder (build-web/site)');
  return resolve(dir);
}

// Serves `root` on a free port of 127.0.0.1, with the Content-Security-Policy `policy` (null
// for none; by default POLICY) and `types` over the usual Content-Types by
// extension. The answer's `root` may be set to serve another folder from then on, `offline`
// to drop every connection unanswered, as a lost network does (or, a function of the path,
// those it is true for), and `held` to a function of the path that gives a promise to answer
// it only once that is settled, as a slow network does; `close()` stops it.
export async function serve(root = siteDir(), { policy, types = {} } = {}) {
  const site = { root: resolve(root), offline: false, held: null };
  const server = createServer(async (request, response) => {
    const { offline, held } = site;
    const asked = new URL(request.url, 'http://localhost').pathname;
    if (offline === true || (offline && offline(asked))) {
      request.socket.destroy();
      return;
    }
    await held?.(asked);
    const base = site.root;
    const headers = {};
    const sent = policy === undefined ? POLICY : policy;
    if (sent) headers['Content-Security-Policy'] = sent;
    try {
      const path = decodeURIComponent(asked);
      let file = normalize(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) throw new Error('outside the site');
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const body = await readFile(file);
      const type = extname(file);
      response.writeHead(200, {
        ...headers,
        'Content-Type': types[type] ?? TYPES[type] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { ...headers, 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return Object.assign(site, {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  });
}

// Debian's chromium, headless; root has no sandbox to give it.
export async function launch(options = {}) {
  const { chromium, executablePath, args } = await browserParts();
  return chromium.launch({ executablePath, args, ...options });
}

// The same with a profile of its own on disk, removed by the answer's `close()`: a context
// that is not off the record, as the browser must be to install a site.
export async function launchWithProfile(options = {}) {
  const { chromium, executablePath, args } = await browserParts();
  const profile = await mkdtemp(join(tmpdir(), 'vokrinta-profile-'));
  const context = await chromium.launchPersistentContext(profile,
    { executablePath, args, ...options });
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    await rm(profile, { recursive: true, force: true });
  };
  return context;
}

async function browserParts() {
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch {
    throw new Error('playwright-core is missing: scripts/test installs it (npm ci in tests/web)');
  }
  const executablePath = process.env.VK_CHROMIUM || '/usr/bin/chromium';
  try {
    await stat(executablePath);
  } catch {
    throw new Error(`${executablePath} is missing: scripts/test installs chromium`);
  }
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return { chromium, executablePath, args };
}

// A page with the program started and its question window up; what the page logs as an
// error is kept in `page.errors`.
export async function openProgram(browser, url, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, ...contextOptions });
  return openProgramIn(context, url);
}

// A new page of `context` that keeps what it logs as an error in `page.errors`.
export async function watchedPage(context) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  return page;
}

// The same as openProgram in a new page of `context`.
export async function openProgramIn(context, url) {
  const page = await watchedPage(context);
  await page.goto(url);
  await page.waitForSelector('dialog.vk-form[open]');
  // The window is drawn before the program has come, which then takes it over.
  await page.waitForFunction(() => typeof VK !== 'undefined' && VK.running);
  return page;
}
