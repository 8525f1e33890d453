// The random run in the browser: both windows take random pointer moves, presses, releases,
// clicks, drags, a finger's taps, keys (the window menu's among them), the title-bar boxes,
// the taskbar button and, once the program has ended, the page's button that starts it
// again; after every event the program's invariants hold, as the desktop's random run
// (tests/random_run/) checks them there.
//
//   VK_SEED    the run's seed (it is printed; a failure names it and the event)
//   VK_EVENTS  how many events (default 10000)
//   VK_LANES   how many runs side by side share them (default 4), the seeds VK_SEED, VK_SEED + 1...
//   VK_HEAP    a number N: every N events (and at the start and the end) the page's garbage is
//              collected and its JavaScript heap printed, with the program's WebAssembly memory,
//              the page's DOM nodes and listeners and the events a second so far
//   VK_ONE_PROGRAM=1  each run keeps one program for all its events: what would end it (a
//              press on the question window's close box or on its window menu's «Закрыть»,
//              Alt+F4 in it, Enter or Space on that «Закрыть») is left out, so nothing starts it
//              again, and its ending all the same is a fault. With VK_HEAP, it shows whether one
//              long-lived program's heap grows. Off, the run ends and restarts the program
//              every hundred events or so, each time on a new page.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { until, usingProgram } from './program.mjs';

const program = usingProgram({ hasTouch: true });

const EVENTS = Number(process.env.VK_EVENTS ?? 10000);
const SEED = process.env.VK_SEED ? Number(process.env.VK_SEED) >>> 0 : (Date.now() % 1000000007) >>> 0;
const HEAP = Number(process.env.VK_HEAP ?? 0);
const LANES = Math.max(1, Number(process.env.VK_LANES ?? 4));
const ONE_PROGRAM = process.env.VK_ONE_PROGRAM === '1';
const WIDTH = 1024, HEIGHT = 768;
const HANG = 30000;

// mulberry32: the run's own random source, so that a seed gives the same run again.
function random(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n) => Math.floor(next() * n);
  return {
    below,
    between: (low, high) => low + below(high - low + 1),
    percent: (chance) => below(100) < chance,
    pick: (list) => list[below(list.length)],
    // The index of one of `weights`, picked in proportion to them.
    weighted(weights) {
      let roll = below(weights.reduce((a, b) => a + b, 0));
      for (let i = 0; i < weights.length; i++) {
        if (roll < weights[i]) return i;
        roll -= weights[i];
      }
      return weights.length - 1;
    },
  };
}

// Watches «Да» from inside the page, for the whole of a program's life: how often a move over
// it left it where it was (a jump that lands where it was: once in 14,000), and each time it
// sank under a press, whether that was under a still pointer, the only way the desktop lets
// it be pressed. Set up again after each start.
function watchYes() {
  const yes = () => document.querySelector('dialog[data-name="Form2"] [data-name="SpeedButton1"]');
  const place = (el) => `${el.offsetLeft},${el.offsetTop}`;
  // `last` is where the mouse last was: a finger's taps do not move it.
  const w = { stayed: 0, moves: 0, faults: [], last: null };
  window.vkWatch = w;
  let before = null, pressAt = null;
  // Before any of the page's own listeners, and after them all.
  document.addEventListener('pointermove', (e) => {
    const el = yes();
    before = el && (e.target === el || el.hasPointerCapture(e.pointerId)) ? place(el) : null;
  }, true);
  window.addEventListener('pointermove', (e) => {
    const el = yes();
    if (before !== null && el) {
      w.moves++;
      if (place(el) === before) w.stayed++;
    }
    before = null;
    if (e.pointerType === 'mouse') w.last = { x: e.clientX, y: e.clientY };
  });
  document.addEventListener('pointerdown', (e) => {
    const el = yes();
    pressAt = el && {
      place: place(el),
      still: e.pointerType === 'mouse' && w.last && w.last.x === e.clientX && w.last.y === e.clientY,
      touch: e.pointerType !== 'mouse',
    };
  }, true);
  window.addEventListener('pointerdown', (e) => {
    const el = yes();
    if (e.pointerType === 'mouse') w.last = { x: e.clientX, y: e.clientY };
    if (!pressAt || !el) return;
    if (el.classList.contains('vk-down')) {
      // A finger tells «Да» of a move before its press: it sinks only if that left it put.
      const stayed = place(el) === pressAt.place;
      if (pressAt.touch && stayed) w.stayed++;
      if (!(stayed && (pressAt.still || pressAt.touch)))
        w.faults.push(`«Да» sank under a ${e.pointerType} press at ${e.clientX},${e.clientY} ` +
          `that ${pressAt.still ? 'did not move' : 'moved'} there, «Да» from ${pressAt.place} to ${place(el)}`);
    }
    pressAt = null;
  });
}

