// The start: the page draws the question window before the program has come (from the
// build's record of what the program draws), and the program takes it over. Here the
// program's WebAssembly is held back by the server until the test lets it go, so that what the
// visitor sees and does in between can be looked at: the window looks the same, pixel for
// pixel, before and after, and what was done to it meanwhile is done once the program runs.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { decodePng, differingPixels } from './png.mjs';
import { Program, until, usingSite } from './program.mjs';
import { siteDir, watchedPage } from './site.mjs';
import { verdictOf } from './quiz.mjs';

const up = usingSite();

// A page whose program is held back: `user` works the window drawn ahead; `release()` lets
// the program come and waits until it runs.
async function heldBack(t, contextOptions = {}) {
  let release;
  const released = new Promise((done) => { release = done; });
  up.site.held = (path) => (path.endsWith('.wasm') ? released : null);
  t.after(() => { up.site.held = null; release(); });
  const context = await up.browser.newContext({ viewport: { width: 1024, height: 768 }, ...contextOptions });
  t.after(() => context.close());
  const page = await watchedPage(context);
  t.after(() => assert.deepEqual(page.errors, [], 'the page logged errors'));
  await page.goto(up.site.url);
  await page.waitForSelector('dialog.vk-form[data-name="Form1"][open]');
  assert.equal(await page.evaluate(() => VK.running), false, 'the program ran before its wasm came');
  const user = new Program(page);
  await user.settle();
  return {
    user,
    release: async () => {
      release();
      await page.waitForFunction(() => VK.running);
      await user.settle();
    },
  };
}

const shot = async (user) => decodePng(await user.page.screenshot());

const sameShots = (before, after, what) => {
  const { count, first } = differingPixels(before, after);
  assert.equal(count, 0, `${what}: ${count} pixels changed as the program took over, the first ` +
    `at ${JSON.stringify(first)}`);
};

for (const { name, options } of [
  { name: 'a desktop', options: {} },
  { name: 'a phone, where the window is moved to fit', options: {
    viewport: { width: 300, height: 600 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 } },
]) {
  test(`on ${name} the window drawn ahead looks as the program's own does, pixel for pixel`, async (t) => {
    const { user, release } = await heldBack(t, options);
    const ahead = await shot(user);
    await release();
    sameShots(ahead, await shot(user), name);
    // And it is the program's: it answers.
    await user.click('Form1', 'Button1');
    assert.deepEqual(await until(() => user.verdict(), 'the verdict'), verdictOf('RadioButton1'));
  });
}

test('what the visitor does before the program comes is done once it runs', async (t) => {
  const { user, release } = await heldBack(t);
  await user.click('Form1', 'RadioButton3');
  await user.click('Form1', 'Button1');
  await release();
  assert.deepEqual(await user.checked(), ['RadioButton3']);
  assert.deepEqual(await until(() => user.verdict(), 'the verdict'), verdictOf('RadioButton3'));
});

test('a window dragged or put away before the program comes stays so', async (t) => {
  const { user, release } = await heldBack(t);
  const bar = await user.rect(user.window('Form1').locator('.vk-titlebar'));
  const from = await user.rect(user.window('Form1'));
  await user.page.mouse.move(bar.left + 20, bar.top + 8);
  await user.page.mouse.down();
  await user.page.mouse.move(bar.left + 70, bar.top + 48, { steps: 4 });
  await user.page.mouse.up();
  await user.window('Form1').locator('.vk-minimize').click();
  await release();
  assert.equal(await user.isOpen('Form1'), false, 'the window came back by itself');
  await user.page.locator('#vk-taskbar-button').click();
  const to = await user.rect(user.window('Form1'));
  assert.deepEqual([to.left - from.left, to.top - from.top], [50, 40]);
  // The program knows where it is: the prompt, which opens where the program puts it, and
  // the window close as usual.
  await user.openPrompt();
  await user.click('Form2', 'SpeedButton2');
  await until(async () => !(await user.isOpen('Form2')), 'the prompt to close');
  await user.closeBox('Form1').click();
  await user.page.waitForFunction(() => document.documentElement.dataset.exitStatus === '0');
});

test('a record that is not this program\'s is dropped, and the program shows its own windows', async (t) => {
  // The page's start with a record whose first control is of another kind.
  const start = await readFile(join(siteDir(), 'start.js'), 'utf8');
  const other = start.replace(/\["create",1,1\]/, '["create",5,1]');
  assert.notEqual(other, start, 'the start has no record of a label on the question window');
  const context = await up.browser.newContext({ viewport: { width: 1024, height: 768 } });
  t.after(() => context.close());
  await context.route('**/start.js', (route) => route.fulfill({
    contentType: 'text/javascript; charset=utf-8', body: other }));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(up.site.url);
  await page.waitForFunction(() => typeof VK !== 'undefined' && VK.running);
  const user = new Program(page);
  const counts = await page.evaluate(() => ({
    windows: document.querySelectorAll('dialog.vk-form').length,
    speed: document.querySelectorAll('dialog[data-name="Form1"] .vk-speed').length,
    labels: document.querySelectorAll('dialog[data-name="Form1"] .vk-label').length,
  }));
  assert.deepEqual(counts, { windows: 2, speed: 0, labels: 4 });
  await user.click('Form1', 'Button1');
  assert.deepEqual(await until(() => user.verdict(), 'the verdict'), verdictOf('RadioButton1'));
  assert.deepEqual(errors, []);
});
