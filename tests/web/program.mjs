// The program in its page, worked as its user works it: its windows and controls found by
// the names their form resources give them (Form1, Button1, SpeedButton1, ...), and what the
// user sees of them read back from the page.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before } from 'node:test';

import { launch, openProgramIn, serve } from './site.mjs';

// A test file's site and browser, up before its first test and down after its last: the
// answer's `site` and `browser` once they are, and then whatever `then(up)` sets up.
export function usingSite(then = async () => {}) {
  const up = {};
  before(async () => {
    up.site = await serve();
    up.browser = await launch();
    await then(up);
  });
  after(async () => {
    await up.browser?.close();
    await up.site?.close();
  });
  return up;
}

// A test file's site, browser and browser context (`contextOptions` over a 1024 x 768
// viewport), up before its first test and down after its last. `open(t)` gives the test `t` a
// page of its own with the program up, closed when the test ends, which fails if the page
// logged an error meanwhile; `open(t, { window: true })` the same in a context, and so a
// window, of its own: the browser draws only the last page opened in a window, and a page
// it does not draw has its mouse moves only when it next is.
export function usingProgram(contextOptions = {}) {
  let context;
  const up = usingSite(async ({ browser }) => {
    context = await browser.newContext({ viewport: { width: 1024, height: 768 }, ...contextOptions });
  });
  return {
    async open(t, { window = false } = {}) {
      const own = window
        ? await up.browser.newContext({ viewport: { width: 1024, height: 768 }, ...contextOptions })
        : null;
      const page = await openProgramIn(own || context, up.site.url);
      t.after(async () => {
        await page.close();
        await own?.close();
        assert.deepEqual(page.errors, [], 'the page logged errors');
      });
      return new Program(page);
    },
  };
}

