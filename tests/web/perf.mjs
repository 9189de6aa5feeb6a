// Figures of the web game in headless Chromium, printed for the closing note of a change. Not a
// test: it asserts nothing and ./run test does not run it.
//
//   node tests/web/perf.mjs      (after ./run test or a web build)
//
// Goals: engine tick plus paint on the case scene during a roll, median under 2 ms and 99th
// percentile under 8 ms over 600 frames; the inventory with 100,000 cards while scrolling under
// 16 ms a frame; the page under 1 MB gzipped; the time from navigation to the first
// painted frame on loopback; and, with 100,000, 300,000 and 1,000,000 items saved, where the
// way from the page load to the painted inventory goes (reading 100,000 under 100 ms, the
// painted inventory of 100,000 under 0.5 s). The roll and the scroll run twice: with the page's
// accessibility mirror (its update timed apart, goal a median under 0.1 ms) and without it
// (?noa11y).
//
// With nothing touched for 10 s, every phone scene and the desktop and streaming pages take
// under 1 % of a core (the main thread's task time, CDP Performance.getMetrics TaskDuration) at
// device pixel ratio 1 and 3, and paint only the frames whose picture changed.
//
// On a phone network, served compressed: the first visit ready in under 3.0 s, the repeat visit
// under 1.0 s; the module gzipped under 300 KB.
//
// With 1,000,000 cards in the inventory: a tier filter, a name search and both, each applied and
// its frame run (goal under 50 ms), beside a frame with nothing applied; medians of 7.
//
// CASESIM_PERF=idle (or any comma list of idle, frames, saves, size, visit, filter) picks the parts.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { freshProfile, openGame, reload, serveCompressed, serveSite, siteDir } from './support.mjs';

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: percentile(sorted, 50), p99: percentile(sorted, 99), max: sorted[sorted.length - 1] };
}
const ms = (v) => `${v.toFixed(2)} ms`;

// Runs `count` frames of 1/60 s in the page and times each part: the engine's tick (game, sounds,
// storage) and the paint as the shell records them, and apart from both the read of one pixel
// that makes the browser finish drawing, so the frame figure is the game's and not the read's.
const timeFrames = (page, count, perFrame) =>
  page.evaluate(
    async ([count, perFrame]) => {
      const c = window.casesim;
      const canvas = document.getElementById('game');
      const ctx = canvas.getContext('2d');
      const last = (list) => list[list.length - 1];
      const times = { tick: [], paint: [], frame: [], pixelRead: [], a11y: [] };
      for (let i = 0; i < count; ++i) {
        if (perFrame) new Function('c', 'i', perFrame)(c, i);
        c.frames(1, 1 / 60);
        const tick = last(c.frameTimes.tick);
        const paint = last(c.frameTimes.paint);
        const t0 = performance.now();
        ctx.getImageData(0, 0, 1, 1);
        times.pixelRead.push(performance.now() - t0);
        times.tick.push(tick);
        times.paint.push(paint);
        times.frame.push(tick + paint);
        if (c.frameTimes.a11y.length > 0) times.a11y.push(last(c.frameTimes.a11y));
      }
      return times;
    },
    [count, perFrame],
  );

const PART_NAMES = { frame: 'tick + paint', pixelRead: 'pixel read (not counted)', a11y: 'accessibility mirror' };
const partsLine = (t) =>
  ['frame', 'tick', 'paint', 'pixelRead', 'a11y']
    .filter((k) => t[k].length > 0)
    .map((k) => {
      const s = summary(t[k]);
      // The page's clock counts in steps of 0.1 ms; the mean tells what the median cannot.
      const mean = t[k].reduce((a, b) => a + b, 0) / t[k].length;
      return `${PART_NAMES[k] ?? k} median ${ms(s.median)}, mean ${mean.toFixed(3)} ms, p99 ${ms(s.p99)}`;
    })
    .join('; ');

