// The question window: the choices, the verdicts, and the keyboard.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { load } from './forms.mjs';
import { until, usingProgram } from './program.mjs';
import { choices, verdictOf } from './quiz.mjs';

const program = usingProgram();
const form1 = load('TFORM1');

test('the choices are captioned 1 to 16, top to bottom, with the first checked', async (t) => {
  const user = await program.open(t);
  const shown = await user.window('Form1').locator('label.vk-radio').evaluateAll((labels) =>
    labels.map((l) => ({ radio: l.dataset.name, caption: l.textContent, top: l.getBoundingClientRect().top }))
      .sort((a, b) => a.top - b.top).map(({ radio, caption }) => ({ radio, caption })));
  assert.deepEqual(shown, choices.map(({ radio, caption }) => ({ radio, caption })));
  assert.deepEqual(await user.checked(), ['RadioButton1']);
});

test('«Ответить» shows each choice\'s verdict, and «Ну ладно» goes back with the choice kept', async (t) => {
  const user = await program.open(t);
  // Right after the start, with nothing touched, and then each choice, out of order, so that
  // each verdict replaces a different one.
  for (const radio of ['RadioButton1', 'RadioButton3', 'RadioButton2', 'RadioButton5',
    'RadioButton4', 'RadioButton4', 'RadioButton1']) {
    await user.click('Form1', radio);
    assert.deepEqual(await user.checked(), [radio]);
    await user.click('Form1', 'Button1');
    assert.deepEqual(await until(() => user.verdict(), 'the verdict'), verdictOf(radio), radio);

    await user.click('Form1', 'Button3');
    await until(async () => await user.verdict() === null, 'the verdict to go');
    assert.deepEqual(await user.checked(), [radio], `«Ну ладно» after ${radio}`);
    // The focus, gone with «Ну ладно», goes on to the window's first tab stop.
    assert.equal(await user.focused(), `Form1.${radio}`);
    // The question is shown again, where the panel was.
    const { x, y } = await user.point('Form1', radio);
    assert.equal(await user.page.evaluate(([x, y]) =>
      document.elementFromPoint(x, y).closest('[data-name]').dataset.name, [x, y]), radio);
  }
});

test('every verdict lies whole inside its panel, its widest line too', async (t) => {
  const user = await program.open(t);
  for (const { radio } of choices) {
    await user.click('Form1', radio);
    await user.click('Form1', 'Button1');
    await until(() => user.verdict(), 'the verdict');
    // The label is as wide as its widest line, as the page measures it in its font.
    const [label, panel] = await Promise.all([user.control('Form1', 'Label4'),
      user.control('Form1', 'Panel1')].map((l) => user.rect(l)));
    assert.ok(label.left + label.width <= panel.left + panel.width,
      `${radio}'s verdict is ${label.width} px wide in a panel of ${panel.width}`);
    await user.click('Form1', 'Button3');
    await until(async () => await user.verdict() === null, 'the verdict to go');
  }
});

test('a click anywhere in a choice\'s rectangle checks it, right of its caption too', async (t) => {
  const user = await program.open(t);
  for (const radio of form1.ofKind('TRadioButton').reverse()) {
    const { width, height } = radio.box;
    const caption = await user.control('Form1', radio.name).evaluate((el) => {
      const r = el.getBoundingClientRect();
      return el.querySelector('span').getBoundingClientRect().right - r.left;
    });
    assert.ok(caption < width - 2, `${radio.name}'s caption reaches the end of its rectangle`);
    // Just past the rectangle is the window's face.
    await user.click('Form1', radio.name, width, height / 2);
    assert.notDeepEqual(await user.checked(), [radio.name], `a click right of ${radio.name}`);
    await user.click('Form1', radio.name, width - 2, height / 2);
    assert.deepEqual(await user.checked(), [radio.name]);
    await user.click('Form1', 'Button1');
    assert.deepEqual(await until(() => user.verdict(), 'the verdict'), verdictOf(radio.name));
    await user.click('Form1', 'Button3');
  }
});

test('the keyboard: Tab goes round the window\'s tab stops, the arrows round the choices', async (t) => {
  const user = await program.open(t);
  const { keyboard } = user.page;
  // Each step: a key, then where the focus is and which choice is checked.
  const steps = [
    [null, 'RadioButton1', 'RadioButton1'],
    ['Tab', 'Button1', 'RadioButton1'],
    ['Tab', 'Button2', 'RadioButton1'],
    ['Tab', 'RadioButton1', 'RadioButton1'],
    ['Shift+Tab', 'Button2', 'RadioButton1'],
    ['Shift+Tab', 'Button1', 'RadioButton1'],
    ['Shift+Tab', 'RadioButton1', 'RadioButton1'],
    ['ArrowDown', 'RadioButton2', 'RadioButton2'],
    ['ArrowRight', 'RadioButton3', 'RadioButton3'],
    ['ArrowDown', 'RadioButton4', 'RadioButton4'],
    ['ArrowDown', 'RadioButton5', 'RadioButton5'],
    ['ArrowDown', 'RadioButton1', 'RadioButton1'],
    ['ArrowUp', 'RadioButton5', 'RadioButton5'],
    ['ArrowLeft', 'RadioButton4', 'RadioButton4'],
    ['ArrowUp', 'RadioButton3', 'RadioButton3'],
    // Only the checked choice is a tab stop.
    ['Tab', 'Button1', 'RadioButton3'],
    ['Tab', 'Button2', 'RadioButton3'],
    ['Tab', 'RadioButton3', 'RadioButton3'],
    ['Shift+Tab', 'Button2', 'RadioButton3'],
    ['Shift+Tab', 'Button1', 'RadioButton3'],
  ];
  for (const [i, [key, focused, checked]] of steps.entries()) {
    if (key) await keyboard.press(key);
    const step = `step ${i}: ${key}`;
    assert.equal(await user.focused(), `Form1.${focused}`, step);
    assert.deepEqual(await user.checked(), [checked], step);
  }

  // Enter presses «Ответить», with the verdict for the choice the arrows checked.
  await keyboard.press('Enter');
  assert.deepEqual(await until(() => user.verdict(), 'the verdict'), verdictOf('RadioButton3'));
  assert.equal(await user.focused(), 'Form1.Button1', 'the focus stays under the panel');
  // Under the panel, the window's tab stops are as they were, with «Ну ладно» after them.
  for (const focused of ['Button2', 'Button3', 'RadioButton3', 'Button1', 'Button2', 'Button3']) {
    await keyboard.press('Tab');
    assert.equal(await user.focused(), `Form1.${focused}`);
  }
  await keyboard.press('Space');
  await until(async () => await user.verdict() === null, 'the verdict to go');
  assert.deepEqual(await user.checked(), ['RadioButton3']);
  assert.equal(await user.focused(), 'Form1.RadioButton3');
  await keyboard.press('Tab');
  assert.equal(await user.focused(), 'Form1.Button1');
});
