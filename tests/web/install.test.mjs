// The site as a visitor keeps it: what the page says of itself, installing it, opening it
// again without the network, a new build taking the old one's place, and what the page
// fetches only when it needs it.
//
//   VK_CMAKE, VK_SITE_SCRIPT  cmake and src/vcl/web/Site.cmake, with which a test makes a new
//                             build of the site's files (set by CTest)

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { Program, until } from './program.mjs';
import { launch, launchWithProfile, openProgramIn, serve, siteDir } from './site.mjs';

// A PNG's width and height, from its header.
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

// The page, once the service worker has kept the site's files and answers for it.
async function kept(page) {
  await until(() => page.evaluate(async () => {
    const registration = await navigator.serviceWorker?.getRegistration();
    return !!registration?.active && !!navigator.serviceWorker.controller;
  }), 'the service worker to keep the site\'s files and take the page', 30000);
}

// The site served from `root`, a browser, and a page of it with the program up, all closed
// when the test `t` ends.
async function visit(t, root = siteDir()) {
  const site = await serve(root);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    await site.close();
  });
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  return { site, context, page: await openProgramIn(context, site.url) };
}

async function opensProgram(page, what) {
  await page.waitForSelector('dialog.vk-form[data-name="Form1"][open]', { timeout: 10000 })
    .catch(() => assert.fail(`the program did not open ${what}`));
}

test('the page says what it is, and Chromium finds the site installable', async (t) => {
  const site = await serve();
  const context = await launchWithProfile();
  t.after(async () => {
    await context.close();
    await site.close();
  });
  const page = await openProgramIn(context, site.url);
  assert.match(await page.locator('meta[name="description"]').getAttribute('content'),
    /^Шуточная викторина/);
  await kept(page);
  const cdp = await context.newCDPSession(page);
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  const { errors, data } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.deepEqual([manifest.name, manifest.lang, manifest.display, manifest.start_url],
    ['Vokrinta', 'ru', 'standalone', './']);
  // Each icon is there, a PNG of the size it says.
  const icons = [];
  for (const icon of manifest.icons) {
    const bytes = await readFile(join(siteDir(), icon.src));
    icons.push([icon.sizes, icon.type, pngSize(bytes).join('x')]);
  }
  assert.deepEqual(icons, [['192x192', 'image/png', '192x192'], ['512x512', 'image/png', '512x512']]);
  assert.deepEqual(page.errors, []);
});

test('a reload and a second visit open the program without the network', async (t) => {
  const { site, context, page } = await visit(t);
  await kept(page);
  site.offline = true;
  await page.reload();
  await opensProgram(page, 'on a reload without the network');
  // It works as it does online: an answer gets its verdict.
  const user = new Program(page);
  await user.click('Form1', 'Button1');
  await until(() => user.verdict(), 'the verdict');
  const again = await context.newPage();
  await again.goto(site.url);
  await opensProgram(again, 'on a second visit without the network');
  assert.deepEqual(page.errors, []);
});

test('a new build\'s files take the old ones\' place at the next visit, and offline too', async (t) => {
  // Build B: the site's files with one changed, its service worker written again by the build's
  // own script.
  const b = await mkdtemp(join(tmpdir(), 'vokrinta-site-b-'));
  await cp(siteDir(), b, { recursive: true });
  const index = join(b, 'index.html');
  await writeFile(index, (await readFile(index, 'utf8'))
    .replace('<head>', '<head>\n<meta name="vk-build" content="B">'));
  await promisify(execFile)(process.env.VK_CMAKE,
    [`-DVCL_SITE=${b}`, '-DVCL_NAME=vokrinta', '-P', process.env.VK_SITE_SCRIPT]);
  const cacheOf = async (dir) => {
    const worker = await readFile(join(dir, 'sw.js'), 'utf8');
    return `${worker.match(/PREFIX = '([^']+)'/)[1]}${worker.match(/CACHE = PREFIX \+ '([^']+)'/)[1]}`;
  };
  const [cacheA, cacheB] = [await cacheOf(siteDir()), await cacheOf(b)];
  assert.notEqual(cacheA, cacheB, 'the new build\'s cache has a name of its own');

  t.after(() => rm(b, { recursive: true, force: true }));
  const { site, page } = await visit(t);
  await kept(page);
  const build = () => page.evaluate(() =>
    document.querySelector('meta[name="vk-build"]')?.content ?? 'A');
  const cacheNames = () => page.evaluate(() => caches.keys());
  assert.deepEqual(await cacheNames(), [cacheA]);

  site.root = b;
  await page.reload();
  await opensProgram(page, 'from the new build');
  assert.equal(await build(), 'B');
  // The new worker keeps the new files and drops the old.
  await until(async () => JSON.stringify(await cacheNames()) === JSON.stringify([cacheB]),
    'the new build\'s files to be kept in place of the old', 30000);
  site.offline = true;
  await page.reload();
  await opensProgram(page, 'without the network after the new build');
  assert.equal(await build(), 'B');
  assert.deepEqual(page.errors, []);
});

test('the taskbar\'s icon is fetched when its button first shows, not before', async (t) => {
  const { page } = await visit(t);
  const user = new Program(page);
  const fetched = () => page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => e.initiatorType === 'img').map((e) => new URL(e.name).pathname));
  await user.settle();
  assert.deepEqual(await fetched(), []);
  const minimize = await user.centre(user.window('Form1').locator('.vk-minimize'));
  await page.mouse.click(minimize.x, minimize.y);
  const icon = page.locator('#vk-taskbar-button img');
  await until(() => icon.evaluate((img) => img.complete && img.naturalWidth > 0), 'the icon');
  assert.deepEqual(await fetched(), ['/vokrinta.png']);
  assert.deepEqual(page.errors, []);
});