// The page's state, with what is wrong with it: everything the next event aims at, and the
// invariants.
function look() {
  const form = (name) => document.querySelector(`dialog.vk-form[data-name="${name}"]`);
  const rect = (el) => {
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  };
  const shown = (el) => el && el.checkVisibility() && rect(el).width > 0 ? rect(el) : null;
  // A page that has started the program again (a key on the button that does) is new:
  // the run sets its watch up once the program is up.
  if (!window.vkWatch) return { fresh: true };
  const faults = [];
  const ended = document.documentElement.dataset.exitStatus;
  const again = document.querySelector('button.vk-start');
  const taskbar = document.getElementById('vk-taskbar');
  const minimized = !!taskbar && !taskbar.hidden;
  const question = form('Form1'), prompt = form('Form2');
  const state = {
    ended, again: shown(again), taskbar: minimized ? shown(document.getElementById('vk-taskbar-button')) : null,
    promptUp: !!prompt?.open, questionUp: !!question?.open,
    menu: [...document.querySelectorAll('.vk-menu .vk-menuitem')].map(rect),
    targets: {}, windows: {}, boxes: {}, watch: window.vkWatch, enders: [], endingKeys: [],
  };
  if (ended !== undefined) {
    if (ended !== '0') faults.push(`the program ended with status ${ended}`);
    if (document.querySelector('dialog.vk-form[open]')) faults.push('a window is open after the end');
    if (!again) faults.push('no button to start again after the end');
    return { state, faults };
  }
  if (!question || !prompt) {
    faults.push('a window is missing');
    return { state, faults };
  }
  for (const [name, el] of [['Form1', question], ['Form2', prompt]]) {
    if (!el.open) continue;
    state.windows[name] = rect(el);
    state.boxes[name] = [...el.querySelectorAll('.vk-titlebar .vk-minimize, .vk-titlebar .vk-close')]
      .filter((b) => !b.hidden).map(rect);
    for (const c of el.querySelectorAll('.vk-control[data-name]')) {
      if (c.closest('[hidden]')) continue;
      state.targets[`${name}.${c.dataset.name}`] = rect(c);
    }
  }

  // What would end the program: a press on the question window's close box (over all it
  // takes a finger on) or on its window menu's «Закрыть», and the keys that close it from
  // where the focus is (Alt+F4 anywhere in it: its Alt closes the menu, giving the window the
  // focus back for its F4).
  if (question.open) {
    const close = question.querySelector('.vk-titlebar .vk-close');
    if (!close.hidden) state.enders.push(rect(close), rect(close.querySelector('.vk-hit')));
    const item = question.querySelector('.vk-menu .vk-menuitem[aria-keyshortcuts="Alt+F4"]:not([aria-disabled])');
    if (item) state.enders.push(rect(item));
    state.enders = state.enders.filter((r) => r.width > 0 && r.height > 0);
    const focus = document.activeElement;
    if (question.contains(focus)) state.endingKeys.push('Alt+F4');
    if (item && focus === item) state.endingKeys.push('Enter', 'Space');
  }

  // At most one prompt, modal whenever it is shown, and no other modal window.
  const dialogs = document.querySelectorAll('dialog.vk-form[data-name="Form2"]');
  if (dialogs.length !== 1) faults.push(`${dialogs.length} prompts`);
  const modal = [...document.querySelectorAll('dialog.vk-form')].filter((d) => d.matches(':modal'));
  if (modal.length > 1) faults.push(`${modal.length} modal windows`);
  if (modal.some((d) => d !== prompt)) faults.push(`${modal.find((d) => d !== prompt).dataset.name} is modal`);
  if (prompt.open !== prompt.matches(':modal')) faults.push('the prompt is shown but not modal');
  if (prompt.open && !question.open) faults.push('the prompt is shown without the question window');
  if (prompt.open && !question.inert) faults.push('the question window takes input under the prompt');
  // The question window is up, or put away in the taskbar button.
  if (!question.open && !minimized) faults.push('the question window is gone, yet the program goes on');
  if (question.open && minimized) faults.push('the taskbar button shows with the windows up');

  // «Да» lands only inside the prompt, at 0..139 x 0..99.
  const yes = prompt.querySelector('[data-name="SpeedButton1"]');
  if (yes.offsetLeft < 0 || yes.offsetLeft > 139 || yes.offsetTop < 0 || yes.offsetTop > 99)
    faults.push(`«Да» is at ${yes.offsetLeft},${yes.offsetTop}, outside 0..139 x 0..99`);
  if (prompt.open) {
    const y = rect(yes), c = rect(prompt.querySelector('.vk-client'));
    if (y.left < c.left || y.top < c.top || y.left + y.width > c.left + c.width + 0.5 ||
        y.top + y.height > c.top + c.height + 0.5)
      faults.push(`«Да» (${y.left},${y.top} ${y.width}x${y.height}) lies outside the prompt ` +
        `(${c.left},${c.top} ${c.width}x${c.height})`);
  }

  // Exactly one answer checked.
  const checked = [...question.querySelectorAll('label.vk-radio input')].filter((i) => i.checked);
  if (checked.length !== 1) faults.push(`${checked.length} answers are checked`);

  // No correct answer: a verdict shown is one of the wrong ones.
  const verdict = question.querySelector('[data-name="Label4"]');
  if (verdict && !verdict.closest('[hidden]') && !verdict.textContent.startsWith('Ответ неправильный.'))
    faults.push(`the verdict reads ${JSON.stringify(verdict.textContent)}`);

  const w = window.vkWatch;
  if (!w) faults.push('the watch on «Да» is not set up');
  else {
    faults.push(...w.faults);
    w.faults.length = 0;
    // A jump lands where it was once in 14,000: far more often, «Да» does not jump.
    if (w.stayed > 3 + w.moves / 2000) faults.push(`«Да» stayed put on ${w.stayed} of ${w.moves} moves over it`);
  }
  return { state, faults };
}

