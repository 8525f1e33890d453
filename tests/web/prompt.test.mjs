// The answer prompt: modal over the question window, «Да» running from the pointer, «Нет» and
// the close box the only ways back.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { load } from './forms.mjs';
import { until, usingProgram } from './program.mjs';

const program = usingProgram();
const form2 = load('TFORM2');
const yes = form2.find('SpeedButton1');

// Where «Да» may land: its left edge below 140, its top edge below 100.
const RANGE = { left: 140, top: 100 };

const samePlace = (a, b) => a.left === b.left && a.top === b.top;

// What the question window would do with input the prompt must keep from it: no verdict, the
// first choice still checked, and the program still running.
async function questionUntouched(user, what) {
  assert.equal(await user.verdict(), null, `${what}: the verdict came up`);
  assert.deepEqual(await user.checked(), ['RadioButton1'], `${what}: the choice changed`);
  assert.equal(await user.isOpen('Form2'), true, `${what}: the prompt closed`);
  assert.equal(await user.page.evaluate(() => document.documentElement.dataset.exitStatus),
    undefined, `${what}: the program ended`);
}

// Moves the pointer onto «Да» until it lands under it, and presses it there; false if «Нет»
// came to hide it whole (its one place there), where no pointer can reach it.
async function pressYes(user) {
  const { mouse } = user.page;
  for (let i = 0; i < 1000; i++) {
    const point = await user.yesPoint();
    if (!point) return false;
    await mouse.move(point.x, point.y);
    const under = await user.page.evaluate(({ x, y }) =>
      document.elementFromPoint(x, y)?.dataset.name === 'SpeedButton1', point);
    if (under) {
      await mouse.down();
      return true;
    }
  }
  throw new Error('«Да» never landed under the pointer in 1000 jumps');
}

// A press held on «Да» in a page of its own: a program started again where «Нет» hides «Да».
async function openWithYesPressed(t) {
  for (;;) {
    const user = await program.open(t);
    await user.openPrompt();
    if (await pressYes(user)) return user;
  }
}

