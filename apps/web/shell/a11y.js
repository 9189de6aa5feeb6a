// What the canvas shows, for screen readers and keyboards: a mirror of the engine's accessible
// nodes as real elements laid over the canvas where each thing is drawn (so touch exploration
// finds them), invisible to the eye and letting pointers through; a polite live region that
// tells what a sighted player would notice; and the keys that move the engine's focus.

const ROLES = ['text', 'heading', 'button', 'progress', 'value', 'list', 'item'];
const FIELDS = 19;
const LIVE_LINES_KEPT = 4;
// Keys the engine's focus answers; from the page, the mirror or the canvas they go to it.
const FOCUS_KEYS = new Set(['Tab', 'Enter', ' ', 'Escape']);

function parse(line) {
  const f = line.split('\t');
  if (f.length !== FIELDS) return undefined;
  return {
    id: f[0],
    role: ROLES[Number(f[1])] ?? 'text',
    name: f[2],
    label: f[3],
    disabled: f[4] === '1',
    focused: f[5] === '1',
    rect: [Number(f[6]), Number(f[7]), Number(f[8]), Number(f[9])],
    min: f[10],
    max: f[11],
    value: f[12],
    position: f[13],
    setSize: f[14],
    level: Number(f[15]),
    list: f[16],
    selected: f[17] === '1',
    current: f[18] === '1',
  };
}

function hide(el) {
  const s = el.style;
  s.position = 'fixed';
  s.opacity = '0';
  s.pointerEvents = 'none';
  s.margin = '0';
  s.padding = '0';
  s.overflow = 'hidden';
  s.whiteSpace = 'nowrap';
}

// Sets the attribute to `value`, or takes it away when `value` is false.
function toggle(el, name, value) {
  if (value) el.setAttribute(name, value);
  else el.removeAttribute(name);
}

// A list item that a press acts on carries what the press does as its label.
const pressable = (node) => node.role === 'item' && node.label !== '';

function tagOf(node) {
  if (node.role === 'heading') return node.level <= 1 ? 'h1' : 'h2';
  if (node.role === 'button') return 'button';
  if (node.role === 'list') return 'ul';
  if (node.role === 'item') return 'li';
  if (node.role === 'text') return 'p';
  return 'div';
}

export class AccessibilityMirror {
  constructor({ game, painter, document: doc = document }) {
    this.game = game;
    this.painter = painter;
    this.root = doc.createElement('div');
    this.root.id = 'a11y-tree';
    this.live = doc.createElement('div');
    this.live.id = 'a11y-live';
    this.live.setAttribute('role', 'status');
    this.live.setAttribute('aria-live', 'polite');
    hide(this.live);
    this.live.style.left = '0';
    this.live.style.top = '0';
    this.live.style.width = '1px';
    this.live.style.height = '1px';
    doc.body.append(this.root, this.live);
    this.nodes = new Map(); // id -> { line, node, el }
    this.focusedId = undefined;
    this.root.addEventListener('click', (e) => {
      const el = e.target.closest('button[data-id]');
      if (el) this.game.pressAccessible(Number(el.dataset.id));
    });
  }

  // Called after each painted frame; changes only what changed.
  update() {
    const text = this.game.accessibleTree();
    if (text !== undefined) this.apply(text);
  }

  apply(text) {
    const seen = new Set();
    const placed = new Map(); // parent element -> next child index
    let focused;
    for (const line of text.split('\n')) {
      if (line === '') continue;
      const node = parse(line);
      if (!node) continue;
      seen.add(node.id);
      let entry = this.nodes.get(node.id);
      if (!entry || entry.node.role !== node.role || entry.node.level !== node.level || pressable(entry.node) !== pressable(node)) {
        entry?.el.remove();
        entry = { line: '', node, el: this.create(node) };
        this.nodes.set(node.id, entry);
      }
      if (entry.line !== line) {
        this.describe(entry.el, node, entry.node);
        entry.line = line;
        entry.node = node;
      }
      const parent = node.role === 'item' ? this.nodes.get(node.list)?.el ?? this.root : this.root;
      const at = placed.get(parent) ?? 0;
      if (parent.children[at] !== entry.el) parent.insertBefore(entry.el, parent.children[at] ?? null);
      placed.set(parent, at + 1);
      if (node.focused) focused = entry.el.press ?? entry.el;
    }
    for (const [id, entry] of this.nodes)
      if (!seen.has(id)) {
        entry.el.remove();
        this.nodes.delete(id);
      }
    this.followFocus(focused);
  }

  create(node) {
    const el = document.createElement(tagOf(node));
    hide(el);
    el.dataset.id = node.id;
    if (node.role === 'button') el.type = 'button';
    if (node.role === 'progress') el.setAttribute('role', 'progressbar');
    if (node.role === 'value') el.setAttribute('role', 'group');
    // A card a press opens holds a button that says the card and does the press.
    if (pressable(node)) {
      el.press = document.createElement('button');
      el.press.type = 'button';
      el.press.dataset.id = node.id;
      Object.assign(el.press.style, { display: 'block', width: '100%', height: '100%', margin: '0', padding: '0', border: '0' });
      el.append(el.press);
    }
    return el;
  }