const KEYS = [
  ['Tab', 14], ['Shift+Tab', 8], ['ArrowUp', 5], ['ArrowDown', 5], ['ArrowLeft', 5],
  ['ArrowRight', 5], ['Space', 14], ['Enter', 8], ['Escape', 5], ['Home', 2], ['End', 2],
  ['Shift+F10', 3], ['ContextMenu', 2], ['Alt+Space', 1], ['Alt+F4', 2], ['KeyA', 4], ['Alt+KeyN', 1],
  ['F10', 1],
];

// One run of `events` events from `seed`, on a page of its own; what it got to.
async function lane(t, seed, events, stopped) {
  const user = await program.open(t, { window: true });
  const { page } = user;
  const cdp = await page.context().newCDPSession(page);
  t.after(() => cdp.detach().catch(() => {}));
  const rng = random(seed);
  const latest = [];
  const counts = { programs: 1, ends: 0, prompts: 0, jumps: 0, verdicts: 0, minimized: 0, taps: 0, menus: 0, leftOut: 0 };
  let pointer = { x: rng.below(WIDTH), y: rng.below(HEIGHT) };
  const held = new Set();

  const start = async () => {
    await page.evaluate(watchYes);
    held.clear();
  };
  await start();
  const heap = async (n, began) => {
    await cdp.send('HeapProfiler.collectGarbage');
    const { usedSize, totalSize } = await cdp.send('Runtime.getHeapUsage');
    const { nodes, jsEventListeners } = await cdp.send('Memory.getDOMCounters');
    // The program's own memory, which only grows.
    const wasm = await page.evaluate(() => globalThis.Module?.HEAPU8?.length ?? 0);
    const rate = n ? ` (${(n / ((Date.now() - began) / 1000)).toFixed(1)} events a second)` : '';
    const mb = (bytes) => (bytes / 1048576).toFixed(2);
    console.log(`random run: seed ${seed}: heap after ${n} events: ${mb(usedSize)} MB used of ` +
      `${mb(totalSize)} MB, WebAssembly memory ${mb(wasm)} MB, ${nodes} DOM nodes, ` +
      `${jsEventListeners} listeners, ${counts.programs} program${counts.programs > 1 ? 's' : ''}${rate}`);
  };

  let { state } = await page.evaluate(look);
  let yesPlace = state.targets['Form2.SpeedButton1'];
  let verdictUp = false;
  let before = state;
  const fail = (n, what) => {
    // Another run has failed, and its end closes this one's page too.
    if (stopped.at) throw new Error(`seed ${seed} stopped at event ${n}: another run failed`);
    stopped.at = n;
    const windows = Object.entries(before.windows).map(([name, r]) =>
      `${name} at ${r.left},${r.top} ${r.width}x${r.height}`).join(', ') || 'none';
    const message = `event ${n} of seed ${seed}: ${what}\n  replay: VK_SEED=${seed} VK_LANES=1 VK_EVENTS=${n}\n` +
      `  before it, the windows up: ${windows}${before.menu.length ? ', a window menu open' : ''}\n` +
      `  the latest events, the last one sent last:\n${latest.map((l) => `    ${l}`).join('\n')}`;
    // At once, too: a page that hangs may hold up the test's end.
    console.log(`random run: FAILED at ${message}`);
    assert.fail(message);
  };

  const clamp = (p) => ({ x: Math.max(0, Math.min(WIDTH - 1, Math.round(p.x))), y: Math.max(0, Math.min(HEIGHT - 1, Math.round(p.y))) });
  const within = (r, edge = false) => {
    if (!r) return null;
    const w = Math.max(1, Math.floor(r.width)), h = Math.max(1, Math.floor(r.height));
    const x = edge ? rng.pick([0, w - 1]) : rng.below(w);
    return clamp({ x: r.left + x, y: r.top + rng.below(h) });
  };
  // A point to aim at: mostly on a control that does something, often on or near a window,
  // sometimes anywhere on the page.
  const aim = () => {
    const kind = rng.weighted([60, 25, 15]);
    if (kind === 0) {
      let name;
      if (state.menu.length && rng.percent(50)) return within(rng.pick(state.menu));
      if (state.promptUp) {
        name = ['Form2.SpeedButton1', 'Form2.SpeedButton2', 'Form2.Label1', 'question'][rng.weighted([45, 8, 4, 12])];
        if (name === 'question') name = rng.pick(['Form1.Button2', 'Form1.RadioButton1', 'Form1.RadioButton3', 'Form1.RadioButton5']);
      } else {
        name = rng.pick([
          ...Array(8).fill().map((_, i) => `Form1.RadioButton${(i % 5) + 1}`),
          'Form1.Button1', 'Form1.Button1', 'Form1.Button1', 'Form1.Button2', 'Form1.Button2',
          'Form1.Button2', 'Form1.Button2', 'Form1.Button3', 'Form1.Button3', 'Form1.Label4', 'Form1.Label1',
        ]);
      }
      const r = state.targets[name];
      if (r) return within(r, rng.percent(10));
    }
    if (kind <= 1) {
      const r = state.windows[state.promptUp && rng.percent(70) ? 'Form2' : 'Form1'];
      if (r) return clamp({ x: rng.between(r.left - 20, r.left + r.width + 19), y: rng.between(r.top - 20, r.top + r.height + 19) });
    }
    return { x: rng.below(WIDTH), y: rng.below(HEIGHT) };
  };

  const mouse = page.mouse;
  const moveTo = async (p) => { pointer = p; await mouse.move(p.x, p.y); };
  const someButton = () => ['left', 'right', 'middle'][rng.weighted([80, 15, 5])];
  const press = async (button) => {
    if (held.has(button)) return;
    held.add(button);
    await mouse.down({ button });
  };
  const release = async (button) => {
    if (!held.has(button)) return;
    held.delete(button);
    await mouse.up({ button });
  };
  const releaseAll = async () => { for (const b of [...held]) await release(b); };

  // With one program for the run, a press on what would end it is left out: `leftOut(what, p)`
  // when the press at `p` would, and the words for it, else null. The browser takes a finger's
  // tap that lands near a button for one on it (some 10 pixels round the close box's span).
  const leftOut = (what, p, near = what === 'a tap' ? 12 : 1) => {
    if (!ONE_PROGRAM || !state.enders.some((r) => p.x >= r.left - near && p.x <= r.left + r.width + near &&
      p.y >= r.top - near && p.y <= r.top + r.height + near)) return null;
    counts.leftOut++;
    return `left out: ${what} at ${p.x},${p.y}, which would end the program`;
  };

  // Sends one event; returns its words.
  const send = async () => {
    if (state.ended !== undefined) {
      // The program has ended: the page's button starts it again, now or after a few events
      // that find nothing to work.
      if (state.again && rng.percent(70)) {
        await releaseAll();
        await moveTo(within(state.again));
        await mouse.click(pointer.x, pointer.y);
        await page.waitForSelector('dialog.vk-form[open]');
        await start();
        counts.programs++;
        return 'start again';
      }
    }
    if (state.taskbar && rng.percent(30)) {
      const at = within(state.taskbar);
      await moveTo(at);
      await mouse.click(at.x, at.y);
      return `the taskbar button at ${at.x},${at.y}`;
    }
    const kind = rng.weighted([30, 6, 4, 8, 18, 6, 2, 6, 16, 4, 1]);
    switch (kind) {
      case 0: { const at = aim(); await moveTo(at); return `move to ${at.x},${at.y}`; }
      case 1: {
        const at = aim(), b = someButton();
        const out = leftOut(`a press of ${b}`, at);
        if (out) return out;
        await moveTo(at);
        await press(b);
        return `press ${b} at ${at.x},${at.y}`;
      }
      case 2: {
        const b = someButton();
        const out = leftOut(`a press of ${b}`, pointer);
        if (out) return out;
        await press(b);
        return `press ${b} where the pointer is, ${pointer.x},${pointer.y}`;
      }
      case 3: {
        if (!held.size) { const at = aim(); await moveTo(at); return `move to ${at.x},${at.y}`; }
        const b = [...held][0];
        const at = rng.percent(50) ? pointer : aim();
        await moveTo(at);
        await release(b);
        return `release ${b} at ${at.x},${at.y}`;
      }
      case 4: {
        const at = aim(), b = rng.percent(90) ? 'left' : someButton();
        const out = leftOut(`a click of ${b}`, at);
        if (out) return out;
        await moveTo(at);
        await press(b);
        await release(b);
        return `click ${b} at ${at.x},${at.y}`;
      }
      case 5: {
        const from = aim(), moves = rng.between(1, 6);
        const out = leftOut('a drag', from);
        if (out) return out;
        await moveTo(from);
        await press('left');
        for (let i = 0; i < moves; i++) await moveTo(aim());
        await release('left');
        return `drag from ${from.x},${from.y}, ${moves} moves, to ${pointer.x},${pointer.y}`;
      }
      case 6: {
        const at = aim();
        const out = leftOut('a double click', at);
        if (out) return out;
        await releaseAll();
        await moveTo(at);
        await mouse.click(at.x, at.y, { clickCount: 2 });
        return `double click at ${at.x},${at.y}`;
      }
      case 7: {
        // A finger, which leaves the mouse where it is.
        const at = aim();
        const out = leftOut('a tap', at);
        if (out) return out;
        await releaseAll();
        await page.touchscreen.tap(at.x, at.y);
        counts.taps++;
        return `tap at ${at.x},${at.y}`;
      }
      case 8: {
        let [key] = KEYS[rng.weighted(KEYS.map(([, w]) => w))];
        // Alt+F4 in the question window ends the program: now and then only.
        if (key === 'Alt+F4' && !state.promptUp && rng.percent(60)) key = 'Tab';
        if (ONE_PROGRAM && state.endingKeys.includes(key)) {
          counts.leftOut++;
          return `left out: key ${key}, which would end the program`;
        }
        if (key === 'Shift+F10' || key === 'ContextMenu' || key === 'Alt+Space') counts.menus++;
        await page.keyboard.press(key);
        return `key ${key}`;
      }
      case 9: {
        // A title-bar box of a window that is up: the prompt's mostly, when it is.
        const form = state.promptUp && rng.percent(85) ? 'Form2' : 'Form1';
        const boxes = state.boxes[form];
        if (!boxes?.length) return 'no title-bar box to press';
        const i = rng.below(boxes.length);
        // The question window's close box ends the program: now and then only.
        if (form === 'Form1' && i === boxes.length - 1 && rng.percent(50)) return 'the close box let be';
        const at = within(boxes[i]);
        const out = leftOut(`${form}'s close box`, at);
        if (out) return out;
        await releaseAll();
        await moveTo(at);
        await mouse.click(at.x, at.y);
        return `${form}'s ${i === boxes.length - 1 ? 'close' : 'minimize'} box at ${at.x},${at.y}`;
      }
      default: {
        // A press of the right button on a title bar opens the window menu there.
        const r = state.windows[state.promptUp ? 'Form2' : 'Form1'];
        if (!r) return 'no title bar';
        const at = clamp({ x: r.left + rng.between(4, Math.max(4, r.width - 60)), y: r.top + rng.between(4, 18) });
        const out = leftOut('a right click', at);
        if (out) return out;
        await releaseAll();
        await moveTo(at);
        await mouse.click(at.x, at.y, { button: 'right' });
        counts.menus++;
        return `right click on a title bar at ${at.x},${at.y}`;
      }
    }
  };

  // The page as the event left it; a navigation under way (the program started again)
  // is waited out.
  const lookAfter = async () => {
    let fresh = false;
    for (;;) {
      let seen;
      try {
        seen = await page.evaluate(look);
      } catch (error) {
        if (!/context was destroyed|navigat/i.test(error.message)) throw error;
        seen = { fresh: true };
      }
      if (!seen.fresh) return { ...seen, fresh };
      fresh = true;
      await page.waitForSelector('dialog.vk-form[open]');
      await start();
      counts.programs++;
    }
  };

  const began = Date.now();
  if (HEAP) await heap(0, began);
  for (let n = 1; n <= events && !stopped.at; n++) {
    const promptBefore = state.promptUp;
    const endedBefore = state.ended !== undefined;
    // An event that never ends hangs the program or the page: the run names it.
    let timer;
    const said = await Promise.race([send(), new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`the event did not end in ${HANG / 1000} s`)), HANG);
    })]).catch((error) => fail(n, error.message)).finally(() => clearTimeout(timer));
    const what = `${n}: ${promptBefore ? '[prompt] ' : ''}${said}`;
    latest.push(what);
    if (latest.length > 16) latest.shift();
    before = state;
    const { fresh, state: now, faults } = await Promise.race([lookAfter(), new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`the page did not answer in ${HANG / 1000} s`)), HANG);
    })]).catch((error) => fail(n, error.message)).finally(() => clearTimeout(timer));
    state = now;
    if (fresh) latest[latest.length - 1] += ', which started the program again';
    if (page.errors.length) fail(n, `the page logged: ${page.errors.join('; ')}`);
    if (faults.length) fail(n, faults.join('; '));
    if (state.ended !== undefined && !endedBefore) {
      if (promptBefore) fail(n, 'the program ended under the prompt');
      if (ONE_PROGRAM) fail(n, 'the program ended, though the run leaves out what ends it');
      counts.ends++;
    }
    if (state.promptUp && !promptBefore) counts.prompts++;
    const place = state.targets['Form2.SpeedButton1'];
    if (place && yesPlace && (place.left !== yesPlace.left || place.top !== yesPlace.top)) counts.jumps++;
    if (place) yesPlace = place;
    const verdict = !!state.targets['Form1.Label4'];
    if (verdict && !verdictUp) counts.verdicts++;
    verdictUp = verdict;
    if (state.taskbar) counts.minimized++;
    if (HEAP && n % HEAP === 0) await heap(n, began);
  }
  if (HEAP && events % HEAP !== 0 && !stopped.at) await heap(events, began);
  const seconds = (Date.now() - began) / 1000;
  if (stopped.at) return counts;
  console.log(`random run: seed ${seed}, ${events} events passed in ${seconds.toFixed(0)} s ` +
    `(${(events / seconds).toFixed(1)} a second): ${counts.programs} programs (${counts.ends} ended), ` +
    `${counts.prompts} prompts opened, ${counts.jumps} jumps of «Да», ${counts.verdicts} verdicts, ` +
    `${counts.taps} taps, ${counts.menus} window menus opened, ${counts.minimized} events minimized` +
    (ONE_PROGRAM ? `, ${counts.leftOut} left out as they would end the program` : ''));
  return counts;
}

