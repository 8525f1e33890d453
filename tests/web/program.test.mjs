// The program in the browser, as a user meets it.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { launch, openProgram, serve } from './site.mjs';

let site;
let browser;

before(async () => {
  site = await serve();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

test('the question window comes up titled, and the page is named after the program', async () => {
  const page = await openProgram(browser, site.url);
  assert.equal(await page.title(), 'Vokrinta');
  assert.equal(await page.locator('dialog.vk-form[open] .vk-caption').textContent(), 'Вокринта');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
