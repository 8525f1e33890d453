// The program in the browser, as a user meets it: its windows, where they and their controls
// lie, and its end.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { load } from './forms.mjs';
import { until, usingProgram } from './program.mjs';

const program = usingProgram();
const forms = { Form1: load('TFORM1'), Form2: load('TFORM2') };

// Shows every control: the verdict's panel over the question, the prompt over both.
async function showEverything(user) {
  await user.click('Form1', 'Button1');
  await until(() => user.verdict(), 'the verdict');
  // «Узнать ответ» lies under the panel, and the keyboard still reaches it.
  await user.page.keyboard.press('Tab');
  assert.equal(await user.focused(), 'Form1.Button2');
  await user.page.keyboard.press('Enter');
  await until(() => user.isOpen('Form2'), 'the prompt to open');
}

test('the question window comes up titled, and the page is named after the program', async (t) => {
  const user = await program.open(t);
  assert.equal(await user.page.title(), 'Vokrinta');
  assert.equal(await user.window('Form1').locator('.vk-caption').textContent(), 'Вокринта');
  await user.openPrompt();
  assert.equal(await user.window('Form2').locator('.vk-caption').textContent(), 'Ответ');
});

test('the windows and their controls lie where their forms lay them out', async (t) => {
  const user = await program.open(t);
  await showEverything(user);
  const expected = {};
  const actual = {};
  for (const [name, form] of Object.entries(forms)) {
    const frame = await user.rect(user.window(name));
    const client = await user.rect(user.window(name).locator(':scope > .vk-client'));
    expected[name] = { ...form.place, ...form.client };
    actual[name] = { left: frame.left, top: frame.top, width: client.width, height: client.height };
    // A control's box is in its parent's client area: the form's, or the panel's.
    for (const c of form.walk()) {
      const key = `${name}.${c.name}`;
      const box = await user.box(name, c.name);
      // A label takes the size of its text in the page's fonts; its place is the layout's.
      if (c.kind === 'TLabel') {
        expected[key] = { left: c.box.left, top: c.box.top };
        actual[key] = { left: box.left, top: box.top };
      } else {
        expected[key] = c.box;
        actual[key] = box;
      }
    }
  }
  assert.deepEqual(actual, expected);
});

test('each label is as large as its text, with a row for each line', async (t) => {
  const user = await program.open(t);
  await showEverything(user);
  const labels = await user.page.evaluate(() =>
    [...document.querySelectorAll('dialog[open] .vk-label')].map((el) => {
      const box = el.getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(el);
      const rows = [...range.getClientRects()];
      const outside = rows.filter((r) => r.left < box.left - 0.5 || r.top < box.top - 0.5 ||
        r.right > box.right + 0.5 || r.bottom > box.bottom + 0.5);
      return {
        label: `${el.closest('dialog').dataset.name}.${el.dataset.name}`,
        lines: el.textContent.split('\n').length,
        rows: new Set(rows.map((r) => Math.round(r.top))).size,
        outside: outside.length,
        // Not much wider or higher than the text either: no room kept for the layout's text.
        slack: [box.right - Math.max(...rows.map((r) => r.right)),
          box.bottom - Math.max(...rows.map((r) => r.bottom))].map((v) => v > 2),
      };
    }));
  for (const { label, lines, rows, outside, slack } of labels) {
    assert.equal(rows, lines, `${label}'s rows`);
    assert.equal(outside, 0, `${label}'s text runs out of it`);
    assert.deepEqual(slack, [false, false], `${label} is wider or higher than its text`);
  }
});

test('closing the question window ends the program with status 0, and the page can start it again', async (t) => {
  const user = await program.open(t);
  const { page } = user;
  await page.evaluate(() => {
    window.vkEnded = new Promise((done) =>
      window.addEventListener('vokrinta-exit', (e) => done(e.detail), { once: true }));
  });
  const { x, y } = await user.centre(user.closeBox('Form1'));
  await page.mouse.click(x, y);
  assert.equal(await page.evaluate(() => window.vkEnded), 0, 'the end\'s event');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.exitStatus), '0');
  assert.equal(await page.locator('dialog[open]').count(), 0, 'a window is still open');

  const again = page.locator('button.vk-start');
  assert.equal(await again.getAttribute('title'), 'Запустить снова');
  const start = await user.centre(again);
  await page.mouse.click(start.x, start.y);
  await page.waitForSelector('dialog.vk-form[data-name="Form1"][open]');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.exitStatus), undefined);
  assert.deepEqual(await user.checked(), ['RadioButton1']);
});