async function caseRoll(site, query = '') {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, `?paused&seed=9${query}`);
    await page.evaluate(async () => {
      const c = window.casesim;
      const loaded = c.load(1);
      c.frames(1);
      await loaded;
      const opened = c.call('CaseOpener.OpenCase');
      c.frames(1);
      await opened;
      // The roll starts a second after the opening.
      c.frames(61, 1 / 60);
    });
    const times = await timeFrames(page, 600);
    const rolling = await page.evaluate(() => window.casesim.show('WeaponRoll.isCaseOpened'));
    return { times, stillRolling: rolling };
  } finally {
    await profile.close();
  }
}

async function inventoryScroll(site, query = '') {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, `?paused${query}`);
    const n = 100000;
    const loadMs = await page.evaluate(async (n) => {
      const c = window.casesim;
      for (let i = 1; i <= n; ++i) {
        c.setpref('int', `item${i}`, 1000 * (i % 18) + (i % 10));
        c.setpref('float', `item${i}Value`, ((i * 7919) % 100000) / 100);
      }
      c.setpref('int', 'itemCount', n);
      const t0 = performance.now();
      const loaded = c.load(3);
      c.frames(1);
      await loaded;
      return performance.now() - t0;
    }, n);
    const list = await page.evaluate(() => window.casesim.object('ItemList'));
    const x = list.x + list.w / 2;
    const top = list.y + list.h * 0.8;
    // A finger drags the list up 24 units a frame, lifting and starting again near the bottom.
    const times = await timeFrames(
      page,
      600,
      `const step = i % 30; const y = ${top} - step * 24;
       if (step === 0) { c.pointer(2, ${x}, ${top}); c.pointer(0, ${x}, ${top}); } else c.pointer(1, ${x}, y);`,
    );
    const shown = await page.evaluate(() => window.casesim.drawList().length);
    return { times, sceneStartMs: loadMs, itemsPainted: shown };
  } finally {
    await profile.close();
  }
}

// The inventory's filter over n cards, through the script's own `call` and `search` lines: each
// step is applied in a frame and timed with that frame, and the steps go round so every run starts
// unfiltered. Tier 1 off, then the search "ar" as well, then tier 1 back on, then the search cleared.
async function inventoryFilter(site, n, runs) {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?paused');
    await page.evaluate(async (n) => {
      const c = window.casesim;
      for (let i = 1; i <= n; ++i) {
        c.setpref('int', `item${i}`, 1000 * (i % 18) + (i % 10));
        c.setpref('float', `item${i}Value`, ((i * 7919) % 100000) / 100);
      }
      c.setpref('int', 'itemCount', n);
      const loaded = c.load(3);
      c.frames(1);
      await loaded;
    }, n);
    return await page.evaluate((runs) => {
      const c = window.casesim;
      const timed = (lines) => {
        const t0 = performance.now();
        const { error } = c.script(`${lines}\nframe`);
        const spent = performance.now() - t0;
        if (error) throw new Error(`${lines}: line ${error.line}: ${error.message}`);
        return spent;
      };
      const steps = { frame: 'frame', tier: 'call InventoryFilter.ToggleTier1', both: 'search ar', name: 'call InventoryFilter.ToggleTier1', cleared: 'search' };
      const out = Object.fromEntries(Object.keys(steps).map((k) => [k, []]));
      for (let run = 0; run < runs; ++run) for (const [k, lines] of Object.entries(steps)) out[k].push(timed(lines));
      return out;
    }, runs);
  } finally {
    await profile.close();
  }
}