// Polls `check` until it gives something other than false, null or undefined, and returns
// that; fails with `what` after `timeout` milliseconds.
export async function until(check, what, timeout = 10000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value !== false && value !== null && value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${what}`);
    await new Promise((done) => setTimeout(done, 20));
  }
}

// The page with the program, worked through its windows and controls by their names: the
// forms' (Form1, Form2) and the components' (Button1, SpeedButton1, ...).
export class Program {
  constructor(page) {
    this.page = page;
  }

  window(form) {
    return this.page.locator(`dialog.vk-form[data-name="${form}"]`);
  }

  control(form, name) {
    return this.window(form).locator(`.vk-control[data-name="${name}"]`);
  }

  // The element's rectangle on the page.
  async rect(locator) {
    return locator.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
  }

  // A control's box in its parent's client area (the form's, or the panel's it lies on).
  async box(form, name) {
    return this.control(form, name).evaluate((el) => {
      const r = el.getBoundingClientRect();
      const p = el.parentElement.getBoundingClientRect();
      return { left: r.left - p.left, top: r.top - p.top, width: r.width, height: r.height };
    });
  }

  // The page's point at `dx`, `dy` from the control's top left corner; its centre by default.
  async point(form, name, dx, dy) {
    const r = await this.rect(this.control(form, name));
    return {
      x: r.left + (dx ?? Math.floor(r.width / 2)),
      y: r.top + (dy ?? Math.floor(r.height / 2)),
    };
  }

  // A window's close box.
  closeBox(form) {
    return this.window(form).locator('.vk-titlebar .vk-close');
  }

  // The centre of an element on the page.
  async centre(locator) {
    const r = await this.rect(locator);
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }

  async click(form, name, dx, dy) {
    const { x, y } = await this.point(form, name, dx, dy);
    await this.page.mouse.click(x, y);
  }

  async isOpen(form) {
    return this.window(form).evaluate((el) => el.open);
  }

  async checked() {
    return this.window('Form1').evaluate((form) =>
      [...form.querySelectorAll('label.vk-radio')].filter((l) => l.querySelector('input').checked)
        .map((l) => l.dataset.name));
  }

  // Where the focus is: the control's name, or the window's, or what else holds it.
  async focused() {
    return this.page.evaluate(() => {
      const el = document.activeElement;
      if (!el || el === document.body) return 'body';
      const named = el.closest('[data-name]');
      if (!named) return el.id || el.className || el.tagName;
      const form = el.closest('dialog.vk-form');
      return named === form ? form.dataset.name : `${form.dataset.name}.${named.dataset.name}`;
    });
  }

  // The verdict's lines as the page renders them, or null while the panel is hidden.
  async verdict() {
    return this.control('Form1', 'Label4').evaluate((el) =>
      el.closest('[hidden]') ? null : el.innerText.split('\n'));
  }

  // Lets what the last input set off run out: a frame and a turn of the page's loop.
  // Until the page has drawn what it was last asked to, images included: the taskbar's icon is
  // fetched only when the taskbar first shows.
  async settle() {
    await this.page.evaluate(async () => {
      await Promise.all([...document.images].filter((image) => image.src)
        .map((image) => image.decode().catch(() => {})));
      await new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
    });
  }

  async openPrompt() {
    await this.click('Form1', 'Button2');
    await until(() => this.isOpen('Form2'), 'the prompt to open');
  }

  // «Да»'s place in the prompt's client area.
  async yesPlace() {
    const { left, top } = await this.box('Form2', 'SpeedButton1');
    return { left, top };
  }

  // The point of the page nearest «Да»'s centre where the pointer is over it rather than
  // over «Нет», which lies on top of it; null if «Нет» hides it all.
  async yesPoint() {
    const [yes, no] = await this.page.evaluate(() =>
      ['SpeedButton1', 'SpeedButton2'].map((name) => {
        const r = document.querySelector(`dialog[data-name="Form2"] [data-name="${name}"]`)
          .getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      }));
    return yesPointOf(yes, no);
  }
}

// The point of «Да»'s rectangle nearest its centre that «Нет»'s leaves uncovered: the rest of
// the prompt lies beneath them both. `avoid`, if given, is a point not to take: where the
// last press was, since a press where the pointer already is moves nothing.
export function yesPointOf(yes, no, avoid = null) {
  const inside = (r, x, y) => x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
  const cx = Math.floor(yes.left + yes.width / 2), cy = Math.floor(yes.top + yes.height / 2);
  let best = null;
  for (let y = Math.ceil(yes.top); y < yes.top + yes.height; y++) {
    for (let x = Math.ceil(yes.left); x < yes.left + yes.width; x++) {
      const d = (x - cx) ** 2 + (y - cy) ** 2;
      const avoided = avoid && avoid.x === x && avoid.y === y;
      if ((!best || d < best.d) && !inside(no, x, y) && !avoided) best = { x, y, d };
    }
  }
  return best && { x: best.x, y: best.y };
}

// axe-core's rules (pinned in package-lock.json) on the page as it is: each violation, with
// where. The rules go in over the DevTools protocol, which the page's Content-Security-Policy
// does not govern; a script element of them would be inline, which it refuses.
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
export async function axeViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  return page.evaluate(async () =>
    (await window.axe.run(document)).violations.map((v) =>
      `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
}

// axe-core finds nothing to fault on the question, the verdict and the prompt, in the page's
// colours and in forced colours: a subtest of `t` each, on `program`'s pages.
export async function noAxeViolations(t, program) {
  const states = {
    question: async () => {},
    verdict: async (user) => {
      await user.click('Form1', 'Button1');
      await until(() => user.verdict(), 'the verdict');
    },
    prompt: (user) => user.openPrompt(),
  };
  for (const forcedColors of ['none', 'active']) {
    for (const [name, act] of Object.entries(states)) {
      await t.test(`${name}, forced colours ${forcedColors}`, async (t) => {
        const user = await program.open(t);
        await user.page.emulateMedia({ forcedColors });
        await act(user);
        await user.settle();
        assert.deepEqual(await axeViolations(user.page), []);
      });
    }
  }
}
