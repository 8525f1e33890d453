// The program on a phone's narrow screen, worked by taps.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { load } from './forms.mjs';
import { until, usingProgram } from './program.mjs';

const SCREEN = { width: 390, height: 844 };
const program = usingProgram({
  viewport: SCREEN, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
});
const forms = { Form1: load('TFORM1'), Form2: load('TFORM2') };

async function tap(user, form, name) {
  const { x, y } = await user.point(form, name);
  await user.page.touchscreen.tap(x, y);
}

// The window's frame on the page, and where it should be: at its laid-out place, moved just
// enough to lie whole on the screen.
async function placement(user, name) {
  const frame = await user.rect(user.window(name));
  const { left, top } = forms[name].place;
  const fit = (start, length, area) => Math.max(0, Math.min(start, area - length));
  return {
    actual: { left: frame.left, top: frame.top, width: frame.width, height: frame.height },
    expected: {
      left: fit(left, frame.width, SCREEN.width), top: fit(top, frame.height, SCREEN.height),
      width: frame.width, height: frame.height,
    },
  };
}

test('both windows lie whole on the screen, moved from their laid-out places just enough', async (t) => {
  const user = await program.open(t);
  const { page } = user;
  assert.deepEqual(await page.evaluate(() =>
    ({ width: document.documentElement.clientWidth, height: document.documentElement.clientHeight })),
  SCREEN, 'the page is as wide as the screen, unzoomed');

  const question = await placement(user, 'Form1');
  assert.deepEqual(question.actual, question.expected, 'the question window');
  assert.ok(question.actual.left < forms.Form1.place.left, 'the question window had to move');
  await tap(user, 'Form1', 'Button2');
  await until(() => user.isOpen('Form2'), 'the prompt to open');
  const prompt = await placement(user, 'Form2');
  assert.deepEqual(prompt.actual, prompt.expected, 'the prompt');
  assert.deepEqual(await placement(user, 'Form1'), question, 'the question window moved again');
  // Nothing scrolled to show them.
  assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
});

test('taps work the quiz: a choice, its verdict, the prompt and the end', async (t) => {
  const user = await program.open(t);
  await tap(user, 'Form1', 'RadioButton4');
  await until(async () => (await user.checked())[0] === 'RadioButton4', '«8» to be checked');
  await tap(user, 'Form1', 'Button1');
  const verdict = await until(() => user.verdict(), 'the verdict');
  assert.equal(verdict[1], 'Восемь спектрумистов не ');
  await tap(user, 'Form1', 'Button3');
  await until(async () => await user.verdict() === null, 'the verdict to go');

  await tap(user, 'Form1', 'Button2');
  await until(() => user.isOpen('Form2'), 'the prompt to open');
  await tap(user, 'Form2', 'SpeedButton2');
  await until(async () => !await user.isOpen('Form2'), 'the prompt to close');

  const { x, y } = await user.centre(user.closeBox('Form1'));
  await user.page.touchscreen.tap(x, y);
  await until(() => user.page.evaluate(() => document.documentElement.dataset.exitStatus === '0'),
    'the program to end with status 0');
});
