// The program's form resources (src/app/TFORM1, TFORM2), read for what they lay out, as the
// tour reads them (scripts/tourkit/forms.py):
//
//   object Form1: TForm1
//     Left = 327
//     Caption = 'Вокринта'
//     object Button1: TButton
//       Left = 72
//       ...
//     end
//   end
//
// A form's Left and Top are its place on the screen, ClientWidth and ClientHeight the size of
// its client area; a control's Left, Top, Width and Height are its box in its parent's client
// area. Every property's text is kept as it is and read as a number, a string or a boolean
// on demand; what cannot be read is refused, never guessed.

import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export class FormError extends Error {}

export class Component {
  constructor(name, kind, parent = null) {
    this.name = name;
    this.kind = kind;
    this.parent = parent;
    this.props = new Map();
    this.children = [];
  }

  text(prop) {
    if (!this.props.has(prop)) throw new FormError(`${this.name} has no ${prop}`);
    return this.props.get(prop);
  }

  number(prop) {
    const text = this.text(prop);
    if (!/^-?\d+$/.test(text)) throw new FormError(`${this.name}.${prop} is not a number: ${text}`);
    return Number(text);
  }

  string(prop) {
    return parseString(this.text(prop), `${this.name}.${prop}`);
  }

  flag(prop, fallback) {
    if (!this.props.has(prop)) return fallback;
    const text = this.props.get(prop);
    if (text !== 'True' && text !== 'False')
      throw new FormError(`${this.name}.${prop} is not a boolean: ${text}`);
    return text === 'True';
  }

  // A form's laid-out place on the screen.
  get place() {
    return { left: this.number('Left'), top: this.number('Top') };
  }

  // A form's client size.
  get client() {
    return { width: this.number('ClientWidth'), height: this.number('ClientHeight') };
  }

  // A control's box in its parent's client area.
  get box() {
    return {
      left: this.number('Left'), top: this.number('Top'),
      width: this.number('Width'), height: this.number('Height'),
    };
  }

  * walk() {
    for (const child of this.children) {
      yield child;
      yield* child.walk();
    }
  }

  // The component of that name anywhere inside.
  find(name) {
    for (const c of this.walk()) if (c.name === name) return c;
    throw new FormError(`${this.name} has no component ${name}`);
  }

  ofKind(kind) {
    return [...this.walk()].filter((c) => c.kind === kind);
  }
}

// A string value: quoted parts ('it''s') and character codes (#1042), side by side.
export function parseString(text, what = 'a string') {
  const out = [];
  const part = /\s*(?:'((?:[^']|'')*)'|#(\d+))/y;
  let at = 0;
  while (at < text.length && text.slice(at).trim()) {
    part.lastIndex = at;
    const m = part.exec(text);
    if (!m) throw new FormError(`${what} is not a string: ${text}`);
    out.push(m[1] !== undefined ? m[1].replaceAll("''", "'") : String.fromCodePoint(Number(m[2])));
    at = part.lastIndex;
  }
  if (!out.length) throw new FormError(`${what} is not a string: ${text}`);
  return out.join('');
}

export function parse(text, source = 'form') {
  let root = null;
  const open = [];
  const lines = text.split(/\r\n|\r|\n/);
  for (let i = 0; i < lines.length;) {
    const number = i + 1;
    const line = lines[i++].trim();
    if (!line) continue;
    const where = `${source}:${number}`;
    let m = /^(?:object|inherited|inline)\s+(\w+)\s*:\s*(\w+)$/.exec(line);
    if (m) {
      if (root && !open.length) throw new FormError(`${where}: a second form in one resource`);
      const c = new Component(m[1], m[2], open.at(-1) ?? null);
      if (open.length) open.at(-1).children.push(c);
      else root = c;
      open.push(c);
      continue;
    }
    if (line === 'end') {
      if (!open.length) throw new FormError(`${where}: 'end' with no object open`);
      open.pop();
      continue;
    }
    m = /^([\w.]+)\s*=\s*(.*)$/.exec(line);
    if (!m || !open.length) throw new FormError(`${where}: cannot read ${JSON.stringify(line)}`);
    let [, name, value] = m;
    // A list or binary value may run over several lines, to its closing bracket.
    for (const [opening, closing] of [['(', ')'], ['{', '}'], ['<', '>']]) {
      if (!value.startsWith(opening)) continue;
      while (!value.trimEnd().endsWith(closing)) {
        if (i >= lines.length) throw new FormError(`${where}: ${name} is not closed`);
        value += '\n' + lines[i++].trim();
      }
    }
    open.at(-1).props.set(name, value);
  }
  if (!root) throw new FormError(`${source}: no object`);
  if (open.length) throw new FormError(`${source}: ${open.at(-1).name} has no 'end'`);
  return root;
}

// One of the program's resources, by its name in src/app ('TFORM1').
export function load(resource) {
  const path = fileURLToPath(new URL(`../../src/app/${resource}`, import.meta.url));
  return parse(readFileSync(path, 'utf8'), resource);
}