test('the prompt is modal: the question window takes no pointer, and Tab stays in the prompt', async (t) => {
  const user = await program.open(t);
  await user.openPrompt();
  // The speed buttons never take the focus: the prompt has it, and nothing in it.
  assert.equal(await user.focused(), 'Form2');

  const form1 = user.window('Form1');
  const centre = (locator) => () => user.centre(locator);
  const targets = {
    '«Ответить»': centre(user.control('Form1', 'Button1')),
    '«4»': centre(user.control('Form1', 'RadioButton3')),
    // Its left end: the prompt lies over the rest.
    '«Узнать ответ»': () => user.point('Form1', 'Button2', 10),
    'the question window\'s close box': centre(user.closeBox('Form1')),
    'the question window\'s minimize box': centre(form1.locator('.vk-minimize')),
    'the question window\'s face': centre(form1.locator('.vk-client')),
  };
  for (const [what, target] of Object.entries(targets)) {
    const { x, y } = await target();
    await user.page.mouse.click(x, y);
    await user.settle();
    await questionUntouched(user, `a click on ${what}`);
    assert.equal(await user.focused(), 'Form2', `a click on ${what}`);
  }
  // Dragged by its title bar, the question window stays.
  const before = await user.rect(form1);
  const bar = await user.centre(form1.locator('.vk-caption'));
  await user.page.mouse.move(bar.x, bar.y);
  await user.page.mouse.down();
  await user.page.mouse.move(bar.x + 40, bar.y + 30, { steps: 4 });
  await user.page.mouse.up();
  assert.deepEqual(await user.rect(form1), before);

  for (const key of ['Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
    await user.page.keyboard.press(key);
    assert.equal(await user.focused(), 'Form2', key);
  }
  await questionUntouched(user, 'Tab');
});

test('Enter, Esc and Space leave the prompt open', async (t) => {
  const user = await program.open(t);
  await user.openPrompt();
  const place = await user.yesPlace();
  // The browser lets a page keep its dialog from one close request, not from the next: Esc
  // twice, and again after the others.
  const keys = ['Enter', 'Escape', 'Escape', 'Space', 'Enter', 'Escape', 'Space', 'Escape'];
  for (const [i, key] of keys.entries()) {
    await user.page.keyboard.press(key);
    await user.settle();
    await questionUntouched(user, `${key} (key ${i + 1})`);
    assert.equal(await user.focused(), 'Form2', `${key} (key ${i + 1})`);
  }
  assert.deepEqual(await user.yesPlace(), place, '«Да» moved');
});

test('«Да» jumps on a move onto it from each side', async (t) => {
  const { left, top, width, height } = yes.box;
  // From 6 pixels out on a side to the first pixel in, halfway along it.
  const sides = {
    left: { from: [left - 6, top + height / 2], to: [left, top + height / 2] },
    right: { from: [left + width + 5, top + height / 2], to: [left + width - 1, top + height / 2] },
    top: { from: [left + width / 2, top - 6], to: [left + width / 2, top] },
    bottom: { from: [left + width / 2, top + height + 5], to: [left + width / 2, top + height - 1] },
  };
  for (const [side, { from, to }] of Object.entries(sides)) {
    await t.test(side, async (t) => {
      const user = await program.open(t);
      await user.openPrompt();
      const client = await user.rect(user.window('Form2').locator('.vk-client'));
      const page = (x, y) => [client.left + x, client.top + y];
      assert.deepEqual(await user.yesPlace(), { left, top });
      // A jump lands where it was once in 14,000: a second move in tells it from no jump.
      for (let tries = 0; tries < 2 && samePlace(await user.yesPlace(), { left, top }); tries++) {
        await user.page.mouse.move(...page(...from));
        assert.deepEqual(await user.yesPlace(), { left, top }, 'it jumped before the pointer came');
        await user.page.mouse.move(...page(...to));
      }
      assert.ok(!samePlace(await user.yesPlace(), { left, top }), '«Да» stayed');
    });
  }
});

test('a press begun on «Да» holds the pointer: every move is a jump, and its release off it clicks nothing', async (t) => {
  const user = await openWithYesPressed(t);
  const { page } = user;
  const sunken = () => user.control('Form2', 'SpeedButton1').evaluate((el) => el.matches('.vk-down'));
  assert.equal(await sunken(), true, 'pressed, «Да» shows sunken');

  // Out of the prompt, over the question window, to the page's corner.
  const start = await user.yesPoint();
  let place = await user.yesPlace();
  let stayed = 0;
  const steps = 20;
  for (let i = 1; i <= steps; i++) {
    await page.mouse.move(start.x + (10 - start.x) * i / steps, start.y + (10 - start.y) * i / steps);
    const now = await user.yesPlace();
    if (samePlace(now, place)) stayed++;
    place = now;
  }
  // A jump lands where it was once in 14,000.
  assert.ok(stayed <= 1, `«Да» stayed put on ${stayed} of ${steps} moves`);
  assert.equal(await sunken(), false, 'the pointer is off «Да», which shows raised');
  await page.mouse.up();
  await user.settle();
  assert.equal(await sunken(), false);
  await questionUntouched(user, 'the release');
  assert.deepEqual(await user.yesPlace(), place, 'the release moved «Да»');
});

test('a click on «Да», where it landed under the pointer, does nothing', async (t) => {
  const user = await openWithYesPressed(t);
  const place = await user.yesPlace();
  await user.page.mouse.up();
  await user.settle();
  await questionUntouched(user, 'the click');
  assert.deepEqual(await user.yesPlace(), place);
  assert.equal(await user.focused(), 'Form2');
});

test('«Да» stays inside its range over 10,000 moves of a press held on it, each a jump', async (t) => {
  const user = await openWithYesPressed(t);
  const { page } = user;
  // How many moves the page has had, and for each one that reached the button, where it
  // then lies.
  await user.control('Form2', 'SpeedButton1').evaluate((el) => {
    window.vkMoves = 0;
    window.vkPlaces = [];
    document.addEventListener('pointermove', (e) => {
      window.vkMoves++;
      if (e.target === el) window.vkPlaces.push([el.offsetLeft, el.offsetTop]);
    });
  });
  // Moves sent one after another wait for a frame each (10,000 take nearly three minutes), and
  // moves sent together the browser merges into one where they are alike; every other one with
  // Shift held keeps them apart, and the program pays no heed to the keys.
  const cdp = await page.context().newCDPSession(page);
  const moves = 10000;
  for (let sent = 0; sent < moves;) {
    const batch = [];
    for (const end = Math.min(moves, sent + 1000); sent < end; sent++) {
      batch.push(cdp.send('Input.dispatchMouseEvent', {
        type: 'mouseMoved', x: (sent * 7919) % 1024, y: (sent * 104729) % 768,
        button: 'left', buttons: 1, modifiers: sent % 2 ? 8 : 0,
      }));
    }
    await Promise.all(batch);
  }
  await until(() => page.evaluate((moves) => window.vkMoves >= moves, moves),
    'every move to reach the page');
  const places = await page.evaluate(() => window.vkPlaces);
  await cdp.detach();
  await page.mouse.move(5, 5);
  await page.mouse.up();

  assert.equal(places.length, moves, 'moves that did not reach «Да»');
  const outside = places.filter(([l, t]) => l < 0 || l >= RANGE.left || t < 0 || t >= RANGE.top);
  assert.deepEqual(outside, [], 'places out of range');
  // Across so many draws, each edge reaches both ends of its range.
  const lefts = places.map(([l]) => l), tops = places.map(([, t]) => t);
  assert.deepEqual([Math.min(...lefts), Math.max(...lefts)], [0, RANGE.left - 1]);
  assert.deepEqual([Math.min(...tops), Math.max(...tops)], [0, RANGE.top - 1]);
  const stayed = places.filter((p, i) => i > 0 && p[0] === places[i - 1][0] && p[1] === places[i - 1][1]);
  assert.ok(stayed.length <= 5, `«Да» stayed put on ${stayed.length} moves`);
  // And wholly inside the client area, as the page draws it.
  const client = await user.rect(user.window('Form2').locator('.vk-client'));
  const button = await user.rect(user.control('Form2', 'SpeedButton1'));
  assert.ok(button.left >= client.left && button.top >= client.top &&
    button.left + button.width <= client.left + client.width &&
    button.top + button.height <= client.top + client.height, 'out of the client area');
  await questionUntouched(user, '10,000 moves');
});

test('«Нет» and the close box close the prompt, and the question window takes input again', async (t) => {
  const ways = {
    '«Нет»': (user) => user.control('Form2', 'SpeedButton2'),
    'the close box': (user) => user.closeBox('Form2'),
  };
  for (const [name, target] of Object.entries(ways)) {
    await t.test(name, async (t) => {
      const user = await program.open(t);
      // Any number of times.
      for (let i = 0; i < 3; i++) {
        await user.openPrompt();
        const { x, y } = await user.centre(target(user));
        await user.page.mouse.click(x, y);
        await until(async () => !await user.isOpen('Form2'), 'the prompt to close');
        assert.equal(await user.window('Form1').evaluate((el) => el.inert), false);
        assert.equal(await user.focused(), 'Form1.Button2', 'the focus is back where it was');
      }
      await user.click('Form1', 'RadioButton4');
      await user.click('Form1', 'Button1');
      assert.equal((await until(() => user.verdict(), 'the verdict'))[1], 'Восемь спектрумистов не ');
    });
  }
});

test('the prompt opened over the verdict leaves it showing when it closes', async (t) => {
  const user = await program.open(t);
  await user.click('Form1', 'Button1');
  const verdict = await until(() => user.verdict(), 'the verdict');
  // «Узнать ответ» lies under the panel, within the keyboard's reach.
  await user.page.keyboard.press('Tab');
  await user.page.keyboard.press('Enter');
  await until(() => user.isOpen('Form2'), 'the prompt to open');
  await user.click('Form2', 'SpeedButton2');
  await until(async () => !await user.isOpen('Form2'), 'the prompt to close');
  assert.deepEqual(await user.verdict(), verdict);
});

test('opened again, the prompt has «Да» where it last landed', async (t) => {
  const user = await program.open(t);
  await user.openPrompt();
  // A jump lands where it was once in 14,000: the pointer goes on until it has moved.
  const place = await until(async () => {
    const point = await user.yesPoint();
    await user.page.mouse.move(point.x, point.y);
    const now = await user.yesPlace();
    return !samePlace(now, yes.box) && now;
  }, '«Да» to jump');
  for (const close of [user.control('Form2', 'SpeedButton2'), user.closeBox('Form2')]) {
    const { x, y } = await user.centre(close);
    await user.page.mouse.click(x, y);
    await until(async () => !await user.isOpen('Form2'), 'the prompt to close');
    await user.openPrompt();
    assert.deepEqual(await user.yesPlace(), place);
  }
});
