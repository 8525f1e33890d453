// The site under the strict Content-Security-Policy that a careful host sends (POLICY): it
// needs no inline script or style and no data: URL, and nothing it does breaks the policy.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';

import { Program, until } from './program.mjs';
import { POLICY, launch, openProgramIn, serve, siteDir } from './site.mjs';

// What in the site's page and style the policy would refuse: an inline script, an inline
// style or handler, a data: URL; by file.
async function refused() {
  const found = [];
  const dir = siteDir();
  for (const name of await readdir(dir, { recursive: true })) {
    if (!/\.(html|css)$/.test(name)) continue;
    const text = await readFile(join(dir, name), 'utf8');
    const rules = name.endsWith('.css') ? [[/url\(\s*["']?data:[^,]{0,40}/gi, 'a data: URL']] : [
      [/<script(?![^>]*\ssrc=)[^>]*>/gi, 'an inline script'],
      [/<style[\s>]/gi, 'a style element'],
      [/\sstyle\s*=/gi, 'a style attribute'],
      [/\son[a-z]+\s*=/gi, 'an event handler attribute'],
      [/(?:src|href)\s*=\s*["']?data:/gi, 'a data: URL'],
    ];
    for (const [pattern, what] of rules) {
      for (const m of text.matchAll(pattern)) {
        const line = text.slice(0, m.index).split('\n').length;
        found.push(`${name}:${line}: ${what}: ${m[0].trim()}`);
      }
    }
  }
  return found;
}

test('the site\'s page and style hold nothing that the policy refuses', async () => {
  assert.deepEqual(await refused(), []);
});

test('a whole quiz under the policy breaks none of it', async (t) => {
  const site = await serve(siteDir(), { policy: POLICY });
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    await site.close();
  });
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  // Every refusal, as the page is told of it: what, where from, and which directive.
  await context.addInitScript(() => {
    window.vkRefused = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.vkRefused.push({ directive: e.effectiveDirective, blocked: e.blockedURI,
        source: e.sourceFile });
    }, true);
  });
  const page = await openProgramIn(context, site.url);
  const user = new Program(page);
  const { mouse } = page;

  // An answer, its verdict, and back.
  await user.click('Form1', 'RadioButton3');
  await user.click('Form1', 'Button1');
  await until(() => user.verdict(), 'the verdict');
  await user.click('Form1', 'Button3');
  await until(async () => (await user.verdict()) === null, 'the question again');
  // The prompt, «Да» chased about, «Нет».
  await user.openPrompt();
  for (let i = 0; i < 5; i++) {
    const point = await user.yesPoint();
    await mouse.move(point.x, point.y);
    await user.settle();
  }
  await user.click('Form2', 'SpeedButton2');
  await until(async () => !(await user.isOpen('Form2')), 'the prompt to close');
  // The windows put away into the taskbar's button, whose icon comes now, and brought back.
  const minimize = await user.centre(user.window('Form1').locator('.vk-minimize'));
  await mouse.click(minimize.x, minimize.y);
  const button = page.locator('#vk-taskbar-button');
  await until(() => button.evaluate((el) => el.querySelector('img').complete && !el.closest('[hidden]')),
    'the taskbar\'s button');
  await button.click();
  await until(() => user.isOpen('Form1'), 'the question window back');
  // The end, with the button that starts the program again.
  const close = await user.centre(user.closeBox('Form1'));
  await mouse.click(close.x, close.y);
  await page.waitForSelector('button.vk-start');

  const refusals = await page.evaluate(() => window.vkRefused);
  const reported = page.errors.filter((e) => !/violates the following Content Security Policy/.test(e));
  assert.deepEqual(reported, [], 'errors on the page');
  assert.deepEqual(refusals, []);
});