// The player's way in with `n` items saved: the page reads them from IndexedDB and hands them to
// the module, which starts on the clicker and paints its first frame; then the inventory scene
// starts and paints. Medians of `runs` page loads; `toInventory` is from navigation to the painted
// inventory (it includes one round trip of the test's driver, a few ms).
async function inventoryFromStorage(site, n, runs) {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?paused');
    await page.evaluate(async (n) => {
      const c = window.casesim;
      for (let i = 1; i <= n; ++i) {
        c.setpref('int', `item${i}`, 1000 * (i % 18) + (i % 7));
        c.setpref('float', `item${i}Value`, ((i * 7919) % 100000) / 100);
      }
      c.setpref('int', 'itemCount', n);
      c.frames(1);
      await c.saved();
    }, n);
    const measured = [];
    for (let run = 0; run < runs; ++run) {
      await reload(page);
      measured.push(
        await page.evaluate(async () => {
          const entry = (name) => performance.getEntriesByName(name)[0];
          const c = window.casesim;
          const t0 = performance.now();
          const loaded = c.load(3);
          c.frames(1);
          await loaded;
          const toInventory = performance.now();
          return {
            readSave: entry('casesim-read-save').duration,
            start: entry('casesim-start').duration,
            firstFrame: entry('casesim-first-frame').startTime,
            scene: toInventory - t0,
            toInventory,
          };
        }),
      );
    }
    const median = (key) => summary(measured.map((r) => r[key])).median;
    return Object.fromEntries(['readSave', 'start', 'firstFrame', 'scene', 'toInventory'].map((k) => [k, median(k)]));
  } finally {
    await profile.close();
  }
}

function storageLine(n, f) {
  return `${n.toLocaleString('en-US')} saved items: save read from IndexedDB ${ms(f.readSave)}, module start on it ${ms(f.start)}, first frame ${ms(f.firstFrame)} after navigation; the inventory scene then starts and paints in ${ms(f.scene)} (a single task: input waits that long), painted inventory ${ms(f.toInventory)} after navigation`;
}

function transferSize() {
  const files = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const full = path.join(dir, name);
      if (statSync(full).isDirectory()) walk(full);
      else files.push(full);
    }
  };
  walk(siteDir);
  // The compressed forms beside each file are the same bytes sent another way.
  files.splice(0, files.length, ...files.filter((f) => !f.endsWith('.br') && !f.endsWith('.gz')));
  let raw = 0;
  let gzipped = 0;
  const biggest = [];
  for (const f of files) {
    const bytes = readFileSync(f);
    const z = gzipSync(bytes, { level: 6 }).length;
    raw += bytes.length;
    gzipped += z;
    biggest.push([path.relative(siteDir, f), z]);
  }
  biggest.sort((a, b) => b[1] - a[1]);
  return { raw, gzipped, biggest: biggest.slice(0, 3) };
}

async function firstFrame(site) {
  const cold = [];
  const warm = [];
  for (let run = 0; run < 5; ++run) {
    const profile = await freshProfile();
    try {
      const page = await openGame(profile.context, site.url);
      cold.push(await page.evaluate(() => performance.getEntriesByName('casesim-first-frame')[0].startTime));
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.reload();
      await page.waitForFunction(() => performance.getEntriesByName('casesim-first-frame').length > 0);
      warm.push(await page.evaluate(() => performance.getEntriesByName('casesim-first-frame')[0].startTime));
    } finally {
      await profile.close();
    }
  }
  return { cold: summary(cold).median, warm: summary(warm).median };
}

// The pages and scenes a player may leave alone: the phone's five scenes and the two landscape pages.
const STILL_PAGES = [
  ...['clicker', 'case', 'store', 'inventory', 'statistics'].map((name, scene) => ({ name, file: '', scene })),
  // Labels that change once a second: an auto clicker paying $1.00 a second.
  { name: 'clicker earning $1 a second', file: '', scene: 0, prefs: [['float', 'moneyUpdateAutoLvl', 1000]] },
  { name: 'desktop page', file: 'desktop.html' },
  { name: 'streaming page', file: 'streaming.html' },
  // Left open for a quarter of an hour (the game time run at once, paused): the screen's float
  // offset is far along, where its steps stray from the steady scroll.
  { name: 'case, after 1,024 s on it', file: '', scene: 1, ranFor: 1024 },
];
const IDLE_SECONDS = 10;
// More of the address of each idle page: CASESIM_PERF_IDLE_QUERY='&screens=canvas' measures the
// pages with their scrolling screens painted on the canvas, as before they had layers.
const IDLE_QUERY = process.env.CASESIM_PERF_IDLE_QUERY ?? '';
// CASESIM_PERF_IDLE_ONLY=case measures only the pages whose name holds that.
const IDLE_ONLY = process.env.CASESIM_PERF_IDLE_ONLY ?? '';

