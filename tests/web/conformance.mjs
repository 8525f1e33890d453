// The forms layer's conformance suite on the web port (tests/conformance/, its driver web.cpp)
// in headless chromium: serves the suite's site, opens it and gives the page the input that its
// driver asks for through window.vkInput, with the browser's own mouse, touch screen and
// keyboard. Prints what the suite prints (doctest's report) and exits with its status.
//
//   node conformance.mjs [doctest's options...]     e.g. -tc='*modal*' -s
//
//   VK_SITE  the suite's site (build-web/tests/conformance-site), set by CTest

import { decodePng } from './png.mjs';
import { launch, serve } from './site.mjs';

// Many times what a run takes (some 10 s); past it, the suite is taken to hang (a loop waiting
// for input that never comes, say) and the run fails, saying what the page shows.
const DEADLINE_MS = 5 * 60 * 1000;

// What the driver asks for: the pointer at page points, a tap, a key, a frame drawn, or
// whether anything but the face is drawn in a rectangle of the page.
function inputs(page, cdp) {
  let held = false;
  const mouse = (type, { x, y }) => cdp.send('Input.dispatchMouseEvent', {
    type, x, y,
    button: type === 'mouseMoved' && !held ? 'none' : 'left',
    buttons: held ? 1 : 0,
    clickCount: type === 'mouseMoved' ? 0 : 1,
  });
  const ops = {
    move: (r) => mouse('mouseMoved', r),
    press: (r) => { held = true; return mouse('mousePressed', r); },
    release: (r) => { held = false; return mouse('mouseReleased', r); },
    click: async (r) => { await ops.move(r); await ops.press(r); await ops.release(r); },
    tap: (r) => page.touchscreen.tap(r.x, r.y),
    key: (r) => page.keyboard.press(r.key),
    frame: () => page.evaluate(() => new Promise((done) =>
      requestAnimationFrame(() => requestAnimationFrame(() => done())))),
    ink: async (r) => {
      const clip = { x: r.x, y: r.y, width: r.width, height: r.height };
      const png = await page.screenshot({ clip });
      const { channels, pixels } = decodePng(png);
      for (let i = 0; i < pixels.length; i += channels) {
        if (pixels[i] !== r.face[0] || pixels[i + 1] !== r.face[1] || pixels[i + 2] !== r.face[2])
          return true;
      }
      return false;
    },
  };
  return async (request) => {
    const op = ops[request.op];
    if (!op) throw new Error(`no such input: ${request.op}`);
    return (await op(request)) ?? null;
  };
}

async function main() {
  const args = process.argv.slice(2);
  if (!process.stdout.isTTY && !args.some((a) => /^--?(nc|no-colors)/.test(a)))
    args.push('--no-colors=true');
  // Its page is a test's, with its command line in an inline script.
  const site = await serve(undefined, { policy: null });
  const browser = await launch();
  let status = 1;
  try {
    const context = await browser.newContext({
      viewport: { width: 1024, height: 768 },
      hasTouch: true,
    });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const errors = [];
    page.on('console', (message) => {
      const text = message.text();
      if (message.type() === 'error') process.stderr.write(text + '\n');
      else process.stdout.write(text + '\n');
    });
    page.on('pageerror', (error) => {
      errors.push(error.message);
      process.stderr.write(`the page: ${error.stack || error.message}\n`);
    });
    await page.exposeFunction('vkInput', inputs(page, cdp));
    const query = args.map((a) => `arg=${encodeURIComponent(a)}`).join('&');
    await page.goto(site.url + (query ? `?${query}` : ''));
    const crashed = new Promise((done) => page.once('crash', () => done(null)));
    const ended = await Promise.race([crashed, page.waitForFunction(
      () => document.documentElement.dataset.exitStatus, null,
      { timeout: DEADLINE_MS, polling: 100 }).catch(() => undefined)]);
    if (ended === null) {
      process.stderr.write('conformance: the page crashed\n');
    } else if (!ended) {
      const windows = await page.evaluate(() => [...document.querySelectorAll('dialog[open]')]
        .map((d) => {
          const text = d.querySelector('.vk-message-text')?.textContent;
          return `«${d.querySelector('.vk-caption')?.textContent}»` + (text ? `: ${text}` : '');
        }));
      process.stderr.write(`conformance: the suite did not end within ${DEADLINE_MS / 1000} s; ` +
        `the windows shown: ${windows.join(', ') || 'none'}\n`);
    } else {
      status = Number(await ended.jsonValue());
      if (errors.length && status === 0) status = 1;
    }
  } finally {
    await browser.close();
    await site.close();
  }
  process.exitCode = status;
}

await main();
