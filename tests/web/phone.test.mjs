// The program on a phone's narrow screen, worked by taps.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { load } from './forms.mjs';
import { decodePng } from './png.mjs';
import { noAxeViolations, until, usingProgram } from './program.mjs';
import { launch, openProgram, serve } from './site.mjs';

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

// Where a finger takes each of a window's title-bar boxes: the points of the page, 20 pixels
// round the drawn box, whose element is the box or lies in it; their bounding rectangle, and
// whether it is whole (every point in it the box's).
async function boxAreas(page, form) {
  return page.evaluate((form) => [...document.querySelectorAll(
    `dialog[data-name="${form}"] .vk-box`)].map((box) => {
    const r = box.getBoundingClientRect();
    const hits = [];
    for (let y = Math.floor(r.top) - 20; y < r.bottom + 20; y++) {
      for (let x = Math.floor(r.left) - 20; x < r.right + 20; x++) {
        const el = document.elementFromPoint(x, y);
        if (el && box.contains(el)) hits.push([x, y]);
      }
    }
    const xs = hits.map(([x]) => x), ys = hits.map(([, y]) => y);
    const area = { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs) + 1,
      bottom: Math.max(...ys) + 1 };
    return {
      name: box.getAttribute('aria-label'),
      drawn: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
      area,
      whole: hits.length === (area.right - area.left) * (area.bottom - area.top),
    };
  }), form);
}

function checkAreas(areas, form) {
  for (const { name, drawn, area, whole } of areas) {
    const what = `${form}'s «${name}»`;
    assert.ok(area.right - area.left >= 24 && area.bottom - area.top >= 24,
      `${what} takes a finger over ${area.right - area.left} x ${area.bottom - area.top} pixels`);
    assert.ok(whole, `${what}'s area has holes`);
    // The minimize box leaves its last column of pixels to the close box beside it, which has
    // no more room to the window's edge.
    assert.ok(area.left <= drawn.left && area.top <= drawn.top && area.right >= drawn.right - 1 &&
      area.bottom >= drawn.bottom, `${what}'s area leaves out the box`);
  }
}

test('each title-bar box takes a finger over 24 by 24 pixels, to its area\'s corners, and looks as on the desktop', async (t) => {
  const user = await program.open(t);
  const { page } = user;
  checkAreas(await boxAreas(page, 'Form1'), 'Form1');

  // The boxes look as they do with a mouse.
  const site = await serve();
  const desktop = await launch();
  t.after(async () => { await desktop.close(); await site.close(); });
  const mouse = await openProgram(desktop, site.url, { viewport: SCREEN, deviceScaleFactor: 3 });
  for (const box of ['.vk-minimize', '.vk-close']) {
    const selector = `dialog[data-name="Form1"] ${box}`;
    const looks = await Promise.all([page, mouse].map(async (p) => {
      const r = await p.locator(selector).evaluate((el) => {
        const b = el.getBoundingClientRect();
        return { x: b.left - 2, y: b.top - 2, width: b.width + 4, height: b.height + 4 };
      });
      return { r, image: decodePng(await p.screenshot({ clip: r })) };
    }));
    assert.deepEqual(looks[0].r, looks[1].r, `${box} lies elsewhere`);
    assert.ok(looks[0].image.pixels.equals(looks[1].image.pixels), `${box} looks otherwise`);
  }

  await tap(user, 'Form1', 'Button2');
  await until(() => user.isOpen('Form2'), 'the prompt to open');
  const [minimize, close] = await boxAreas(page, 'Form2');
  checkAreas([minimize, close], 'Form2');
  // A tap in the corner of each area, away from the box, is the box's.
  await page.touchscreen.tap(minimize.area.left + 0.5, minimize.area.bottom - 0.5);
  await page.waitForSelector('#vk-taskbar:not([hidden])');
  assert.equal(await user.isOpen('Form2'), false, 'the minimize box put nothing away');
  const { x, y } = await user.centre(page.locator('#vk-taskbar-button'));
  await page.touchscreen.tap(x, y);
  await until(() => user.isOpen('Form2'), 'the prompt to come back');
  await page.touchscreen.tap(close.area.right - 0.5, close.area.top + 0.5);
  await until(async () => !await user.isOpen('Form2'), 'the close box to close the prompt');
  assert.equal(await user.isOpen('Form1'), true);
});

test('axe-core finds no violation on the phone in the question, the verdict and the prompt, in either colours', (t) =>
  noAxeViolations(t, program));
