// The page's area changes under the windows (a resize, a turned phone, a zoom): each window is
// kept whole on the page, moved just enough and never resized, and the prompt stays closable.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openProgramIn } from './site.mjs';
import { Program, until, usingSite } from './program.mjs';

const up = usingSite();

// A page's area, and what the browser is: a phone is touch-driven and lays the page out at
// its own width.
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const desktop = { deviceScaleFactor: 1, isMobile: false, hasTouch: false };

// From the area the program starts in, each change in turn. A zoom to 200 % halves the area
// in CSS pixels and doubles the device pixels to one.
const CHANGES = {
  'a phone turned upright': { device: phone, start: [844, 390], steps: [[390, 844, 3]] },
  'a window made phone-sized, then as it was': {
    device: desktop, start: [1280, 800], steps: [[390, 844, 1], [1280, 800, 1]],
  },
  'a zoom to 200 % after load': { device: desktop, start: [1280, 800], steps: [[640, 400, 2]] },
};

// The program in a page of its own, of `width` x `height`.
async function start(t, device, [width, height]) {
  const context = await up.browser.newContext({ viewport: { width, height }, ...device });
  const page = await openProgramIn(context, up.site.url);
  const cdp = await context.newCDPSession(page);
  t.after(async () => {
    await context.close();
    assert.deepEqual(page.errors, [], 'the page logged errors');
  });
  const user = new Program(page);
  // The page's area becomes `w` x `h` CSS pixels, at `scale` device pixels to one.
  user.resize = async (w, h, scale) => {
    await cdp.send('Emulation.setDeviceMetricsOverride', {
      width: w, height: h, deviceScaleFactor: scale, mobile: device.isMobile,
    });
    await until(() => page.evaluate(([w, h]) => document.documentElement.clientWidth === w &&
      document.documentElement.clientHeight === h, [w, h]), `the page to be ${w} x ${h}`);
  };
  return user;
}

const area = (user) => user.page.evaluate(() =>
  ({ width: document.documentElement.clientWidth, height: document.documentElement.clientHeight }));

// A frame moved just enough to lie inside the area, as on the window's first showing.
function keptInside(frame, { width, height }) {
  const fit = (start, length, end) => Math.max(0, Math.min(start, end - length));
  return { ...frame, left: fit(frame.left, frame.width, width), top: fit(frame.top, frame.height, height) };
}

// Waits for the window's frame to be `expected`, and checks that it lies whole on the page.
async function expectFrame(user, form, expected, what) {
  const frame = () => user.rect(user.window(form));
  try {
    await until(async () => JSON.stringify(await frame()) === JSON.stringify(expected), `${form}`, 3000);
  } catch {
    assert.deepEqual(await frame(), expected, `${what}: ${form} is not where it should be`);
  }
  const { width, height } = await area(user);
  const { left, top, width: w, height: h } = await frame();
  assert.ok(left >= 0 && top >= 0 && left + w <= width && top + h <= height,
    `${what}: ${form} at ${left},${top} ${w} x ${h} is not whole on the ${width} x ${height} page`);
}

async function closePrompt(user, what) {
  const { x, y } = await user.centre(user.control('Form2', 'SpeedButton2'));
  await user.page.mouse.click(x, y);
  await until(async () => !await user.isOpen('Form2'), `${what}: «Нет» to close the prompt`);
  assert.equal(await user.window('Form1').evaluate((el) => el.inert), false,
    `${what}: the question window takes no input`);
}

for (const [name, { device, start: size, steps }] of Object.entries(CHANGES)) {
  for (const promptUp of [true, false]) {
    test(`${name}, the prompt ${promptUp ? 'up' : 'shown before'}: both windows stay whole on the page`, async (t) => {
      const user = await start(t, device, size);
      await user.openPrompt();
      let frames = {
        Form1: await user.rect(user.window('Form1')),
        Form2: await user.rect(user.window('Form2')),
      };
      if (!promptUp) await closePrompt(user, 'before');
      for (const [width, height, scale] of steps) {
        const what = `at ${width} x ${height}`;
        await user.resize(width, height, scale);
        frames.Form1 = keptInside(frames.Form1, { width, height });
        await expectFrame(user, 'Form1', frames.Form1, what);
        if (promptUp) {
          frames.Form2 = keptInside(frames.Form2, { width, height });
          await expectFrame(user, 'Form2', frames.Form2, what);
        }
      }
      // A prompt hidden while the area changed stays where it was, and is shown moved just
      // enough to lie inside the area it finds.
      if (!promptUp) {
        frames.Form2 = keptInside(frames.Form2, await area(user));
        await user.openPrompt();
      }
      await expectFrame(user, 'Form2', frames.Form2, 'at the end');
      await expectFrame(user, 'Form1', frames.Form1, 'at the end');
      await closePrompt(user, 'at the end');
    });
  }
}

test('a window dragged partly off the page stays so until the page\'s area changes', async (t) => {
  const user = await start(t, desktop, [1024, 768]);
  const { page } = user;
  const form1 = user.window('Form1');
  const before = await user.rect(form1);
  const bar = await user.centre(form1.locator('.vk-caption'));
  const dx = 1024 - before.left - before.width + 100;
  await page.mouse.move(bar.x, bar.y);
  await page.mouse.down();
  await page.mouse.move(bar.x + dx, bar.y + 40, { steps: 5 });
  await page.mouse.up();
  const dragged = { ...before, left: before.left + dx, top: before.top + 40 };
  assert.deepEqual(await user.rect(form1), dragged, 'the drag');
  // The prompt's showing and closing leave it where it is.
  await user.openPrompt();
  await closePrompt(user, 'the prompt');
  assert.deepEqual(await user.rect(form1), dragged, 'after the prompt');
  await user.resize(1000, 768, 1);
  await expectFrame(user, 'Form1', { ...dragged, left: 1000 - dragged.width }, 'at 1000 x 768');
});