// The main thread's busy time and the frames painted while nobody touches the page for
// IDLE_SECONDS, after a second to settle.
async function idleCost(site, { file, scene, prefs = [], ranFor = 0 }, deviceScaleFactor) {
  const profile = await freshProfile({ deviceScaleFactor });
  try {
    const page = await openGame(profile.context, site.url + file, `?nosw&seed=3${IDLE_QUERY}`);
    await page.evaluate(
      async ([scene, prefs, ranFor]) => {
        const c = window.casesim;
        for (const [type, key, value] of prefs) c.setpref(type, key, value);
        if (scene !== undefined) await c.load(scene);
        if (ranFor === 0) return;
        c.pause();
        c.frames(ranFor * 3, 1 / 3);
        c.resume();
      },
      [scene, prefs, ranFor],
    );
    await page.waitForTimeout(1000);
    const cdp = await profile.context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const paints = () => page.evaluate(() => window.casesim.paints?.() ?? window.casesim.frameTimes.paint.length);
    const [busy0, painted0] = [await taskSeconds(), await paints()];
    await page.waitForTimeout(IDLE_SECONDS * 1000);
    const [busy1, painted1] = [await taskSeconds(), await paints()];
    return { core: (100 * (busy1 - busy0)) / IDLE_SECONDS, paintsPerSecond: (painted1 - painted0) / IDLE_SECONDS };
  } finally {
    await profile.close();
  }
}

// The machine's load average over the last minute: a shared machine's figures swing with it.
const load = () => os.loadavg()[0].toFixed(1);

async function idleTable(site) {
  console.log(`idle, nothing touched for ${IDLE_SECONDS} s: % of a core (TaskDuration), paints a second and the machine's load`);
  console.log('| page or scene | DPR 1: core | DPR 1: paints/s | DPR 1: load | DPR 3: core | DPR 3: paints/s | DPR 3: load |');
  console.log('|---|---|---|---|---|---|---|');
  for (const still of STILL_PAGES.filter(({ name }) => name.includes(IDLE_ONLY))) {
    const cells = [];
    for (const dpr of [1, 3]) {
      const cost = await idleCost(site, still, dpr);
      cells.push(`${cost.core.toFixed(2)} %`, cost.paintsPerSecond.toFixed(1), load());
    }
    console.log(`| ${still.name} | ${cells.join(' | ')} |`);
  }
}

// A player on a phone network: 150 ms latency, 1.6 Mbit/s down, a CPU four times slower, the site
// served compressed as ./run play serves it. The first visit (nothing cached) and the repeat
// visit (the service worker's cache), from navigation to the first painted frame, and the module's
// start within each (the page's casesim-start measure); medians of `runs` fresh profiles (a loaded
// machine swings a single visit by a few hundred ms).
const PHONE_NETWORK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };
const VISIT_RUNS = 5;
async function phoneVisits(site, runs = VISIT_RUNS) {
  const first = [];
  const repeat = [];
  const starts = { first: [], repeat: [] };
  for (let run = 0; run < runs; ++run) {
    const profile = await freshProfile();
    try {
      const page = profile.context.pages()[0] ?? (await profile.context.newPage());
      const cdp = await profile.context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
      await cdp.send('Network.emulateNetworkConditions', PHONE_NETWORK);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      const visit = async (go, times, startTimes) => {
        await go();
        await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 60000 });
        await page.evaluate(() => window.casesim.ready);
        const [ready, start] = await page.evaluate(() => [
          performance.getEntriesByName('casesim-first-frame')[0].startTime,
          performance.getEntriesByName('casesim-start')[0].duration,
        ]);
        times.push(ready);
        startTimes.push(start);
      };
      await visit(() => page.goto(site.url), first, starts.first);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
      await visit(() => page.reload(), repeat, starts.repeat);
    } finally {
      await profile.close();
    }
  }
  return {
    first: summary(first).median,
    repeat: summary(repeat).median,
    startFirst: summary(starts.first).median,
    startRepeat: summary(starts.repeat).median,
  };
}