test(`${EVENTS} random events keep the program's invariants (seed ${SEED})`, async (t) => {
  // A mouse move reaches the page with its next frame: one run gives some 50 events a
  // second at best. Runs side by side, each in a window of its own, share the events.
  const seeds = Array.from({ length: LANES }, (_, i) => (SEED + i) >>> 0);
  const share = (i) => Math.floor(EVENTS / LANES) + (i < EVENTS % LANES ? 1 : 0);
  console.log(`random run: seed ${SEED}, ${EVENTS} events in ${LANES} runs side by side (seeds ` +
    `${seeds.join(', ')}); replay one with VK_SEED=<its seed> VK_LANES=1 VK_EVENTS=<event>`);
  const stopped = { at: 0 };
  const all = await Promise.all(seeds.map((seed, i) => lane(t, seed, share(i), stopped).catch((error) => {
    stopped.at ||= -1;
    throw error;
  })));
  const counts = {};
  for (const c of all) for (const [k, v] of Object.entries(c)) counts[k] = (counts[k] ?? 0) + v;
  // A run that never got somewhere tells nothing of it: its events miss their targets.
  if (EVENTS >= 5000) {
    for (const [count, what] of [[counts.prompts, 'opened the prompt'], [counts.jumps, 'made «Да» jump'],
      [counts.verdicts, 'showed a verdict'], [counts.minimized, 'minimized the windows'],
      ...ONE_PROGRAM ? [[counts.leftOut, 'came to an event that would end the program']]
        : [[counts.ends, 'ended the program'], [counts.programs - LANES, 'started the program again']]])
      assert.ok(count > 0, `the run never ${what}`);
  }
});
