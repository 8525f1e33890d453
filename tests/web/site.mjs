// What the browser tests share: the site served from 127.0.0.1 by a server of the test's own,
// and Debian's chromium driven by playwright-core.
//
//   VK_SITE      the site's folder (the build's site/), set by CTest
//   VK_CHROMIUM  the browser (default /usr/bin/chromium)

import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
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
};

export function siteDir() {
  const dir = process.env.VK_SITE;
  if (!dir) throw new Error('VK_SITE is not set: it names the site folder (build-web/site)');
  return resolve(dir);
}

// Serves `root` on a free port of 127.0.0.1; `close()` stops it.
export async function serve(root = siteDir()) {
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      let file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) throw new Error('outside the site');
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  };
}

// Debian's chromium, headless; root has no sandbox to give it.
export async function launch(options = {}) {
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
  return chromium.launch({ executablePath, args, ...options });
}

// A page with the program started and its question window up; what the page logs as an
// error is kept in `page.errors`.
export async function openProgram(browser, url, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, ...contextOptions });
  return openProgramIn(context, url);
}

// The same in a new page of `context`.
export async function openProgramIn(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  await page.goto(url);
  await page.waitForSelector('dialog.vk-form[open]');
  return page;
}