  // Writes what differs from `before` (the node the element showed, or undefined).
  describe(el, node, before) {
    const changed = (key) => !before || before[key] !== node[key] || before === node;
    if (node.role === 'list') {
      if (changed('label')) el.setAttribute('aria-label', node.label);
    } else if (node.role === 'value') {
      if (changed('label')) el.setAttribute('aria-label', node.label);
      if (changed('name')) el.textContent = node.name;
    } else if (node.role === 'progress') {
      el.setAttribute('aria-label', node.name);
      el.setAttribute('aria-valuemin', node.min);
      el.setAttribute('aria-valuemax', node.max);
      el.setAttribute('aria-valuenow', node.value);
      el.setAttribute('aria-valuetext', node.label);
    } else if (el.press) {
      if (changed('name')) el.press.textContent = node.name;
      if (changed('label')) el.press.title = node.label;
    } else if (changed('name')) {
      el.textContent = node.name;
    }
    if (node.role === 'button') {
      toggle(el, 'aria-disabled', node.disabled && 'true');
      toggle(el, 'aria-pressed', node.selected && 'true');
      toggle(el, 'aria-current', node.current && 'page');
    }
    if (node.role === 'item') {
      el.setAttribute('aria-setsize', node.setSize);
      el.setAttribute('aria-posinset', node.position);
    }
    this.place(el, node.rect);
  }

  place(el, [x, y, w, h]) {
    const [left, top] = this.painter.toClient(x, y);
    const s = el.style;
    s.left = `${left}px`;
    s.top = `${top}px`;
    s.width = `${Math.max(1, w * this.painter.scale)}px`;
    s.height = `${Math.max(1, h * this.painter.scale)}px`;
  }

  // The canvas moved or changed size: every element follows.
  relayout() {
    for (const { node, el } of this.nodes.values()) this.place(el, node.rect);
  }

  // The engine's focus becomes the page's, unless the player is busy in the page's own controls.
  followFocus(el) {
    if (!el || el === this.focused) {
      this.focused = el;
      return;
    }
    this.focused = el;
    const active = document.activeElement;
    if (!active || active === document.body || active.id === 'game' || this.root.contains(active)) el.focus({ preventScroll: true });
  }

  // Tab from the page's stop `at` of `stops`: to the next one, or past either end back into the
  // game, at its first (Tab) or last (Shift+Tab) button.
  leavePageStop(stops, at, step, active) {
    const next = at + step;
    if (next >= 0 && next < stops.length) {
      stops[next].focus();
      return;
    }
    stops[at].blur();
    this.focused = undefined;
    if (active) this.game.key(step > 0 ? 'Tab' : 'Shift+Tab');
  }

  announce(text) {
    const line = document.createElement('p');
    line.textContent = text;
    this.live.append(line);
    while (this.live.childElementCount > LIVE_LINES_KEPT) this.live.firstElementChild.remove();
  }

  // Tab, Shift+Tab, Enter, Space and Escape from the page, the canvas or the mirror move and
  // press the engine's focus; elsewhere (the page's menu) they keep their own meaning. The page's
  // own stops (`pageStops()`, in order) follow the game's last button, before Tab wraps round.
  attachKeys({ isActive, onGesture, pageStops = () => [] }) {
    window.addEventListener(
      'keydown',
      (e) => {
        if (!FOCUS_KEYS.has(e.key) || e.ctrlKey || e.metaKey || e.altKey) return;
        const target = e.target;
        const stops = pageStops();
        if (e.key === 'Tab' && stops.includes(target)) {
          e.preventDefault();
          e.stopImmediatePropagation();
          this.leavePageStop(stops, stops.indexOf(target), e.shiftKey ? -1 : 1, isActive());
          return;
        }
        const ours = target === document.body || target === document.documentElement || target?.id === 'game' || this.root.contains(target);
        if (!ours) return;
        e.preventDefault();
        e.stopImmediatePropagation();
        onGesture();
        if (!isActive() || e.repeat) return;
        const step = e.shiftKey ? -1 : 1;
        if (e.key === 'Tab' && stops.length > 0 && this.game.focusAtEnd(step)) {
          this.game.releaseFocus();
          (step > 0 ? stops[0] : stops[stops.length - 1]).focus();
          return;
        }
        const mirrored = target instanceof HTMLElement && target.dataset.id && (e.key === 'Enter' || e.key === ' ');
        if (mirrored) this.game.pressAccessible(Number(target.dataset.id));
        else this.game.key(e.key === 'Tab' && e.shiftKey ? 'Shift+Tab' : e.key === ' ' ? 'Space' : e.key);
      },
      { capture: true },
    );
    // Space presses a button when it comes up; the engine had it when it went down.
    window.addEventListener(
      'keyup',
      (e) => {
        if (e.key === ' ' && this.root.contains(e.target)) e.preventDefault();
      },
      { capture: true },
    );
  }
}
