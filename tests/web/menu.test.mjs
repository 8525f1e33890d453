// Every window by keyboard: its window menu («Восстановить», «Свернуть», «Закрыть»), opened
// from the keys and from the title bar, closes and minimizes the window that has the focus.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { axeViolations, until, usingProgram } from './program.mjs';

const program = usingProgram();
const phone = usingProgram({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });

// The keys that open the window menu: Shift+F10 and the context-menu key reach the page on
// every desktop, Alt+Space where nothing before the page takes it.
const OPENERS = ['Shift+F10', 'ContextMenu', 'Alt+Space'];

const menu = (user) => user.page.locator('.vk-menu');

// The menu's item with the focus, by its label, or null.
const focusedItem = (user) => user.page.evaluate(() => {
  const el = document.activeElement;
  return el && el.getAttribute('role') === 'menuitem' ? el.firstChild.textContent : null;
});

const exitStatus = (user) => user.page.evaluate(() => document.documentElement.dataset.exitStatus);

// Opens the menu of the window with the focus with `key`, and chooses `item` by arrows and
// Enter.
async function choose(user, key, item) {
  const { keyboard } = user.page;
  await keyboard.press(key);
  await until(async () => await focusedItem(user) !== null, `${key} to open the window menu`);
  for (let i = 0; i < 4 && await focusedItem(user) !== item; i++) await keyboard.press('ArrowDown');
  assert.equal(await focusedItem(user), item, `${key}: no «${item}» in the menu`);
  await keyboard.press('Enter');
  await until(async () => await menu(user).count() === 0, 'the menu to close');
}

for (const key of OPENERS) {
  test(`keys alone, the menu opened with ${key}: the prompt opened and closed, minimize and restore, the end`, async (t) => {
    const user = await program.open(t);
    const { keyboard } = user.page;
    for (let i = 0; i < 10 && await user.focused() !== 'Form1.Button2'; i++) await keyboard.press('Tab');
    assert.equal(await user.focused(), 'Form1.Button2', 'Tab reaches «Узнать ответ»');
    await keyboard.press('Enter');
    await until(() => user.isOpen('Form2'), 'the prompt to open');

    // Closing the prompt is a cancel, as its close box is: no verdict, the question window
    // takes the keys again.
    await choose(user, key, 'Закрыть');
    await until(async () => !await user.isOpen('Form2'), 'the prompt to close');
    assert.equal(await user.verdict(), null, 'a verdict came up');
    assert.equal(await user.window('Form1').evaluate((el) => el.inert), false);
    assert.equal(await user.focused(), 'Form1.Button2', 'the focus is back where it was');

    // Minimized, the windows go into the taskbar button, which has the focus; Enter brings
    // them back, with the focus where it was.
    await choose(user, key, 'Свернуть');
    await until(async () => !await user.isOpen('Form1'), 'the question window to go');
    assert.equal(await user.focused(), 'vk-taskbar-button');
    await keyboard.press('Enter');
    await until(() => user.isOpen('Form1'), 'the question window to come back');
    assert.equal(await user.focused(), 'Form1.Button2');

    await choose(user, key, 'Закрыть');
    assert.equal(await until(() => exitStatus(user), 'the program to end'), '0');
  });
}

test('the window menu is an ARIA menu: its items, the arrows round it, Esc and Tab back where the focus was', async (t) => {
  const user = await program.open(t);
  const { keyboard } = user.page;
  assert.equal(await user.focused(), 'Form1.RadioButton1');
  await keyboard.press('Shift+F10');
  await until(async () => await focusedItem(user) !== null, 'the menu');
  assert.equal(await menu(user).ariaSnapshot(), `- menu "Вокринта":
  - menuitem "Восстановить" [disabled]
  - menuitem "Свернуть"
  - separator
  - menuitem "Закрыть"`);
  // «Закрыть» shows its desktop's key, as the desktop's menu does.
  const close = menu(user).getByRole('menuitem', { name: 'Закрыть' });
  assert.equal(await close.locator('.vk-shortcut').textContent(), 'Alt+F4');
  assert.equal(await close.getAttribute('aria-keyshortcuts'), 'Alt+F4');
  // The first item that works has the focus; the arrows go round the ends, Home and End to
  // them.
  const walk = [
    [null, 'Свернуть'], ['ArrowDown', 'Закрыть'], ['ArrowDown', 'Восстановить'],
    ['ArrowUp', 'Закрыть'], ['Home', 'Восстановить'], ['End', 'Закрыть'],
  ];
  for (const [press, item] of walk) {
    if (press) await keyboard.press(press);
    assert.equal(await focusedItem(user), item, `after ${press}`);
  }
  // «Восстановить» is greyed: the window is neither minimized nor maximized.
  await keyboard.press('Home');
  await keyboard.press('Enter');
  assert.equal(await focusedItem(user), 'Восстановить', 'Enter on a greyed item closed the menu');
  for (const close of ['Escape', 'Tab']) {
    await keyboard.press(close);
    assert.equal(await menu(user).count(), 0, `${close} leaves the menu open`);
    assert.equal(await user.focused(), 'Form1.RadioButton1', `${close}: the focus is not back`);
    await keyboard.press('ContextMenu');
    await until(async () => await focusedItem(user) !== null, 'the menu');
  }
  // A press elsewhere closes it too, and does what it does.
  await user.click('Form1', 'RadioButton3');
  assert.equal(await menu(user).count(), 0, 'a press elsewhere leaves the menu open');
  assert.deepEqual(await user.checked(), ['RadioButton3']);
  assert.equal(await exitStatus(user), undefined);
});

