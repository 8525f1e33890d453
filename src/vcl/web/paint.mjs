// Records what a program on the web port draws as it starts: it runs the program under node
// with a page that keeps each call into it (VK's) up to the program's first wait, and prints
// them as JSON. The site's start (start.js) draws them before the program has come
// (VK.paint), and the program takes that over.
//
//   node paint.mjs PROGRAM.js PROGRAM.wasm FACES-JSON
//
// The page answers what the program asks as the page would, but for what only a real page
// knows: the faces it has are those it carries (those of a visitor's system may differ, and
// the program then shows them as it takes over), a text measures nothing (a label's size does not change how it looks), and the page's area has
// room for any window where it asks to be (the page keeps it inside its own area as it draws).

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, resolve } from 'node:path';
import { runInThisContext } from 'node:vm';

const [script, wasm, faces] = process.argv.slice(2);
if (!script || !wasm) {
  console.error('usage: node paint.mjs PROGRAM.js PROGRAM.wasm [FACES-JSON]');
  process.exit(2);
}

const fail = (why) => {
  console.error(`paint.mjs: ${script}: ${why}`);
  process.exit(1);
};

const shownFaces = faces ? JSON.parse(faces) : {};
const calls = [];
let ids = 0;
const frames = new Map();
const record = (name) => (...args) => { calls.push([name, ...args]); };
const made = (name) => (...args) => {
  ids += 1;
  calls.push([name, ...args]);
  return ids;
};
const int32 = () => globalThis.HEAP32;

// A control's state is what its last call of each setter said: only that one is kept, where
// it was made (so after the control is made, and before what follows it that reads it, such
// as a window's showing).
const setters = new Set(['setName', 'setText', 'setFont', 'setVisible', 'setEnabled',
  'setTabStop', 'setChecked', 'setBevel', 'setBounds', 'order', 'setBorder', 'setTaskbarTitle']);
const lastOfEach = (all) => {
  const key = (call) => `${call[0]} ${call[1]}`;
  const last = new Map(all.map((call, i) => [key(call), i]));
  return all.filter((call, i) => !setters.has(call[0]) || last.get(key(call)) === i);
};

const page = {
  fontsIn: null,
  create: made('create'),
  createForm: made('createForm'),
  setBounds: (id, left, top, width, height) => {
    frames.set(id, [left, top, width, height]);
    calls.push(['setBounds', id, left, top, width, height]);
  },
  measure: (id, text, out) => { int32()[out >> 2] = 0; int32()[(out >> 2) + 1] = 0; },
  placement: (id, out) => {
    const [left, top, width, height] = frames.get(id) || [0, 0, 0, 0];
    const values = [left, top, left + width, top + height, 0, 0, 1 << 20, 1 << 20];
    values.forEach((value, i) => { int32()[(out >> 2) + i] = value; });
  },
  down: () => false,
  activeForm: () => 0,
  hasFace: (face) => face in shownFaces,
  next: () => false,
  wait: () => {
    process.stdout.write(JSON.stringify(lastOfEach(calls)));
    process.exit(0);
  },
  message: (title, text) => fail(`it showed a message as it started: ${title}: ${text}`),
  post: () => fail('it queued a call as it started'),
  exited: (status) => fail(`it ended as it started, with status ${status}`),
};
for (const name of ['remove', 'setName', 'setText', 'setFont', 'setVisible', 'setEnabled',
  'setTabStop', 'setChecked', 'setBevel', 'focus', 'order', 'setBorder', 'setTaskbarTitle', 'show',
  'hide', 'activate', 'setInert', 'setTitle'])
  page[name] = record(name);

globalThis.VK = new Proxy(page, {
  get: (target, name) => (name in target ? target[name] : fail(`it asked the page for ${String(name)}`)),
});
globalThis.Module = {
  wasmBinary: readFileSync(wasm),
  faces: shownFaces,
  arguments: [],
  print: (text) => console.error(text),
  printErr: (text) => console.error(text),
  onAbort: (what) => fail(`it stopped: ${what}`),
  // The page is there once the program runs, not while its script sets itself up.
  preRun: [() => { globalThis.document = { body: {} }; }],
};
// What Emscripten's start asks of node's module scope.
globalThis.require = createRequire(resolve(script));
globalThis.__dirname = dirname(resolve(script));
runInThisContext(readFileSync(script, 'utf8'), { filename: script });
setTimeout(() => fail('it did not wait for the page within 20 s'), 20000).unref();
