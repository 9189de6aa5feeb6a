// Touch, mouse, pen, wheel and keys, handed to the engine in reference-canvas units. The
// engine decides what a tap means; this only says where and which button.

const POINTER_DOWN = 0;
const POINTER_MOVE = 1;
const POINTER_UP = 2;
// Browser button numbers to the engine's: primary 0, secondary 1, middle 2.
const MOUSE_BUTTONS = { 0: 0, 2: 1, 1: 2 };
// Pixels a wheel "line" or "page" stands for, as browsers scroll them.
const WHEEL_LINE = 40;

// The engine's name of a key: letters and digits in capitals (as "H"), others as the browser
// names them ("Escape", "ArrowUp"), the space bar as "Space".
export function keyName(event) {
  if (event.key === ' ') return 'Space';
  if (event.key.length === 1) return event.key.toUpperCase();
  return event.key;
}

export function attachInput({ canvas, painter, game, onGesture, isActive }) {
  let pointerId = null;

  const at = (e) => painter.toCanvas(e.clientX, e.clientY);
  const buttonOf = (e) => (e.pointerType === 'mouse' ? MOUSE_BUTTONS[e.button] ?? e.button : 0);

  canvas.addEventListener('pointerdown', (e) => {
    onGesture();
    if (!isActive()) return;
    // One finger plays; a second one resting on the glass is ignored.
    if (pointerId !== null && e.pointerType !== 'mouse') return;
    pointerId = e.pointerId;
    canvas.setPointerCapture?.(e.pointerId);
    const [x, y] = at(e);
    game.pointer(POINTER_DOWN, x, y, buttonOf(e));
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!isActive()) return;
    if (pointerId !== null && e.pointerId !== pointerId) return;
    if (pointerId === null && e.pointerType !== 'mouse') return;
    const [x, y] = at(e);
    game.pointer(POINTER_MOVE, x, y, 0);
  });
  const release = (e) => {
    if (e.pointerId !== pointerId) return;
    pointerId = null;
    if (!isActive()) return;
    const [x, y] = at(e);
    // A cancelled touch (the browser took it) ends off the canvas, so it presses nothing.
    if (e.type === 'pointercancel') game.pointer(POINTER_UP, -1e6, -1e6, buttonOf(e));
    else game.pointer(POINTER_UP, x, y, buttonOf(e));
  };
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  // The secondary button belongs to the game.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  canvas.addEventListener(
    'wheel',
    (e) => {
      e.preventDefault();
      if (!isActive()) return;
      const unit = e.deltaMode === 1 ? WHEEL_LINE : e.deltaMode === 2 ? canvas.clientHeight : 1;
      const [x, y] = at(e);
      // Scrolling down moves the content up, as dragging it up would.
      game.wheel(x, y, (-e.deltaX * unit) / painter.scale, (-e.deltaY * unit) / painter.scale);
    },
    { passive: false },
  );

  window.addEventListener('keydown', (e) => {
    onGesture();
    if (!isActive() || e.repeat || e.ctrlKey || e.metaKey || e.altKey) return;
    // The page's own controls keep their keys; the mirror of the game's (a11y.js) does not.
    const control = e.target instanceof HTMLElement && e.target.closest('input, button, textarea, select, [role=dialog]');
    if (control && !control.closest('#a11y-tree')) return;
    game.key(keyName(e));
  });
}