test('in the prompt, Esc closes the menu and nothing else, and no key reaches «Да»', async (t) => {
  const user = await program.open(t);
  await user.openPrompt();
  const place = await user.yesPlace();
  const { keyboard } = user.page;
  await keyboard.press('Shift+F10');
  await until(async () => await focusedItem(user) !== null, 'the menu');
  await keyboard.press('Escape');
  assert.equal(await menu(user).count(), 0);
  assert.equal(await user.focused(), 'Form2');
  // The menu's keys but the one that chooses, then Esc; and Enter, Esc and Space, the menu
  // closed.
  await keyboard.press('ContextMenu');
  await until(async () => await focusedItem(user) !== null, 'the menu');
  for (const press of ['ArrowDown', 'ArrowUp', 'Home', 'End', 'Escape', 'Enter', 'Escape', 'Space', 'Escape']) {
    await keyboard.press(press);
    await user.settle();
    assert.equal(await user.isOpen('Form2'), true, `${press} closed the prompt`);
  }
  assert.equal(await menu(user).count(), 0);
  assert.equal(await user.focused(), 'Form2');
  assert.equal(await user.verdict(), null);
  assert.deepEqual(await user.yesPlace(), place, '«Да» moved');
  assert.equal(await exitStatus(user), undefined);
});

test('a right press on the title bar opens the menu there; its items take the pointer', async (t) => {
  const user = await program.open(t);
  await user.openPrompt();
  const bar = await user.centre(user.window('Form2').locator('.vk-caption'));
  await user.page.mouse.click(bar.x, bar.y, { button: 'right' });
  await until(async () => await menu(user).count() === 1, 'the menu');
  const box = await user.rect(menu(user));
  assert.ok(Math.abs(box.left - bar.x) <= 1 && Math.abs(box.top - bar.y) <= 1,
    `the menu at ${box.left},${box.top}, the pointer at ${bar.x},${bar.y}`);
  const close = await user.centre(menu(user).getByRole('menuitem', { name: 'Закрыть' }));
  await user.page.mouse.click(close.x, close.y);
  await until(async () => !await user.isOpen('Form2'), 'the prompt to close');
  assert.equal(await user.verdict(), null);
  assert.equal(await user.focused(), 'Form1.Button2');
});

test('Alt+F4, where the browser leaves it to the page, closes the window with the focus', async (t) => {
  const user = await program.open(t);
  await user.openPrompt();
  await user.page.keyboard.press('Alt+F4');
  await until(async () => !await user.isOpen('Form2'), 'the prompt to close');
  assert.equal(await user.verdict(), null);
  await user.page.keyboard.press('Alt+F4');
  assert.equal(await until(() => exitStatus(user), 'the program to end'), '0');
});

for (const [where, on] of [['desktop', program], ['phone', phone]]) {
  test(`axe-core finds nothing in the menu's states, on a ${where}`, async (t) => {
    const user = await on.open(t);
    const { keyboard } = user.page;
    const states = [
      ['the question window\'s menu', async () => keyboard.press('Shift+F10')],
      ['«Восстановить» lit', async () => keyboard.press('Home')],
      ['«Закрыть» lit', async () => keyboard.press('End')],
      ['the prompt\'s menu', async () => {
        await keyboard.press('Escape');
        await user.openPrompt();
        await keyboard.press('Shift+F10');
      }],
      ['the prompt\'s «Восстановить» lit', async () => keyboard.press('Home')],
    ];
    for (const [state, reach] of states) {
      await reach();
      await until(async () => await focusedItem(user) !== null, `${state}`);
      assert.deepEqual(await axeViolations(user.page), [], state);
    }
  });
}
