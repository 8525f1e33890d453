// The classic look in the page's colours and in forced colours: in the page's own colours each
// state looks as its reference image in tests/web/reference/ does, pixel for pixel; in forced
// colours (the visitor's palette, which drops shadows and gradients) every window, its title
// bar, its buttons and its title-bar boxes still show their edges.
//
//   VK_WRITE_REFERENCES=1  writes the references from what the page shows (after a deliberate
//                          change of the look: look at each image before committing it)

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { decodePng, differingPixels } from './png.mjs';
import { until, usingProgram } from './program.mjs';

const REFERENCES = join(dirname(fileURLToPath(import.meta.url)), 'reference');
const OUT = join(tmpdir(), 'vokrinta-looks');
const writing = process.env.VK_WRITE_REFERENCES === '1';

const program = usingProgram();

// Each state the user can bring the windows to, and what the forced-colours check looks at in
// it (the windows, buttons and boxes shown).
const states = [
  { name: 'quiz', act: async () => {} },
  {
    name: 'verdict', act: async (user) => {
      await user.page.keyboard.press('ArrowUp');
      await user.click('Form1', 'Button1');
      await until(() => user.verdict(), 'the verdict');
    },
  },
  {
    name: 'button-pressed', act: async (user) => {
      const { x, y } = await user.point('Form1', 'Button2');
      await user.page.mouse.move(x, y);
      await user.page.mouse.down();
    },
  },
  {
    name: 'box-pressed', act: async (user) => {
      const { x, y } = await user.centre(user.closeBox('Form1'));
      await user.page.mouse.move(x, y);
      await user.page.mouse.down();
    },
  },
  { name: 'prompt', act: (user) => user.openPrompt() },
  {
    name: 'no-pressed', act: async (user) => {
      await user.openPrompt();
      const { x, y } = await user.point('Form2', 'SpeedButton2');
      await user.page.mouse.move(x, y);
      await user.page.mouse.down();
    },
  },
  {
    name: 'minimized', act: async (user) => {
      await user.window('Form1').locator('.vk-minimize').click();
      await user.page.waitForSelector('#vk-taskbar:not([hidden])');
      await user.page.mouse.move(600, 300);
    },
  },
  {
    name: 'message', act: async (user) => {
      await user.page.evaluate(() => Module.VK.message('Вокринта', 'Что-то пошло не так.'));
      await user.page.waitForSelector('dialog.vk-message[open]');
    },
  },
];

async function shot(user) {
  await user.settle();
  return user.page.screenshot();
}

function pixelAt(image, x, y) {
  const i = (y * image.width + x) * image.channels;
  return [image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]];
}

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

// What must show, in whole page pixels: the open windows (with their title bars and client
// areas), their buttons and title-bar boxes, and the taskbar's button; for each of those, the
// points along the middle of each side where it is uncovered, each with the point just
// outside it.
async function parts(page) {
  return page.evaluate(() => {
    const rect = (el) => {
      const r = el.getBoundingClientRect();
      return { left: Math.round(r.left), top: Math.round(r.top), right: Math.round(r.right),
        bottom: Math.round(r.bottom) };
    };
    const shown = (el) => el.getClientRects().length > 0 && !el.closest('[hidden]');
    const along = (from, to) => {
      const points = [];
      for (let v = Math.ceil(from + (to - from) / 4); v < from + (to - from) * 3 / 4; v++) points.push(v);
      return points;
    };
    const edges = (el) => {
      const r = rect(el);
      const own = ([x, y]) => el.contains(document.elementFromPoint(x, y));
      const sides = {
        top: along(r.left, r.right).map((x) => [[x, r.top], [x, r.top - 1]]),
        bottom: along(r.left, r.right).map((x) => [[x, r.bottom - 1], [x, r.bottom]]),
        left: along(r.top, r.bottom).map((y) => [[r.left, y], [r.left - 1, y]]),
        right: along(r.top, r.bottom).map((y) => [[r.right - 1, y], [r.right, y]]),
      };
      for (const side of Object.keys(sides)) sides[side] = sides[side].filter(([inner]) => own(inner));
      return { name: el.dataset.name || el.getAttribute('aria-label') || el.textContent, ...r, sides };
    };
    const windows = [...document.querySelectorAll('dialog.vk-form[open]')].map((form) => ({
      name: form.dataset.name || 'message',
      frame: edges(form),
      bar: rect(form.querySelector('.vk-titlebar')),
      client: rect(form.querySelector('.vk-client')),
      buttons: [...form.querySelectorAll('.vk-client .vk-button')].filter(shown).map(edges),
      boxes: [...form.querySelectorAll('.vk-box')].filter(shown).map(edges),
    }));
    const taskbar = document.getElementById('vk-taskbar-button');
    return { windows, others: taskbar && shown(taskbar) ? [edges(taskbar)] : [] };
  });
}

