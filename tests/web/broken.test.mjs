// The site with something wrong in it, as a host can get it wrong: the page says what is
// wrong in one line of its own language, puts the detail in the console, throws nothing at
// the page, and is never left blank.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, truncate, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch, serve, siteDir } from './site.mjs';

// The WebAssembly with a custom section more: a valid module, but not the bytes the site
// was built with.
async function otherBuild(file) {
  const name = Buffer.from('another build');
  const bytes = await readFile(file);
  await writeFile(file, Buffer.concat([bytes, Buffer.from([0, name.length + 1, name.length]), name]));
}

const cannot = 'Не удаётся запустить Vokrinta: ';
const cases = [
  {
    name: 'the WebAssembly is missing',
    change: (site) => rm(join(site, 'vokrinta.wasm')),
    line: `${cannot}сервер не отдал файл vokrinta.wasm (ошибка 404).`,
    detail: /vokrinta\.wasm answered 404/,
  },
  {
    name: 'the WebAssembly is cut short',
    change: async (site) => {
      const file = join(site, 'vokrinta.wasm');
      await truncate(file, Math.floor((await readFile(file)).length / 2));
    },
    line: `${cannot}файл vokrinta.wasm загружен не целиком.`,
    detail: /vokrinta\.wasm is cut short/,
  },
  {
    name: 'the WebAssembly is of another build',
    change: (site) => otherBuild(join(site, 'vokrinta.wasm')),
    line: `${cannot}файл vokrinta.wasm — не от этой версии страницы.`,
    detail: /vokrinta\.wasm is not the one this script was built with/,
  },
  {
    name: 'the WebAssembly is another program\'s',
    change: (site) => cp(join(process.env.VK_CONFORMANCE_SITE, 'conformance.wasm'),
      join(site, 'vokrinta.wasm')),
    line: `${cannot}файл vokrinta.wasm — не от этой версии страницы.`,
    detail: /vokrinta\.wasm is not the one this script was built with/,
  },
  {
    name: 'the WebAssembly is no WebAssembly',
    change: (site) => cp(join(site, 'index.html'), join(site, 'vokrinta.wasm')),
    line: `${cannot}файл vokrinta.wasm повреждён.`,
    detail: /vokrinta\.wasm is not a WebAssembly module/,
  },
  {
    name: 'the WebAssembly\'s connection is lost',
    offline: (path) => path === '/vokrinta.wasm',
    line: `${cannot}не удалось загрузить файл vokrinta.wasm.`,
    detail: /fetching .*vokrinta\.wasm failed/,
  },
  {
    name: 'the program\'s script is missing',
    change: (site) => rm(join(site, 'vokrinta.js')),
    line: `${cannot}не удалось загрузить файл vokrinta.js.`,
    detail: /the script .*vokrinta\.js did not load/,
  },
  {
    name: 'the port\'s script is missing',
    change: (site) => rm(join(site, 'vcl.js')),
    line: `${cannot}не удалось загрузить файл vcl.js.`,
    detail: /the script .*vcl\.js did not load/,
  },
  {
    name: 'the page is opened from a file',
    file: true,
    line: `${cannot}страница открыта как файл, а её нужно открыть с веб-сервера.`,
    detail: /pages opened from file:\/\/ cannot fetch vokrinta\.wasm/,
  },
];

// The site served with `options` (site.mjs) and a browser, both closed when the test `t` ends.
async function served(t, options) {
  const server = await serve(siteDir(), options);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  return { server, browser };
}

// What the browser itself logs of a file that did not come, beside the page's own detail.
const browsers = /^Failed to load resource|^Access to .* has been blocked by CORS policy/;

test('a site broken in any of these ways says what is wrong in one line, and throws nothing', async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  for (const c of cases) {
    await t.test(c.name, async () => {
      const site = await mkdtemp(join(tmpdir(), 'vokrinta-site-'));
      const server = c.file ? null : Object.assign(await serve(site), { offline: c.offline });
      const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
      try {
        await cp(siteDir(), site, { recursive: true });
        await c.change?.(site);
        const page = await context.newPage();
        const errors = [];
        const thrown = [];
        page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
        page.on('pageerror', (e) => thrown.push(e.message));
        await page.goto(c.file ? pathToFileURL(join(site, 'index.html')).href : server.url);
        const line = page.locator('.vk-error');
        await line.waitFor();
        const shown = await page.evaluate(() => [...document.querySelectorAll('.vk-error')].map((el) => {
          const r = el.getBoundingClientRect();
          return { text: el.textContent, role: el.getAttribute('role'),
            inside: r.width > 0 && r.left >= 0 && r.right <= innerWidth && r.bottom <= innerHeight };
        }));
        assert.deepEqual(shown, [{ text: c.line, role: 'alert', inside: true }]);
        // Nor is a window left that looks as if it worked.
        assert.equal(await page.locator('dialog.vk-form').count(), 0, 'a window is left');
        assert.deepEqual(thrown, [], 'errors thrown at the page');
        assert.ok(errors.some((e) => c.detail.test(e)), `the detail in the console: ${errors.join(' | ')}`);
        assert.deepEqual(errors.filter((e) => !c.detail.test(e) && !browsers.test(e)), [],
          'other errors in the console');
      } finally {
        await context.close();
        await server?.close();
        await rm(site, { recursive: true, force: true });
      }
    });
  }
});

test('served as another type than WebAssembly, the program starts all the same, with a warning', async (t) => {
  const { server, browser } = await served(t, { types: { '.wasm': 'application/octet-stream' } });
  const page = await browser.newPage();
  const errors = [];
  const warnings = [];
  page.on('console', (m) => (m.type() === 'error' ? errors : warnings).push(m.text()));
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url);
  await page.waitForFunction(() => typeof VK !== 'undefined' && VK.running);
  assert.deepEqual(errors, []);
  assert.equal(await page.locator('.vk-error').count(), 0);
  assert.ok(warnings.some((w) => /vokrinta\.wasm came as "application\/octet-stream"/.test(w)),
    `the warning: ${warnings.join(' | ')}`);
});

test('without JavaScript the page says, in its language, that the program needs it', async (t) => {
  const { server, browser } = await served(t);
  const context = await browser.newContext({ javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(server.url);
  assert.equal((await page.locator('body').innerText()).trim(),
    'Vokrinta не может запуститься без JavaScript: включите его в браузере.');
});
