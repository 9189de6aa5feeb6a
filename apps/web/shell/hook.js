// window.casesim: the queries of `casesim script` for browser tests (ours and anyone's), so they
// can check what a player sees without reading pixels. The answers are the CLI's own strings,
// made by the same code in the module. Actions (tap, call, load) take effect in the next frame;
// their promises settle once that frame has run.

export function installHook(app) {
  const { game } = app;
  const afterFrame = () =>
    new Promise((resolve) => {
      app.frameWaiters.push(resolve);
      app.wake();
    });

  async function queued(verb, q) {
    const ticket = game.queue(verb, q);
    for (;;) {
      await afterFrame();
      const result = game.result(ticket);
      if (result !== undefined) return result === '' ? null : result;
    }
  }

  const hook = {
    ready: app.ready,
    // `show Type.field`: the value as the CLI prints it after "QUERY = ".
    show: (q) => game.answer('show', q),
    // `children Type.field`: one string per child, its labels as JSON strings.
    children: (q) => {
      const lines = game.answer('children', q);
      return lines === '' ? [] : lines.split('\n');
    },
    // `pref int KEY` / `pref float KEY`: the value, or "absent".
    pref: (type, key) => game.answer(`pref ${type}`, key),
    has: (key) => game.answer('has', key) === 'true',
    setpref: (type, key, value) => {
      game.answer(`setpref ${type}`, key, value);
    },
    // `tap Type.field`: null when pressed, "ignored (why)" when a finger would not press it.
    tap: (q) => queued('tap', q),
    call: (q) => queued('call', q).then(() => undefined),
    load: async (n) => {
      game.answer('load', n);
      await afterFrame();
    },
    scene: () => Number(game.answer('scene')),
    // `touch X Y` on the reference canvas, through the real hit test; settles after its frame.
    touch: async (x, y) => {
      game.answer('touch', x, y);
      await afterFrame();
    },
    // `drag X1 Y1 X2 Y2 [S]`: runs its frames at once, as the script does.
    drag: (x1, y1, x2, y2, seconds) => {
      game.answer('drag', `${x1} ${y1} ${x2} ${y2}`, seconds ?? '');
    },
    // `sounds`: the audio events of the last frame, each "CLIP pitch=F delay=F".
    sounds: () => {
      const lines = game.answer('sounds');
      return lines === '' ? [] : lines.split('\n');
    },
    // A whole `casesim script`, run with its frames in one call, so no frame of the page's own
    // clock comes between its lines. { output, error: null | { line, message } }.
    script: (text) => game.runScript(text),
    dump: () => JSON.parse(game.answer('dump')),
    log: () => {
      const lines = game.answer('log');
      return lines === '' ? [] : lines.split('\n').map((l) => JSON.parse(l));
    },
    // Where the object a field holds lies, on the reference canvas and in the page.
    rect: (q) => {
      const [x, y, w, h] = game.answer('rect', q).split(' ').map(Number);
      return { x, y, w, h };
    },
    center: (q) => {
      const r = hook.rect(q);
      const [x, y] = app.painter.toClient(r.x + r.w / 2, r.y + r.h / 2);
      return { x, y };
    },
    // The object of that name in the scene (active ones first): its rect and whether it shows.
    object: (name) => {
      const [x, y, w, h, active] = game.answer('object', name).split(' ');
      const [cx, cy] = app.painter.toClient(Number(x) + Number(w) / 2, Number(y) + Number(h) / 2);
      return { x: Number(x), y: Number(y), w: Number(w), h: Number(h), active: active === 'true', center: { x: cx, y: cy } };
    },
    // Every button a finger can reach now: "NAME X Y W H", where a finger reaches it on the canvas.
    buttons: () => {
      const lines = game.answer('buttons');
      return lines === '' ? [] : lines.split('\n');
    },
    toClient: (x, y) => {
      const [cx, cy] = app.painter.toClient(x, y);
      return { x: cx, y: cy };
    },
    // Pointer input as the shell reports it, on the reference canvas: phase 0 down, 1 move, 2 up.
    pointer: (phase, x, y, button = 0) => game.pointer(phase, x, y, button),
    wheel: (x, y, dx, dy) => game.wheel(x, y, dx, dy),
    // The items of the last painted frame.
    drawList: () => game.items.slice(0, game.itemCount).map((it) => ({ ...it })),
    // How many frames the page has painted since it started: only those whose picture changed.
    paints: () => app.paints,
    // 'asleep' while the page's picture stands still and no animation frames run, else 'awake';
    // sleeps() counts the times it fell asleep.
    loop: () => (app.sleepTimer === undefined ? 'awake' : 'asleep'),
    sleeps: () => app.sleeps,
    // The screens that scroll in layers of their own over the canvas: where each lies (CSS
    // pixels), the phase its strip shows and the engine's, whether it runs.
    screens: () => app.screens?.state() ?? [],
    // Stops the clock; frames(n, dt) then runs exactly n frames of dt seconds and paints the
    // last one if its picture changed, as the page's own frames do.
    pause: () => {
      app.paused = true;
    },
    resume: () => {
      app.paused = false;
    },
    frames: (n = 1, dt = 0.02) => {
      for (let i = 0; i < n; ++i) app.step(dt);
      app.paintIfChanged();
    },
    nextFrame: afterFrame,
    // Resolves once every change so far is in the browser's storage.
    saved: () => app.saves.idle(),
    // sound: 'locked' until the player's first gesture, then the audio context's state.
    status: () => ({
      readOnly: app.readOnly,
      message: app.menu.message(),
      muted: app.sound.muted,
      hushed: app.sound.hushed,
      sideways: app.sideways,
      sound: app.sound.context ? app.sound.context.state : 'locked',
      played: app.sound.played,
      vibrations: app.haptics?.given ?? [],
    }),
    exportSave: () => game.exportSave(),
    importSave: (text) => app.importSave(text),
    frameTimes: app.frameTimes,
  };
  window.casesim = hook;
  return hook;
}