const parts = new Set((process.env.CASESIM_PERF ?? 'idle,frames,saves,size,visit,filter').split(','));
const site = await serveSite();
try {
  if (parts.has('idle')) await idleTable(site);
  if (parts.has('frames')) {
    for (const [query, what] of [['', 'with the accessibility mirror'], ['&noa11y', 'without it']]) {
      const roll = await caseRoll(site, query);
      console.log(`case scene during a roll, 600 frames, ${what}: ${partsLine(roll.times)} (still rolling at the end: ${roll.stillRolling})`);
      const scroll = await inventoryScroll(site, query);
      console.log(`inventory of 100,000 cards while dragging, 600 frames, ${what}: ${partsLine(scroll.times)}; ${scroll.itemsPainted} items painted a frame; scene start ${ms(scroll.sceneStartMs)}`);
    }
  }
  if (parts.has('saves')) {
    // CASESIM_PERF_SAVES=100000,300000 chooses the sizes; CASESIM_PERF_RUNS the page loads of each.
    const sizes = (process.env.CASESIM_PERF_SAVES ?? '100000,300000,1000000').split(',').map(Number);
    const runs = Number(process.env.CASESIM_PERF_RUNS ?? 3);
    for (const n of sizes) {
      try {
        console.log(`median of ${runs} page loads, ${storageLine(n, await inventoryFromStorage(site, n, runs))}`);
      } catch (error) {
        console.log(`${n.toLocaleString('en-US')} saved items: not measured (${String(error?.message ?? error).split('\n')[0]})`);
      }
    }
  }
  if (parts.has('filter')) {
    const n = 1000000;
    const f = await inventoryFilter(site, n, 7);
    const median = (k) => ms(summary(f[k]).median);
    console.log(`inventory filter over ${n.toLocaleString('en-US')} cards, applied with its frame, median of 7 (load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}): tier 1 off ${median('tier')}, search "ar" ${median('name')}, both ${median('both')}, cleared ${median('cleared')}; a frame with nothing applied ${median('frame')}`);
  }
  if (parts.has('size')) {
    const size = transferSize();
    console.log(`site: ${(size.raw / 1024).toFixed(0)} KiB, ${(size.gzipped / 1024).toFixed(0)} KiB gzipped; largest gzipped: ${size.biggest.map(([f, z]) => `${f} ${(z / 1024).toFixed(0)} KiB`).join(', ')}`);
    const wasm = readFileSync(path.join(siteDir, 'casesim_web.wasm'));
    const shipped = (suffix) => (existsSync(path.join(siteDir, `casesim_web.wasm${suffix}`)) ? statSync(path.join(siteDir, `casesim_web.wasm${suffix}`)).size : NaN);
    console.log(`module: ${wasm.length.toLocaleString('en-US')} bytes, ${gzipSync(wasm, { level: 9 }).length.toLocaleString('en-US')} gzipped (-9); as shipped ${shipped('.gz').toLocaleString('en-US')} .gz, ${shipped('.br').toLocaleString('en-US')} .br`);
    const first = await firstFrame(site);
    console.log(`navigation to first painted frame on loopback, median of 5: ${ms(first.cold)} first visit, ${ms(first.warm)} from the service worker's cache`);
  }
  if (parts.has('visit')) {
    const compressed = await serveCompressed();
    const visits = await phoneVisits(compressed).finally(() => compressed.stop());
    console.log(`phone network (150 ms, 1.6 Mbit/s, CPU 4x), median of ${VISIT_RUNS}: first visit ready in ${ms(visits.first)}, repeat visit ${ms(visits.repeat)}; the module's start ${ms(visits.startFirst)} and ${ms(visits.startRepeat)}`);
  }
} finally {
  site.stop();
}
