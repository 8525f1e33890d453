// The browser tour: the program in headless chromium, taken through the quiz and the prompt
// with the real pointer, keyboard and a finger, on a desktop-sized page and on a phone's. It
// saves a screenshot of each step and prints its path, and a PASS or FAIL line for what each
// step expects to see (SKIP where the program's own chance left nothing to check); it exits
// non-zero on a failure.
//
//   node tour.mjs OUTDIR [URL]
//
// With no URL it serves VK_SITE (the build's site/) itself from 127.0.0.1.

import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';

import { launch, serve } from './site.mjs';

const [outArg, urlArg] = process.argv.slice(2);
if (!outArg) {
  console.error('usage: node tour.mjs OUTDIR [URL]');
  process.exit(2);
}
const out = resolve(outArg);
await mkdir(out, { recursive: true });

let failures = 0;
const check = (what, ok) => {
  console.log(`${ok ? 'PASS' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
};
const skip = (what, why) => console.log(`SKIP ${what} (${why})`);

// Where «Нет» has come to cover all of «Да», no pointer can reach it again: this is the one
// outcome of a jump the tour cannot go on from.
const UNDER_NO = '«Да» lies wholly under «Нет»';

const windowOf = (page, caption) =>
  page.locator('dialog.vk-form[open]').filter({ has: page.locator(`.vk-caption:text-is("${caption}")`) });
const control = (page, name) => page.locator(`[data-name="${name}"]`);
const centre = async (locator) => {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
};
const wholeOnScreen = async (page, locator) => {
  const box = await locator.boundingBox();
  const size = page.viewportSize();
  return box && box.x >= 0 && box.y >= 0 && box.x + box.width <= size.width &&
    box.y + box.height <= size.height;
};

// Moves the pointer onto «Да» until it jumps to a place under the pointer; the point, or null
// if «Да» comes to lie wholly under «Нет».
const landUnderPointer = async (page, da) => {
  for (let i = 0; i < 500; i++) {
    const at = await moveOnto(page, da);
    if (!at) return null;
    const under = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.dataset.name, at);
    if (under === 'SpeedButton1') return at;
  }
  throw new Error('«Да» never landed under the pointer');
};

// A point of the control that nothing lies over («Нет» lies over «Да» where they overlap),
// other than `avoid`: its centre if that is free, else the first free point of a grid over
// it; null if nothing of it is free.
const freePoint = async (locator, avoid = null) => {
  const at = await centre(locator);
  return locator.evaluate((el, { centrePoint, avoid }) => {
    const mine = (x, y) => {
      if (avoid && x === avoid.x && y === avoid.y) return false;
      const hit = document.elementFromPoint(x, y);
      return hit === el || el.contains(hit);
    };
    if (mine(centrePoint.x, centrePoint.y)) return centrePoint;
    const r = el.getBoundingClientRect();
    for (let y = Math.ceil(r.top) + 2; y < r.bottom - 1; y += 3)
      for (let x = Math.ceil(r.left) + 2; x < r.right - 1; x += 3)
        if (mine(x, y)) return { x, y };
    return null;
  }, { centrePoint: at, avoid });
};

// Moves the pointer onto a point of the control that nothing lies over; the point, or null
// (and the pointer stays) if nothing of it is free.
let pointer = { x: -1, y: -1 };
const moveOnto = async (page, locator) => {
  const at = await freePoint(locator);
  if (!at) return null;
  if (at.x === pointer.x && at.y === pointer.y) at.x += 1;
  await page.mouse.move(at.x, at.y);
  pointer = at;
  return at;
};

let step = 0;
const shot = async (page, name) => {
  step += 1;
  const path = join(out, `${String(step).padStart(2, '0')}-${name}.png`);
  await page.screenshot({ path });
  console.log(path);
};

async function desktop(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
  await page.goto(url);
  const main = windowOf(page, 'Вокринта');
  await main.waitFor();
  check('the page is titled Vokrinta', (await page.title()) === 'Vokrinta');
  await shot(page, 'question');

  await control(page, 'RadioButton3').click();
  await control(page, 'Button1').click();
  const verdict = control(page, 'Label4');
  check('«Ответить» shows the verdict for 4',
    (await verdict.textContent()).startsWith('Ответ неправильный.'));
  await shot(page, 'verdict');
  await control(page, 'Button3').click();
  check('«Ну ладно» keeps the choice', await control(page, 'RadioButton3').locator('input').isChecked());

  await control(page, 'Button2').click();
  const prompt = windowOf(page, 'Ответ');
  await prompt.waitFor();
  await shot(page, 'prompt');
  const da = control(page, 'SpeedButton1');
  let jumps = 0, covered = false;
  for (let i = 0; i < 5 && !covered; i++) {
    const before = await da.boundingBox();
    covered = !(await moveOnto(page, da));
    const after = await da.boundingBox();
    if (after.x !== before.x || after.y !== before.y) jumps += 1;
  }
  if (covered) skip('«Да» jumps away from the pointer five times in five', UNDER_NO);
  else check('«Да» jumps away from the pointer five times in five', jumps === 5);
  await shot(page, 'prompt-after-moves');
  for (const key of ['Enter', 'Escape', 'Escape', ' '])
    await page.keyboard.press(key);
  check('Enter, Esc twice and Space leave the prompt open', await prompt.isVisible());

  // «Да» can be pressed only once it lands under a pointer that then stays still.
  const landed = covered ? null : await landUnderPointer(page, da);
  if (landed) {
    await page.mouse.down();
    const from = await da.boundingBox();
    await page.mouse.move(landed.x + 400, landed.y + 200, { steps: 4 });
    const to = await da.boundingBox();
    await shot(page, 'press-dragged-out');
    await page.mouse.up();
    check('a press on «Да» dragged out of the prompt still makes it jump',
      from.x !== to.x || from.y !== to.y);
  } else {
    skip('a press on «Да» dragged out of the prompt still makes it jump', UNDER_NO);
  }

  await control(page, 'SpeedButton2').click();
  await prompt.waitFor({ state: 'hidden' });
  check('«Нет» closes the prompt', !(await prompt.isVisible()));
  await control(page, 'Button2').click();
  await prompt.waitFor();
  await shot(page, 'prompt-again');
  await prompt.locator('.vk-close').click();
  await prompt.waitFor({ state: 'hidden' });
  check('the close box closes the prompt', !(await prompt.isVisible()));

  await main.locator('.vk-close').click();
  await page.waitForFunction(() => document.documentElement.dataset.exitStatus !== undefined);
  check('closing the question window ends the program with status 0',
    (await page.evaluate(() => document.documentElement.dataset.exitStatus)) === '0');
  await shot(page, 'ended');
  await page.close();
}

async function phone(browser, url) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2,
  });
  const page = await context.newPage();
  await page.goto(url);
  const main = windowOf(page, 'Вокринта');
  await main.waitFor();
  check('on a phone the question window is whole on the screen', await wholeOnScreen(page, main));
  await shot(page, 'phone-question');
  await control(page, 'RadioButton5').tap();
  await control(page, 'Button1').tap();
  await shot(page, 'phone-verdict');
  await control(page, 'Button3').tap();
  await control(page, 'Button2').tap();
  const prompt = windowOf(page, 'Ответ');
  await prompt.waitFor();
  check('on a phone the prompt is whole on the screen', await wholeOnScreen(page, prompt));
  await shot(page, 'phone-prompt');
  const da = control(page, 'SpeedButton1');
  let missed = 0;
  // A finger lifted and put down again on the very pixel it left moves nothing, so «Да» may
  // stay; and where «Нет» covers all of «Да», there is nothing of it to tap.
  let last = null;
  for (let i = 0; i < 10; i++) {
    const at = await freePoint(da, last);
    if (at) {
      await page.touchscreen.tap(at.x, at.y);
      last = at;
    }
    if (await prompt.isVisible()) missed += 1;
  }
  check('ten taps aimed at «Да» press nothing', missed === 10);
  await shot(page, 'phone-prompt-after-taps');
  await control(page, 'SpeedButton2').tap();
  await prompt.waitFor({ state: 'hidden' });
  await context.close();
}

const site = urlArg ? null : await serve();
const browser = await launch();
try {
  await desktop(browser, urlArg || site.url);
  await phone(browser, urlArg || site.url);
} catch (error) {
  check(`the tour went to its end (${error.message.split('\n')[0]})`, false);
} finally {
  await browser.close();
  await site?.close();
}
console.log(failures ? `${failures} check(s) failed` : 'every check passed');
process.exit(failures ? 1 : 0);