// The sides of a part whose outermost pixels are, where it is uncovered, those outside it: at
// more than a tenth of the points (a line of another window's that crosses the side is one).
function unseenEdges(image, part) {
  return Object.entries(part.sides).filter(([, points]) =>
    points.filter(([inner, outer]) => same(pixelAt(image, ...inner), pixelAt(image, ...outer)))
      .length > points.length / 10)
    .map(([side]) => side);
}

test('in the page\'s colours each state looks as its reference does, pixel for pixel', async (t) => {
  mkdirSync(OUT, { recursive: true });
  for (const state of states) {
    await t.test(state.name, async (t) => {
      const user = await program.open(t);
      await state.act(user);
      const png = await shot(user);
      const reference = join(REFERENCES, `${state.name}.png`);
      if (writing) {
        mkdirSync(REFERENCES, { recursive: true });
        writeFileSync(reference, png);
        return;
      }
      const expected = decodePng(readFileSync(reference));
      const actual = decodePng(png);
      assert.deepEqual([actual.width, actual.height], [expected.width, expected.height]);
      const { count: differ, first } = differingPixels(actual, expected);
      if (differ) writeFileSync(join(OUT, `${state.name}.png`), png);
      assert.equal(differ, 0, `${differ} pixels differ from ${reference}, the first at ` +
        `${JSON.stringify(first)}; the page's is ${join(OUT, `${state.name}.png`)}`);
    });
  }
});

test('in forced colours, light and dark, every window, title bar, button and box shows its edges', async (t) => {
  mkdirSync(OUT, { recursive: true });
  for (const colorScheme of ['light', 'dark']) {
    for (const state of states) {
      await t.test(`${state.name}, ${colorScheme}`, async (t) => {
        const user = await program.open(t);
        await user.page.emulateMedia({ forcedColors: 'active', colorScheme });
        await state.act(user);
        const png = await shot(user);
        writeFileSync(join(OUT, `${state.name}-forced-${colorScheme}.png`), png);
        const image = decodePng(png);
        const { windows, others } = await parts(user.page);
        assert.ok(windows.length + others.length > 0, 'nothing is shown');
        for (const part of others) assert.deepEqual(unseenEdges(image, part), [], part.name);
        for (const form of windows) {
          assert.deepEqual(unseenEdges(image, form.frame), [], `${form.name}'s frame`);
          for (const b of [...form.buttons, ...form.boxes])
            assert.deepEqual(unseenEdges(image, b), [], `${form.name}'s ${b.name}`);
          // The title bar is set off from the client area: by its fill or by a line under it.
          const face = pixelAt(image, form.client.left + 1, form.client.top + 1);
          const bar = pixelAt(image, form.bar.left + 1, form.bar.top + 1);
          const line = pixelAt(image, form.bar.left + 1, form.client.top - 1);
          assert.ok(!same(bar, face) || !same(line, face), `${form.name}'s title bar does not show`);
          // And each box its glyph.
          for (const b of form.boxes) {
            let ink = false;
            const fill = pixelAt(image, b.left + 2, b.top + 2);
            for (let y = b.top + 2; y < b.bottom - 2; y++)
              for (let x = b.left + 2; x < b.right - 2; x++)
                ink ||= !same(pixelAt(image, x, y), fill);
            assert.ok(ink, `${form.name}'s ${b.name} box has no glyph`);
          }
        }
      });
    }
  }
});
