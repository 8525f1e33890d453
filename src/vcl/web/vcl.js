// The web port's side in the page: the elements that show the controls, the windows they lie
// in, and the queue of what the user does.
//
// The program runs on one stack. Its event loop takes the queue's events one at a time and,
// when the queue is empty, waits (vk_wait, which suspends the stack with Asyncify). A listener
// puts its event on the queue and, if the loop waits, resumes it there and then: the handlers
// have run when the listener goes on, so it can see what they did (where a button went). A
// listener that fires while the program runs (a focus change the program made, say) only
// queues. So there is only ever one suspended stack, however deep the modal showings nest.

var VK = {
  // What the loop is told; the same numbers as Events in Dom.h.
  CLICK: 1, CHECKED: 2, MOVE: 3, CLOSE: 4, MOVED: 5, ARROW: 6, ANSWERED: 7, CALL: 8, AREA: 9,

  els: [null], // each peer's element, by its id (0 is none)
  queue: [],
  wakeUp: null, // resumes the waiting loop
  z: 1, // the stacking of the windows, the last one raised on top
  frame: { left: 3, top: 22, right: 3, bottom: 3 }, // a window's frame around its client area
  // The title-bar boxes' glyphs, in pixels of an 8 by 7 grid.
  MINIMIZE_GLYPH: 'M0 5h6v2h-6z',
  CLOSE_GLYPH: 'M0 0h2v1h-2zM6 0h2v1h-2zM1 1h2v1h-2zM5 1h2v1h-2zM2 2h4v1h-4zM3 3h2v1h-2z' +
    'M2 4h4v1h-4zM1 5h2v1h-2zM5 5h2v1h-2zM0 6h2v1h-2zM6 6h2v1h-2z',
  ended: false,
  // The windows drawn ahead of the program (VK.paint): the first `painted` ids are theirs, and
  // the program has taken over the first `adopted` of them; `takingOver` until it first waits.
  painted: 0,
  adopted: 0,
  takingOver: false,
  running: false,

  post: function (event) {
    VK.queue.push(event);
    VK.pump();
  },

  // Resumes the loop if it waits; it returns here when it waits again.
  pump: function () {
    var wakeUp = VK.wakeUp;
    if (wakeUp) {
      VK.wakeUp = null;
      wakeUp();
    }
  },

  // Writes the next event into five ints at `out`; false when there is none.
  next: function (out) {
    var event = VK.queue.shift();
    if (!event) return false;
    for (var i = 0; i < 5; i++) HEAP32[(out >> 2) + i] = event[i] | 0;
    return true;
  },

  // The program has nothing to do until the next event; from its first wait on, it runs.
  wait: function () {
    VK.takingOver = false;
    VK.running = true;
    Asyncify.handleSleep(function (wakeUp) {
      VK.wakeUp = wakeUp;
    });
  },

  add: function (el) {
    VK.els.push(el);
    el.vkId = VK.els.length - 1;
    return el.vkId;
  },

  remove: function (id) {
    var el = VK.els[id];
    if (!el) return;
    if (el.vkForm) VK.hide(id);
    VK.els[id] = null;
    if (el.vkMessage) el.vkMessage.remove();
    el.remove();
    VK.updateTaskbar();
  },

  make: function (tag, cls, parent) {
    var el = document.createElement(tag);
    if (cls) el.className = cls;
    if (parent) parent.appendChild(el);
    return el;
  },

  // Gives the element its bevel (vcl.css): the outer ring its own, the inner one an edge's
  // inside it, which stays its last child.
  bevel: function (el) {
    el.classList.add('vk-bevel');
    el.vkEdge = VK.make('span', 'vk-edge');
    el.vkEdge.setAttribute('aria-hidden', 'true');
    el.appendChild(el.vkEdge);
    return el;
  },

  // A picture of `width` by `height` pixels drawn from `shapes` ([tag, attributes] each), in
  // the page itself rather than from a file or a data: URL.
  svg: function (cls, width, height, shapes) {
    var ns = 'http://www.w3.org/2000/svg';
    var svg = document.createElementNS(ns, 'svg');
    svg.setAttribute('class', cls);
    svg.setAttribute('viewBox', '0 0 ' + width + ' ' + height);
    svg.setAttribute('width', width);
    svg.setAttribute('height', height);
    svg.setAttribute('aria-hidden', 'true');
    shapes.forEach(function (shape) {
      var el = document.createElementNS(ns, shape[0]);
      for (var name in shape[1]) el.setAttribute(name, shape[1][name]);
      svg.appendChild(el);
    });
    return svg;
  },

  // A title-bar box, its glyph drawn in its text colour from `path` (8 by 7 pixels), and
  // the wider area that takes a finger.
  box: function (cls, label, path, bar) {
    var box = VK.make('div', 'vk-box ' + cls, bar);
    box.setAttribute('role', 'button');
    box.setAttribute('aria-label', label);
    var glyph = VK.svg('vk-glyph', 8, 7, [['path', { d: path }]]);
    glyph.setAttribute('shape-rendering', 'crispEdges');
    box.appendChild(glyph);
    VK.bevel(box);
    VK.make('span', 'vk-hit', box);
    return box;
  },

  desktop: function () {
    var desktop = document.getElementById('vk-desktop');
    if (!desktop) {
      desktop = VK.make('div', '', document.body);
      desktop.id = 'vk-desktop';
    }
    return desktop;
  },

  // The element a control's children go in: a form's client area, a panel itself.
  inner: function (id) {
    var el = VK.els[id];
    return el.vkClient || el;
  },

  // The speed button, radio button, ... whose element is at a point of the page, or null.
  controlAt: function (x, y) {
    var el = document.elementFromPoint(x, y);
    while (el && !(el.vkId && VK.els[el.vkId] === el)) el = el.parentElement;
    return el;
  },

  shiftState: function (e) {
    return (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) |
      (e.buttons & 1 ? 8 : 0) | (e.buttons & 2 ? 16 : 0) | (e.buttons & 4 ? 32 : 0);
  },

  // ---- the controls --------------------------------------------------------------------

  create: function (kind, parentId) {
    var parent = parentId ? VK.inner(parentId) : null;
    var el = VK.adopt(function (el) { return el.vkKind === kind && el.parentElement === parent; });
    if (el) return el.vkId;
    switch (kind) {
      case 1: // label
        el = VK.make('div', 'vk-control vk-label', parent);
        break;
      case 2: // radio button
        el = VK.make('label', 'vk-control vk-radio', parent);
        el.vkInput = VK.make('input', '', el);
        el.vkInput.type = 'radio';
        el.vkInput.name = 'vk-group-' + parentId;
        // The input is named by the caption, which it would otherwise read twice.
        el.vkText = VK.make('span', '', el);
        el.vkText.setAttribute('aria-hidden', 'true');
        break;
      case 3: // button
        el = VK.bevel(VK.make('button', 'vk-control vk-button', parent));
        el.type = 'button';
        break;
      case 4: // panel
        el = VK.make('div', 'vk-control vk-panel', parent);
        break;
      case 5: // speed button
        el = VK.bevel(VK.make('button', 'vk-control vk-button vk-speed', parent));
        el.type = 'button';
        el.tabIndex = -1;
        break;
    }
    el.vkKind = kind;
    var id = VK.add(el);
    if (kind === 2) VK.radioButton(el, id);
    else if (kind === 3) el.addEventListener('click', function () { VK.post([VK.CLICK, id]); });
    else if (kind === 5) VK.speedButton(el, id);
    // Windowed controls lie above the labels and speed buttons drawn on their parent.
    el.style.zIndex = (kind === 1 || kind === 5 ? 0 : 1000) + VK.els.length;
    return id;
  },

  radioButton: function (el, id) {
    var input = el.vkInput;
    // A click anywhere in the rectangle (the label) reaches the input, checked by then.
    input.addEventListener('click', function () {
      if (input.checked) VK.post([VK.CHECKED, id]);
    });
    // A press anywhere in it takes the focus, as a press on the input does; the label would
    // hand the focus to the window.
    el.addEventListener('mousedown', function (e) {
      if (e.button !== 0 || e.target === input || input.disabled) return;
      e.preventDefault();
      input.focus({ preventScroll: true });
    });
    // The arrows go round the group in tab order (the program's rule), not the page's order.
    input.addEventListener('keydown', function (e) {
      var forward = { ArrowDown: 1, ArrowRight: 1, ArrowUp: 0, ArrowLeft: 0 }[e.key];
      if (forward === undefined || e.ctrlKey || e.altKey || e.metaKey) return;
      e.preventDefault();
      VK.post([VK.ARROW, id, forward]);
    });
  },

  // A button that never takes the focus, told of every move over it and, while a press that
  // began on it is held, of every move anywhere (it holds the pointer's capture).
  speedButton: function (el, id) {
    var pressed = false, over = false, pointer = null;
    var within = function (x, y) {
      var r = el.getBoundingClientRect();
      return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    var show = function () { el.classList.toggle('vk-down', pressed && over); };
    var moved = function (e) {
      var r = el.getBoundingClientRect();
      VK.post([VK.MOVE, id, Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top),
        VK.shiftState(e)]);
    };
    var end = function () {
      pressed = false;
      over = false;
      pointer = null;
      show();
    };
    el.addEventListener('mousedown', function (e) { e.preventDefault(); });
    el.addEventListener('focus', function (e) { VK.refuseFocus(el, e.relatedTarget); });
    var press = function (e) {
      pressed = true;
      over = true;
      pointer = e.pointerId;
      el.setPointerCapture(e.pointerId);
      show();
    };
    el.addEventListener('pointerdown', function (e) {
      if (e.button !== 0 || pressed) return;
      e.preventDefault(); // no focus, and no mouse events made up from a touch
      var target = e.pointerType === 'mouse' ? el : VK.arrive(e);
      if (target !== el) {
        // What the finger came down on went away from under it, or lies under another: the
        // press is that one's, if it is a speed button, or nobody's.
        if (el.hasPointerCapture(e.pointerId)) el.releasePointerCapture(e.pointerId);
        if (target && target.vkPress) target.vkPress(e);
        return;
      }
      press(e);
    });
    el.addEventListener('pointermove', function (e) {
      if (pressed && e.pointerId !== pointer) return;
      moved(e);
      // The handler may have moved the button: "over" is where the pointer is now.
      if (pressed) {
        over = within(e.clientX, e.clientY);
        show();
      }
    });
    el.addEventListener('pointerup', function (e) {
      if (!pressed || e.pointerId !== pointer) return;
      var clicked = within(e.clientX, e.clientY);
      if (el.hasPointerCapture(pointer)) el.releasePointerCapture(pointer);
      end();
      // A finger's tap is clicked here, at its release; the browser's click that follows it
      // would go to what lies there now («Нет» has closed the prompt over the question
      // window's close box, say), and is not another click.
      if (clicked && e.pointerType !== 'mouse') VK.tapClicked = true;
      if (clicked) VK.post([VK.CLICK, id]);
    });
    el.addEventListener('pointercancel', end);
    el.addEventListener('lostpointercapture', function (e) {
      if (e.pointerId === pointer) end();
    });
    // A click that no pointer made is assistive technology's press (a pointer's click was
    // the release above).
    el.addEventListener('click', function (e) {
      if (!e.pointerType) VK.post([VK.CLICK, id]);
    });
    el.vkDown = function () { return pressed && over; };
    el.vkPress = function (e) { if (!pressed) press(e); };
    el.vkReset = end;
  },

  // A finger or a pen has no hover: before its press, the speed button under it is told of a
  // move there, as a mouse's would be, and again while that moves it away and another one,
  // or the same, lands under the point, as the desktop tells a window that moves under a
  // still pointer; no button is held in those moves, which come before the press. The
  // control under the point once it is still is pressed, or null. The desktop has one
  // pointer: where it already is (VK.pointerAt), it does not move, and nothing is told of a
  // move.
  arrive: function (e) {
    var at = VK.pointerAt;
    if (at && at.x === e.clientX && at.y === e.clientY) return VK.controlAt(at.x, at.y);
    for (var i = 0; i < 64; i++) {
      var under = VK.controlAt(e.clientX, e.clientY);
      if (!under || under.vkKind !== 5) return under;
      var before = under.getBoundingClientRect();
      VK.post([VK.MOVE, under.vkId, Math.floor(e.clientX - before.left),
        Math.floor(e.clientY - before.top), VK.shiftState(e) & ~8]);
      var after = under.isConnected ? under.getBoundingClientRect() : null;
      if (after && after.left === before.left && after.top === before.top &&
          VK.controlAt(e.clientX, e.clientY) === under)
        return under;
    }
    return null;
  },

  // Gives the focus back to where it came from, or, where that takes it no more (under the
  // modal window that gave it here, say), to the window.
  refuseFocus: function (el, from) {
    var form = el.closest('dialog');
    if (from && from !== el && from.isConnected) from.focus({ preventScroll: true });
    if (document.activeElement !== el) return;
    if (form) form.focus({ preventScroll: true });
    else el.blur();
  },

  setBounds: function (id, left, top, width, height) {
    var el = VK.els[id];
    if (el.vkForm) {
      // A window drawn ahead and dragged before the program came stays where it was put; the
      // program is told of the move after.
      if (!(VK.takingOver && el.vkDragged)) {
        el.style.left = left + 'px';
        el.style.top = top + 'px';
      }
      el.vkClient.style.width = width + 'px';
      el.vkClient.style.height = height + 'px';
      return;
    }
    var s = el.style;
    s.left = left + 'px';
    s.top = top + 'px';
    s.width = width + 'px';
    s.height = height + 'px';
  },

  setText: function (id, text) {
    var el = VK.els[id];
    // The same again (a window drawn ahead taken over) leaves the element as it is.
    if (el.vkTextShown === text) return;
    el.vkTextShown = text;
    if (el.vkForm) el.vkCaption.textContent = text;
    else if (el.vkText) {
      el.vkText.textContent = text;
      el.vkInput.setAttribute('aria-label', text);
    }
    else {
      el.textContent = text;
      if (el.vkEdge) el.appendChild(el.vkEdge);
    }
    if (el.vkKind === 5) el.setAttribute('aria-label', text);
  },

  setName: function (id, name) {
    VK.els[id].dataset.name = name;
  },

  // The face shown, its size in pixels (the character height), its style (bold 1, italic 2,
  // underline 4, strike-out 8), its colour (0 the face colour, 1 the window text's) and its
  // spacing, in thousandths of its advances. The page has no spacing in proportion to each
  // advance: it is a letter spacing of the same share of half an em, the run of an average
  // letter.
  setFont: function (id, face, size, style, color, spacing) {
    var el = VK.els[id];
    var family = VK.family(face);
    el.vkFont = (style & 2 ? 'italic ' : '') + (style & 1 ? 'bold ' : '') + size + 'px ' + family;
    el.vkLetterSpacing = spacing && spacing !== 1000 ? (size * (spacing - 1000) / 2000) + 'px'
      : '0px';
    var s = el.style;
    s.letterSpacing = el.vkLetterSpacing === '0px' ? '' : el.vkLetterSpacing;
    s.fontFamily = family;
    s.fontSize = size + 'px';
    s.fontWeight = style & 1 ? 'bold' : 'normal';
    s.fontStyle = style & 2 ? 'italic' : 'normal';
    s.textDecoration = [style & 4 ? 'underline' : '', style & 8 ? 'line-through' : '']
      .join(' ').trim() || 'none';
    s.color = color === 0 ? 'var(--vk-face)' : 'var(--vk-window-text)';
    // A row is as high as the font's ascent and descent, as the desktop's rows are.
    if (el.vkKind === 1) s.lineHeight = VK.lineHeight(el.vkFont) + 'px';
  },

  // The face, and the one the page carries for it where the visitor's system lacks it.
  family: function (face) {
    var quoted = function (name) { return '"' + name.replace(/["\\]/g, '') + '"'; };
    var carried = (Module['faces'] || {})[face];
    return quoted(face) + (carried && carried !== face ? ', ' + quoted(carried) : '') +
      ', sans-serif';
  },

  context: function () {
    if (!VK.canvas) VK.canvas = document.createElement('canvas').getContext('2d');
    return VK.canvas;
  },

  // Asked once a font: a label's font sets its rows, and its measure counts them.
  lineHeights: new Map(),
  lineHeight: function (font) {
    var height = VK.lineHeights.get(font);
    if (height === undefined) {
      var c = VK.context();
      c.font = font;
      var m = c.measureText('Ag');
      height = Math.round(m.fontBoundingBoxAscent) + Math.round(m.fontBoundingBoxDescent);
      VK.lineHeights.set(font, height);
    }
    return height;
  },

  // The widest of the lines (joined by line feeds) and as many rows, in the label's font.
  measure: function (id, text, out) {
    var el = VK.els[id];
    var font = el.vkFont || getComputedStyle(el).font;
    var c = VK.context();
    c.font = font;
    c.letterSpacing = el.vkLetterSpacing || '0px';
    var lines = text.split('\n');
    var width = 0;
    for (var i = 0; i < lines.length; i++)
      width = Math.max(width, c.measureText(lines[i]).width);
    HEAP32[out >> 2] = Math.ceil(width);
    HEAP32[(out >> 2) + 1] = lines.length * VK.lineHeight(font);
  },

  // Whether the page has the face: it carries it, and has it in. The page shows only its own
  // faces, so that it looks, and measures, the same on every system; and looking for a face
  // of the system takes a font lookup that the program's start would wait for.
  hasFace: function (face) {
    var carried = (Module['faces'] || {})[face];
    var loaded = false;
    if (carried) {
      document.fonts.forEach(function (f) {
        if (f.family.replace(/"/g, '') === carried && f.status === 'loaded') loaded = true;
      });
    }
    return loaded;
  },

  setVisible: function (id, visible) {
    var el = VK.els[id];
    var hadFocus = !visible && !el.vkForm && el.contains(document.activeElement);
    el.hidden = !visible;
    if (!visible && el.vkReset) el.vkReset();
    // The focus goes on to the window's first tab stop, not nowhere.
    var form = hadFocus && el.closest('dialog.vk-form');
    if (form) (VK.tabStops(form)[0] || form).focus({ preventScroll: true });
  },

  setEnabled: function (id, enabled) {
    var el = VK.els[id];
    el.classList.toggle('vk-disabled', !enabled);
    if (el.vkInput) el.vkInput.disabled = !enabled;
    else if (el.vkKind === 3 || el.vkKind === 5) el.disabled = !enabled;
  },

  setTabStop: function (id, tabStop) {
    var el = VK.els[id];
    (el.vkInput || el).tabIndex = tabStop ? 0 : -1;
  },

  setChecked: function (id, checked) {
    VK.els[id].vkInput.checked = !!checked;
  },

  setBevel: function (id, bevel) {
    var el = VK.els[id];
    el.classList.toggle('vk-lowered', bevel === 1);
    el.classList.toggle('vk-raised', bevel === 2);
  },

  down: function (id) {
    var el = VK.els[id];
    return el.vkDown ? el.vkDown() : false;
  },

  // The control takes the keyboard focus (an arrow key moved to it).
  focus: function (id) {
    var el = VK.els[id];
    (el.vkInput || el).focus({ preventScroll: true });
  },

  // The children of a parent in this order of ids (the tab order); the others keep theirs
  // before them.
  order: function (parentId, ids) {
    var parent = VK.inner(parentId);
    for (var i = 0; i < ids.length; i++) {
      var el = VK.els[ids[i]];
      if (el && el.parentElement === parent) parent.appendChild(el);
    }
  },

  // ---- the windows -----------------------------------------------------------------------

  createForm: function () {
    var painted = VK.adopt(function (el) { return el.vkForm; });
    if (painted) return painted.vkId;
    var form = VK.bevel(VK.make('dialog', 'vk-form', VK.desktop()));
    form.vkForm = true;
    form.tabIndex = -1;
    form.setAttribute('closedby', 'none');
    form.setAttribute('autofocus', '');
    var bar = VK.make('div', 'vk-titlebar', form);
    form.vkCaption = VK.make('span', 'vk-caption', bar);
    form.vkMinimize = VK.box('vk-minimize', 'Свернуть', VK.MINIMIZE_GLYPH, bar);
    form.vkClose = VK.box('vk-close', 'Закрыть', VK.CLOSE_GLYPH, bar);
    form.vkClient = VK.make('div', 'vk-client', form);
    form.appendChild(form.vkEdge);
    // What comes into view in a shown window (a verdict's panel) is read out.
    form.vkClient.setAttribute('aria-live', 'polite');
    var id = VK.add(form);
    form.vkCaption.id = 'vk-caption-' + id;
    form.setAttribute('aria-labelledby', form.vkCaption.id);
    VK.formListeners(form, id);
    return id;
  },

  formListeners: function (form, id) {
    form.vkClose.addEventListener('click', function () { VK.post([VK.CLOSE, id]); });
    form.vkMinimize.addEventListener('click', function () { VK.minimize(); });
    // Esc does not close a window; neither does the browser's own close request.
    form.addEventListener('cancel', function (e) { e.preventDefault(); });
    form.addEventListener('keydown', function (e) { VK.formKey(form, e); });
    // A press on the window's face leaves the focus where it is, as on the desktop.
    form.addEventListener('mousedown', function (e) {
      var t = e.target;
      if (!(t.closest('input, button, label.vk-radio'))) e.preventDefault();
    });
    form.addEventListener('focusin', function (e) {
      if (e.target !== form && !e.target.closest('.vk-menu')) form.vkLastFocus = e.target;
      VK.raise(form);
    });
    // The title bar's menu is the window menu; the page's own menu has no place in a window.
    form.addEventListener('contextmenu', function (e) {
      e.preventDefault();
      if (e.target.closest('.vk-menu')) return;
      // One the keyboard asked for, that its keydown did not already open (VK.formKey).
      if (!e.pointerType) VK.openMenu(form, id);
      else if (e.target.closest('.vk-titlebar') && !e.target.closest('.vk-box'))
        VK.openMenu(form, id, e.clientX, e.clientY);
    });
    VK.dragging(form, id);
  },

  // The keys that open the window menu of the window with the focus. The desktop's is
  // Alt+Space, which seldom reaches a page: on Linux the window manager takes it for the
  // browser's own window menu (openbox, GNOME and KDE bind it so), and Chromium on Windows
  // drops its keydown so that the system menu opens. Shift+F10 and the context-menu key, the
  // keys of a menu for what has the focus, the browser gives to the page; the windows'
  // controls have no menu of their own, so in a window they open its menu.
  menuKey: function (e) {
    if (e.ctrlKey || e.metaKey) return false;
    return e.key === ' ' && e.altKey && !e.shiftKey ||
      e.key === 'F10' && e.shiftKey && !e.altKey || e.key === 'ContextMenu';
  },

  formKey: function (form, e) {
    if (VK.menuKey(e)) {
      e.preventDefault();
      VK.openMenu(form, form.vkId);
    } else if (e.key === 'F4' && e.altKey && !e.ctrlKey && !e.shiftKey && !e.metaKey) {
      // The browser keeps Alt+F4 for its own window; where it does not, the page's window
      // closes, as on the desktop.
      e.preventDefault();
      if (!form.vkClose.hidden) VK.post([VK.CLOSE, form.vkId]);
    } else if (e.key === 'Escape') {
      e.preventDefault();
    } else if (e.key === 'Enter') {
      // Enter presses a focused push button; elsewhere it does nothing.
      if (!(e.target.matches && e.target.matches('button.vk-button:not(.vk-speed)')))
        e.preventDefault();
    } else if (e.key === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey) {
      // Tab goes round the window's tab stops, and never out of the window.
      e.preventDefault();
      var stops = VK.tabStops(form);
      if (!stops.length) return;
      var at = stops.indexOf(document.activeElement);
      var next = at < 0 ? (e.shiftKey ? stops.length - 1 : 0)
        : (at + (e.shiftKey ? stops.length - 1 : 1)) % stops.length;
      stops[next].focus({ preventScroll: true });
    }
  },

  // The window's tab stops in tab order: shown (a panel over them hides nothing), enabled.
  tabStops: function (form) {
    var all = form.vkClient.querySelectorAll('input, button');
    var stops = [];
    for (var i = 0; i < all.length; i++) {
      var el = all[i];
      if (el.tabIndex < 0 || el.disabled || el.closest('[hidden]')) continue;
      stops.push(el);
    }
    return stops;
  },

  // ---- the window menu -------------------------------------------------------------------

  // The window's menu, as the desktop's: «Восстановить» (greyed, as for a window neither
  // minimized nor maximized), «Свернуть» and «Закрыть», each where the window has the box. It
  // opens under the title bar's left end, or at `x`, `y` on the page (a press on the title
  // bar), and takes the focus, which goes back where it was when it closes.
  openMenu: function (form, id, x, y) {
    if (form.vkMenu || !form.open || form.inert) return;
    var menu = VK.make('div', 'vk-menu', form);
    menu.setAttribute('role', 'menu');
    menu.setAttribute('aria-labelledby', form.vkCaption.id);
    var from = document.activeElement;
    var entries = [
      { label: 'Восстановить', enabled: false },
      { label: 'Свернуть', enabled: !form.vkMinimize.hidden, run: VK.minimize },
      null,
      { label: 'Закрыть', shortcut: 'Alt+F4', enabled: !form.vkClose.hidden,
        run: function () { VK.post([VK.CLOSE, id]); } },
    ];
    var items = [];
    entries.forEach(function (entry) {
      if (!entry) {
        VK.make('div', 'vk-separator', menu).setAttribute('role', 'separator');
        return;
      }
      var item = VK.make('div', 'vk-menuitem', menu);
      item.setAttribute('role', 'menuitem');
      item.tabIndex = -1;
      VK.make('span', '', item).textContent = entry.label;
      if (entry.shortcut) {
        var keys = VK.make('span', 'vk-shortcut', item);
        keys.textContent = entry.shortcut;
        keys.setAttribute('aria-hidden', 'true');
        item.setAttribute('aria-keyshortcuts', entry.shortcut);
      }
      if (!entry.enabled) item.setAttribute('aria-disabled', 'true');
      item.vkEntry = entry;
      items.push(item);
    });
    form.vkMenu = menu;

    var close = function (refocus) {
      if (form.vkMenu !== menu) return;
      form.vkMenu = null;
      document.removeEventListener('pointerdown', outside, true);
      var hadFocus = menu.contains(document.activeElement);
      menu.remove();
      if (refocus && hadFocus) {
        if (from && from.isConnected && form.contains(from)) from.focus({ preventScroll: true });
        else VK.focusIn(form);
      }
    };
    var choose = function (item) {
      var entry = item.vkEntry;
      if (!entry.enabled) return;
      close(true);
      entry.run();
    };
    var outside = function (e) {
      if (!menu.contains(e.target)) close(false);
    };
    var move = function (to) {
      items[(to + items.length) % items.length].focus({ preventScroll: true });
    };
    menu.vkClose = close;
    document.addEventListener('pointerdown', outside, true);
    menu.addEventListener('focusout', function (e) {
      if (!e.relatedTarget || !menu.contains(e.relatedTarget)) close(false);
    });
    menu.addEventListener('keydown', function (e) {
      var at = items.indexOf(document.activeElement);
      var key = e.key;
      e.preventDefault();
      e.stopPropagation();
      if (key === 'ArrowDown') move(at + 1);
      else if (key === 'ArrowUp') move(at < 0 ? -1 : at - 1);
      else if (key === 'Home') move(0);
      else if (key === 'End') move(-1);
      else if (key === 'Enter' || key === ' ') { if (at >= 0) choose(items[at]); }
      else if (key === 'Escape' || key === 'Tab' || key === 'Alt' || key === 'F10' && !e.shiftKey)
        close(true);
    });
    menu.addEventListener('pointerdown', function (e) { e.preventDefault(); });
    menu.addEventListener('pointerover', function (e) {
      var item = e.target.closest('.vk-menuitem');
      if (item) item.focus({ preventScroll: true });
    });
    menu.addEventListener('click', function (e) {
      var item = e.target.closest('.vk-menuitem');
      if (item) choose(item);
    });

    // At the point, or under the title bar; on the page whole where it has the room.
    var box = form.getBoundingClientRect();
    var bar = form.querySelector('.vk-titlebar').getBoundingClientRect();
    var left = x === undefined ? bar.left : x, top = y === undefined ? bar.bottom : y;
    var page = document.documentElement;
    left = Math.max(0, Math.min(left, page.clientWidth - menu.offsetWidth));
    top = Math.max(0, Math.min(top, page.clientHeight - menu.offsetHeight));
    menu.style.left = Math.round(left - box.left) + 'px';
    menu.style.top = Math.round(top - box.top) + 'px';
    var first = items.filter(function (item) { return item.vkEntry.enabled; })[0] || items[0];
    first.focus({ preventScroll: true });
  },

  closeMenu: function (form) {
    if (form.vkMenu) form.vkMenu.vkClose(false);
  },

  // The title bar moves the window, with any pointer.
  dragging: function (form, id) {
    var bar = form.querySelector('.vk-titlebar');
    var drag = null;
    bar.addEventListener('pointerdown', function (e) {
      if (e.button !== 0 || e.target.closest('.vk-box')) return;
      e.preventDefault();
      drag = { pointer: e.pointerId, x: e.clientX - form.offsetLeft, y: e.clientY - form.offsetTop };
      bar.setPointerCapture(e.pointerId);
      VK.activate(id);
    });
    bar.addEventListener('pointermove', function (e) {
      if (!drag || e.pointerId !== drag.pointer) return;
      var left = Math.round(e.clientX - drag.x), top = Math.round(e.clientY - drag.y);
      form.vkDragged = true;
      form.style.left = left + 'px';
      form.style.top = top + 'px';
      VK.post([VK.MOVED, id, left, top]);
    });
    var end = function () { drag = null; };
    bar.addEventListener('pointerup', end);
    bar.addEventListener('pointercancel', end);
  },

  // The window's frame, where it is and as large as its client area and its borders.
  frameOf: function (form) {
    var f = VK.frame;
    return {
      left: parseInt(form.style.left, 10) || 0,
      top: parseInt(form.style.top, 10) || 0,
      width: (parseInt(form.vkClient.style.width, 10) || 0) + f.left + f.right,
      height: (parseInt(form.vkClient.style.height, 10) || 0) + f.top + f.bottom,
    };
  },

  // The page's area for the windows: all of it but the taskbar.
  area: function () {
    var page = document.documentElement;
    return { width: page.clientWidth, height: page.clientHeight - VK.taskbarHeight() };
  },

  // The frame at the window's place, and the page's area, into eight ints at `out`.
  placement: function (id, out) {
    var r = VK.frameOf(VK.els[id]), area = VK.area();
    var values = [r.left, r.top, r.left + r.width, r.top + r.height, 0, 0, area.width,
      area.height];
    for (var i = 0; i < 8; i++) HEAP32[(out >> 2) + i] = values[i];
  },

  raise: function (form) {
    if (form.style.zIndex != VK.z) form.style.zIndex = ++VK.z;
  },

  show: function (id, modal) {
    var form = VK.els[id];
    // The windows drawn ahead that the visitor put away stay so as the program takes them over.
    if (VK.takingOver && VK.minimized) return VK.updateTaskbar();
    if (VK.minimized) VK.restore();
    if (!form.open) {
      if (modal) form.showModal();
      else form.show();
    }
    VK.raise(form);
    VK.focusIn(form);
    VK.updateTaskbar();
  },

  hide: function (id) {
    var form = VK.els[id];
    VK.closeMenu(form);
    if (form.open) form.close();
    if (VK.minimized) {
      VK.minimized = VK.minimized.filter(function (m) { return m.form !== form; });
      if (!VK.minimized.length) VK.minimized = null;
    }
    VK.updateTaskbar();
  },

  activate: function (id) {
    var form = VK.els[id];
    if (!form.open) return;
    VK.raise(form);
    VK.focusIn(form);
  },

  // The focus goes where it last was in the window, or to its first tab stop, or to the
  // window itself; if it is in the window already, it stays, unless `back` says it goes back.
  focusIn: function (form, back) {
    var active = document.activeElement;
    if (!back && active && active !== form && form.contains(active)) return;
    var last = form.vkLastFocus;
    var stops = VK.tabStops(form);
    var to = last && last.isConnected && form.contains(last) && !last.closest('[hidden]') &&
      (stops.indexOf(last) >= 0 || last.tabIndex < 0 && last.vkKind !== 5) ? last : stops[0];
    (to || form).focus({ preventScroll: true });
  },

  setInert: function (id, inert) {
    if (inert) VK.closeMenu(VK.els[id]);
    VK.els[id].inert = !!inert;
  },

  setBorder: function (id, icons) {
    var form = VK.els[id];
    form.vkClose.hidden = !(icons & 1);
    form.vkMinimize.hidden = !(icons & 1 && icons & 2);
  },

  setTaskbarTitle: function (id, title) {
    VK.taskbarTitle = title;
    VK.updateTaskbar();
  },

  // The page's own message box is kept inside the page's new area, as the windows are
  // (VK.AREA).
  areaChanged: function () {
    var page = document.documentElement;
    document.querySelectorAll('dialog.vk-message').forEach(function (box) {
      box.style.left = VK.fit(box.offsetLeft, box.offsetWidth, page.clientWidth) + 'px';
      box.style.top = VK.fit(box.offsetTop, box.offsetHeight, page.clientHeight) + 'px';
    });
  },

  // The form whose window has the focus, by id; 0 for none.
  activeForm: function () {
    var active = document.activeElement;
    var form = active && active.closest ? active.closest('dialog.vk-form') : null;
    return form && VK.els[form.vkId] === form ? form.vkId : 0;
  },

  // A start on an area: as near `start` as the whole `length` allows, as the program keeps its
  // windows.
  fit: function (start, length, area) { return Math.max(0, Math.min(start, area - length)); },

  // ---- the window drawn ahead --------------------------------------------------------------

  // Draws what the program draws as it starts, from the build's record of its calls up to its
  // first wait (src/vcl/web/paint.mjs), before the program has come: the same elements, with
  // their listeners, whose events wait in the queue for the program. A window goes up inside
  // the page's area, as the program would keep it. The program takes the elements over as it
  // makes its own (VK.adopt).
  paint: function (calls) {
    if (VK.els.length > 1 || VK.ended) return;
    calls.forEach(function (call) {
      var name = call[0], args = call.slice(1);
      if (name === 'show') {
        var form = VK.els[args[0]], r = VK.frameOf(form), area = VK.area();
        form.style.left = VK.fit(r.left, r.width, area.width) + 'px';
        form.style.top = VK.fit(r.top, r.height, area.height) + 'px';
      }
      VK[name].apply(VK, args);
    });
    VK.painted = VK.els.length - 1;
    VK.takingOver = true;
  },

  // The next element drawn ahead, if `fits` says it is the one the program makes now; if not,
  // the record was of another program, and what is left of it goes.
  adopt: function (fits) {
    if (VK.adopted >= VK.painted) return null;
    var el = VK.els[VK.adopted + 1];
    if (el && fits(el)) {
      VK.adopted += 1;
      return el;
    }
    VK.dropPainted();
    return null;
  },

  // Removes what was drawn ahead and not taken over.
  dropPainted: function () {
    for (var id = VK.painted; id > VK.adopted; id--) VK.remove(id);
    VK.painted = VK.adopted;
  },

  // ---- the application -------------------------------------------------------------------

  // The minimize box puts every window of the program away, into its button at the foot of
  // the page; the button brings them back as they were.
  minimize: function () {
    var shown = [];
    for (var i = 1; i < VK.els.length; i++) {
      var form = VK.els[i];
      if (form && form.vkForm && form.open) {
        VK.closeMenu(form);
        shown.push({ form: form, modal: form.matches(':modal'), z: +form.style.zIndex || 0 });
        form.close();
      }
    }
    if (!shown.length) return;
    shown.sort(function (a, b) { return a.z - b.z; });
    VK.minimized = shown;
    VK.updateTaskbar();
    var button = document.getElementById('vk-taskbar-button');
    if (button) button.focus({ preventScroll: true });
  },

  restore: function () {
    var shown = VK.minimized || [];
    VK.minimized = null;
    for (var i = 0; i < shown.length; i++) {
      var form = shown[i].form;
      if (!form.isConnected || form.open) continue;
      // A dialog's showing focuses its first control: the focus goes back where it was.
      var last = form.vkLastFocus;
      if (shown[i].modal) form.showModal();
      else form.show();
      form.vkLastFocus = last;
      VK.raise(form);
    }
    if (shown.length) VK.focusIn(shown[shown.length - 1].form, true);
    VK.updateTaskbar();
  },

  // The program's icon, as the page names it.
  icon: function () {
    var link = document.querySelector('link[rel~="icon"]');
    return link ? link.href : '';
  },

  taskbarHeight: function () {
    var bar = document.getElementById('vk-taskbar');
    return bar && !bar.hidden ? bar.offsetHeight : 0;
  },

  updateTaskbar: function () {
    var bar = document.getElementById('vk-taskbar');
    if (!bar) {
      bar = VK.make('div', '', document.body);
      bar.id = 'vk-taskbar';
      var button = VK.make('button', 'vk-button', bar);
      button.type = 'button';
      button.id = 'vk-taskbar-button';
      VK.make('img', '', button);
      VK.make('span', '', button);
      VK.bevel(button);
      button.addEventListener('click', VK.restore);
    }
    bar.querySelector('span').textContent = VK.taskbarTitle || document.title;
    bar.hidden = !VK.minimized;
    // The icon is fetched when the button first shows, not with the program.
    var icon = bar.querySelector('img');
    if (!bar.hidden && !icon.hasAttribute('src')) icon.src = VK.icon();
  },

  // The page's own message box: `title`, `text` and OK, over everything; the loop runs until
  // it is answered (ANSWERED).
  message: function (title, text) {
    var box = VK.bevel(VK.make('dialog', 'vk-form vk-message', VK.desktop()));
    box.setAttribute('closedby', 'none');
    box.tabIndex = -1;
    var bar = VK.make('div', 'vk-titlebar', box);
    var caption = VK.make('span', 'vk-caption', bar);
    caption.textContent = title;
    caption.id = 'vk-message-caption';
    box.setAttribute('aria-labelledby', caption.id);
    var close = VK.box('vk-close', 'Закрыть', VK.CLOSE_GLYPH, bar);
    var client = VK.make('div', 'vk-client', box);
    client.appendChild(VK.svg('vk-critical', 32, 32, [
      ['circle', { cx: 16, cy: 16, r: 14, fill: '#e00000', stroke: '#800000' }],
      ['path', { d: 'M10 10l12 12M22 10l-12 12', stroke: 'white', 'stroke-width': 3 }],
    ]));
    var body = VK.make('div', 'vk-message-text', client);
    body.textContent = text;
    box.setAttribute('aria-describedby', 'vk-message-text');
    body.id = 'vk-message-text';
    var ok = VK.make('button', 'vk-button', client);
    ok.type = 'button';
    ok.textContent = 'OK';
    VK.bevel(ok);
    box.appendChild(box.vkEdge);
    var from = document.activeElement;
    var answer = function () {
      if (!box.isConnected) return;
      box.close();
      box.remove();
      if (from && from.isConnected) from.focus({ preventScroll: true });
      VK.post([VK.ANSWERED, 0]);
    };
    ok.addEventListener('click', answer);
    close.addEventListener('click', answer);
    box.addEventListener('cancel', function (e) { e.preventDefault(); answer(); });
    box.addEventListener('keydown', function (e) {
      if (e.key === 'Escape') { e.preventDefault(); answer(); }
      if (e.key === 'Tab') e.preventDefault();
    });
    box.showModal();
    box.style.zIndex = ++VK.z;
    // In the middle of the page, or of the window it is over.
    var page = document.documentElement;
    box.style.left = Math.max(0, Math.round((page.clientWidth - box.offsetWidth) / 2)) + 'px';
    box.style.top = Math.max(0, Math.round((page.clientHeight - box.offsetHeight) / 2)) + 'px';
    ok.focus({ preventScroll: true });
  },

  setTitle: function (title) {
    document.title = title;
    VK.updateTaskbar();
  },

  // The program has ended with `status`: its windows are gone, and the page offers to start
  // it again.
  exited: function (status) {
    if (VK.ended) return;
    VK.ended = true;
    VK.dropPainted();
    VK.status = status;
    document.documentElement.dataset.exitStatus = String(status);
    var bar = document.getElementById('vk-taskbar');
    if (bar) bar.hidden = true;
    var again = VK.make('button', 'vk-start', VK.desktop());
    again.type = 'button';
    VK.make('img', '', again).src = VK.icon();
    VK.make('span', '', again).textContent = VK.taskbarTitle || document.title;
    again.title = 'Запустить снова';
    again.addEventListener('click', function () { location.reload(); });
    again.focus({ preventScroll: true });
    // A program that could not run says why in one line (on the desktop, its standard error).
    if (status !== 0 && VK.lastError) {
      var line = VK.make('p', 'vk-error', VK.desktop());
      line.setAttribute('role', 'alert');
      line.textContent = VK.lastError;
      VK.bevel(line);
    }
    window.dispatchEvent(new CustomEvent('vokrinta-exit', { detail: status }));
  },
};

// Where the desktop's one pointer is: where the last pointer of any kind went, once the
// controls have had the event (VK.arrive).
if (typeof document !== 'undefined') {
  ['pointermove', 'pointerdown', 'pointerup'].forEach(function (type) {
    document.addEventListener(type, function (e) {
      VK.pointerAt = { x: e.clientX, y: e.clientY };
    });
  });
  // A finger's or a pen's click comes after its release, hit-tested again, so it can reach
  // what lies there only since: the question window's close box once the prompt that
  // covered it has closed. Such a click counts only on what its press was on, and the click
  // of a tap that a speed button took at its release (VK.speedButton) is gone before it
  // reaches anything.
  var pressedOn = {};
  window.addEventListener('pointerdown', function (e) {
    VK.tapClicked = false;
    if (e.pointerType !== 'mouse') pressedOn[e.pointerId] = e.target;
  }, true);
  window.addEventListener('click', function (e) {
    if (!e.pointerType || e.pointerType === 'mouse') return;
    var on = pressedOn[e.pointerId];
    delete pressedOn[e.pointerId];
    var moved = on && on !== e.target && !(on.contains && on.contains(e.target));
    if (!VK.tapClicked && !moved) return;
    VK.tapClicked = false;
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);
  // A resize, a turned phone and a zoom all change the page's area: the program keeps its
  // windows inside it, and the page its own message box.
  window.addEventListener('resize', function () {
    VK.areaChanged();
    VK.post([VK.AREA, 0]);
  });
}

// The page's fonts are asked for as soon as the page has this script: the layout is measured
// in them, so the program starts, and the window drawn ahead of it (VK.paint) is drawn, once
// they are in.
if (typeof document !== 'undefined' && document.fonts) {
  VK.fontsIn = Promise.all(Array.from(document.fonts, function (face) {
    return face.load().catch(function () {});
  }));
}
