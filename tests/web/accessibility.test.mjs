// What assistive technology gets: the roles, names and states of the windows and controls,
// and a press with no pointer.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { noAxeViolations, until, usingProgram } from './program.mjs';
import { verdictOf } from './quiz.mjs';

const program = usingProgram();

const question = (checked) => `- dialog "Вокринта":
  - text: Вокринта
  - button "Свернуть"
  - button "Закрыть"
  - text: Вокринта Сколько нужно спектрумистов, чтобы вкрутить одну лампочку
${['1', '2', '4', '8', '16'].map((c) => `  - radio "${c}"${c === checked ? ' [checked]' : ''}`).join('\n')}
  - button "Ответить"
  - button "Узнать ответ"`;

const prompt = `- dialog "Ответ":
  - text: Ответ
  - button "Свернуть"
  - button "Закрыть"
  - text: Узнать правильный ответ?
  - button "Да"
  - button "Нет"`;

// The browser's own accessibility tree, as a screen reader gets it: the roles and names of
// what it exposes, the dialogs' modality, and the live regions that the nodes lie in.
async function exposed(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const property = (n, name) => n.properties?.find((p) => p.name === name)?.value.value;
  const live = (n) => n && (property(n, 'live') || live(byId.get(n.parentId)));
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: n.role?.value, name: n.name?.value, modal: property(n, 'modal'), live: live(n),
  }));
}

test('the question window is a dialog with the heading, the question, the choices and the buttons', async (t) => {
  const user = await program.open(t);
  assert.equal(await user.window('Form1').ariaSnapshot(), question('1'));
  // The arrows check another choice; it reads as checked, and the first no more.
  await user.page.keyboard.press('ArrowUp');
  assert.equal(await user.window('Form1').ariaSnapshot(), question('16'));
});

test('the verdict is read out with «Ну ладно» when the panel shows', async (t) => {
  const user = await program.open(t);
  await user.page.keyboard.press('ArrowUp');
  await user.click('Form1', 'Button1');
  await until(() => user.verdict(), 'the verdict');
  assert.equal(await user.window('Form1').ariaSnapshot(), `${question('16')}
  - text: ${verdictOf('RadioButton5').map((line) => line.trim()).join(' ')}
  - button "Ну ладно"`);
  // It is read out as it comes, a line at a time.
  const verdict = verdictOf('RadioButton5').join('\n');
  assert.deepEqual((await exposed(user.page)).filter((n) => n.name === verdict),
    [{ role: 'StaticText', name: verdict, modal: undefined, live: 'polite' }]);
});

test('the prompt is a modal dialog with its question, «Да» and «Нет», and the question window is hidden from it', async (t) => {
  const user = await program.open(t);
  await user.openPrompt();
  assert.equal(await user.window('Form2').ariaSnapshot(), prompt);
  const nodes = await exposed(user.page);
  assert.deepEqual(nodes.filter((n) => n.role === 'dialog').map(({ role, name, modal }) =>
    ({ role, name, modal })), [{ role: 'dialog', name: 'Ответ', modal: true }]);
  const names = nodes.map((n) => n.name);
  for (const hidden of ['Ответить', 'Узнать ответ', 'Сколько нужно спектрумистов,'])
    assert.ok(!names.includes(hidden), `${hidden} is exposed under the prompt`);
  assert.ok(names.includes('Узнать правильный ответ?'));
});

test('a press with no pointer (element.click()) works each control, and does nothing on «Да»', async (t) => {
  const user = await program.open(t);
  const press = (form, name, inner = '') =>
    user.window(form).locator(`.vk-control[data-name="${name}"] ${inner}`.trim())
      .evaluate((el) => el.click());

  await press('Form1', 'RadioButton4', 'input');
  assert.deepEqual(await user.checked(), ['RadioButton4']);
  await press('Form1', 'Button1');
  assert.deepEqual(await until(() => user.verdict(), 'the verdict'), verdictOf('RadioButton4'));
  await press('Form1', 'Button3');
  await until(async () => await user.verdict() === null, 'the verdict to go');

  await press('Form1', 'Button2');
  await until(() => user.isOpen('Form2'), 'the prompt to open');
  const place = await user.yesPlace();
  await press('Form2', 'SpeedButton1');
  await user.settle();
  assert.equal(await user.isOpen('Form2'), true, '«Да» closed the prompt');
  assert.deepEqual(await user.yesPlace(), place, '«Да» moved');
  await press('Form2', 'SpeedButton2');
  await until(async () => !await user.isOpen('Form2'), '«Нет» to close the prompt');

  // And the close boxes, which are no controls of the program's.
  await press('Form1', 'Button2');
  await until(() => user.isOpen('Form2'), 'the prompt to open');
  await user.closeBox('Form2').evaluate((el) => el.click());
  await until(async () => !await user.isOpen('Form2'), 'the close box to close the prompt');
  await user.closeBox('Form1').evaluate((el) => el.click());
  await until(() => user.page.evaluate(() => document.documentElement.dataset.exitStatus === '0'),
    'the program to end with status 0');
});

test('axe-core finds no violation in the question, the verdict and the prompt, in either colours', (t) =>
  noAxeViolations(t, program));
