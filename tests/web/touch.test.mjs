// Pointers with no hover: a finger and a pen come down on «Да» with no move over it first,
// and must not press it.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { until, usingProgram, yesPointOf } from './program.mjs';

const program = usingProgram({ hasTouch: true });

// Each pointer's press and release at a point of the page.
const pointers = {
  'a finger': async (page, x, y) => page.touchscreen.tap(x, y),
  // A finger's contact is wider than a pixel: the browser adjusts the target of its tap
  // towards what can be clicked near it («Нет», say).
  'a broad finger': async (page, x, y, cdp) => {
    await Promise.all([
      cdp.send('Input.dispatchTouchEvent', {
        type: 'touchStart', touchPoints: [{ x, y, radiusX: 12, radiusY: 12 }],
      }),
      cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    ]);
  },
  'a pen, pressed with no hover before it': async (page, x, y, cdp) => {
    const pen = { x, y, button: 'left', clickCount: 1, pointerType: 'pen' };
    await Promise.all([
      cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', buttons: 1, ...pen }),
      cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', buttons: 0, ...pen }),
    ]);
  },
};

const PRESSES = 200;

// The prompt, opened by `press` in a page of its own, and watched. `press(x, y)` presses
// there; `look()` waits for the page to have had the release of every press, then tells
// where «Да» is and where to aim at it, whether the prompt is open, and whether a speed
// button has shown sunken since the last look (the page may sink one and raise it again
// before a test could see it). The browser answers a finger's touch before the page has had
// it, when no listener of the page's can cancel the touch itself.
async function promptBy(t, press) {
  const user = await program.open(t);
  const { page } = user;
  const cdp = await page.context().newCDPSession(page);
  t.after(() => cdp.detach().catch(() => {}));
  const at = async (form, control) => {
    const { x, y } = await user.point(form, control);
    await press(page, x, y, cdp);
  };
  // The same pointer works the other buttons.
  await at('Form1', 'Button2');
  await until(() => user.isOpen('Form2'), 'the prompt to open');

  await page.evaluate(() => {
    window.vkSunken = false;
    window.vkReleases = 0;
    document.addEventListener('pointerup', () => window.vkReleases++, true);
    for (const button of document.querySelectorAll('button.vk-speed')) {
      new MutationObserver((records) => {
        if (button.matches('.vk-down') ||
            records.some((r) => (r.oldValue || '').split(' ').includes('vk-down')))
          window.vkSunken = true;
      }).observe(button, { attributes: true, attributeFilter: ['class'], attributeOldValue: true });
    }
  });
  // A finger never comes down twice on the very same pixel. The page has one pointer, as
  // the desktop has, and a press where it already is tells «Да» of no move: were «Да» to jump
  // back to where it was (once in 14,000 jumps), or the point aimed at to be the same for
  // two places of «Да» that «Нет» covers alike, every press after would find it still.
  let presses = 0, last = null;
  const look = () => until(async () => {
    const state = await page.evaluate((presses) => {
      if (window.vkReleases < presses) return null;
      const sunken = window.vkSunken;
      window.vkSunken = false;
      const [yes, no] = ['SpeedButton1', 'SpeedButton2'].map((name) =>
        document.querySelector(`dialog[data-name="Form2"] [data-name="${name}"]`));
      const rect = (el) => {
        const r = el.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      };
      return {
        sunken, open: yes.closest('dialog').open, yes: rect(yes), no: rect(no),
        place: { left: yes.offsetLeft, top: yes.offsetTop },
      };
    }, presses);
    return state && { ...state, point: yesPointOf(state.yes, state.no, last) };
  }, `the page to have press ${presses}`);
  return {
    user, at, look,
    press: (x, y) => press(page, x, y, cdp).then(() => { presses++; last = { x, y }; }),
  };
}

test('presses aimed at «Да» never press it, and nothing else takes them', async (t) => {
  for (const [name, press] of Object.entries(pointers)) {
    await t.test(name, async (t) => {
      let prompt = await promptBy(t, press);
      let stayed = 0;
      let before = await prompt.look();
      for (let i = 0; i < PRESSES; i++) {
        if (!before.point) {
          // «Нет» has come to hide «Да» whole (at its one place there, once in 14,000 jumps),
          // where no pointer reaches it: the program starts again.
          prompt = await promptBy(t, press);
          before = await prompt.look();
        }
        await prompt.press(before.point.x, before.point.y);
        const after = await prompt.look();
        const moved = after.place.left !== before.place.left || after.place.top !== before.place.top;
        assert.equal(after.open, true, `press ${i}: the prompt closed`);
        // A jump lands where it was once in 14,000; then «Да» is as still as the finger, and
        // pressed, as a mouse presses it where it stays under the pointer.
        assert.ok(!after.sunken || !moved, `press ${i}: «Да» went under the press and sank`);
        if (!moved) stayed++;
        before = after;
      }
      assert.ok(stayed <= 2, `«Да» stayed put on ${stayed} of ${PRESSES} presses`);

      await prompt.at('Form2', 'SpeedButton2');
      await until(async () => !await prompt.user.isOpen('Form2'), '«Нет» to close the prompt');
    });
  }
});

test('a tap on «Нет» that closes the prompt over the question window\'s close box closes nothing else', async (t) => {
  const user = await program.open(t);
  const { page } = user;
  await user.openPrompt();
  // The prompt dragged by its title bar until «Нет» lies over the close box beneath it.
  const no = await user.centre(user.control('Form2', 'SpeedButton2'));
  const box = await user.centre(user.closeBox('Form1'));
  const bar = await user.centre(user.window('Form2').locator('.vk-caption'));
  await page.mouse.move(bar.x, bar.y);
  await page.mouse.down();
  await page.mouse.move(bar.x + box.x - no.x, bar.y + box.y - no.y);
  await page.mouse.up();
  const at = await user.centre(user.control('Form2', 'SpeedButton2'));
  assert.ok(Math.abs(at.x - box.x) <= 1 && Math.abs(at.y - box.y) <= 1, `«Нет» at ${at.x},${at.y}`);

  await page.touchscreen.tap(at.x, at.y);
  await until(async () => !await user.isOpen('Form2'), 'the prompt to close');
  await user.settle();
  assert.equal(await user.isOpen('Form1'), true, 'the question window closed too');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.exitStatus), undefined);
});
