// The few verbs a player test needs, on each of the three browser engines phones run, so that
// one test body plays on all of them:
//   chromium  Debian's Chromium through playwright-core
//   gecko     Debian's Firefox ESR through WebDriver BiDi with puppeteer-core
//   webkit    Debian's WebKitGTK MiniBrowser through WebKitWebDriver with selenium-webdriver,
//             under a virtual display (its own headless mode hangs)
// One browser is started per engine and kept on one profile folder until close(); each page
// is a tab in it. Storage belongs to an origin, so tests that must not share a save each serve
// the site on a port of their own.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { artifactsDir, PHONE } from './support.mjs';

export const ENGINES = ['chromium', 'gecko', 'webkit'];

const which = (names) =>
  execFileSync('sh', ['-c', names.map((n) => `command -v ${n}`).join(' || ')], { encoding: 'utf8' }).trim();

// A port nobody listens on, for a driver or a display that takes one.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitFor(check, what, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      if (await check()) return;
    } catch {
      // not up yet
    }
    if (Date.now() > end) throw new Error(`${what} did not come up`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

function screenshotPath(engine, name) {
  mkdirSync(artifactsDir, { recursive: true });
  return path.join(artifactsDir, `${engine}-${name}.png`);
}

// A function and its argument as the source of a call that settles with its result.
const callSource = (fn) => `(${fn})`;

async function launchChromium(profile) {
  const { chromium } = await import('playwright-core');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? which(['chromium', 'chromium-browser']),
    headless: true,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    ...PHONE,
    locale: 'en-US',
  });
  for (const blank of context.pages()) await blank.close();
  return {
    input: 'touch',
    async open(url) {
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(url);
      return {
        errors: async () => errors,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        tap: (x, y) => page.touchscreen.tap(x, y),
        type: (text) => page.keyboard.type(text),
        press: (key) => page.keyboard.press(key),
        reload: () => page.reload(),
        resize: (width, height) => page.setViewportSize({ width, height }),
        screenshot: (name) => page.screenshot({ path: screenshotPath('chromium', name) }),
        close: () => page.close(),
      };
    },
    close: () => context.close(),
  };
}

async function launchGecko(profile) {
  const { default: puppeteer } = await import('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: process.env.FIREFOX ?? which(['firefox-esr', 'firefox']),
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      'intl.accept_languages': 'en-US',
      'intl.locale.requested': 'en-US',
      // Without a sound device (none on a test machine) Firefox's audio never starts; Chromium
      // fakes one when headless, and this is Firefox's own stand-in.
      'media.cubeb.force_mock_context': true,
    },
  });
  return {
    input: 'touch',
    async open(url) {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.setViewport({ width: PHONE.viewport.width, height: PHONE.viewport.height, deviceScaleFactor: PHONE.deviceScaleFactor });
      await page.goto(url);
      return {
        errors: async () => errors,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        tap: (x, y) => page.touchscreen.tap(x, y),
        type: (text) => page.keyboard.type(text),
        press: (key) => page.keyboard.press(key),
        reload: () => page.reload(),
        resize: (width, height) => page.setViewport({ width, height, deviceScaleFactor: PHONE.deviceScaleFactor }),
        screenshot: (name) => page.screenshot({ path: screenshotPath('gecko', name) }),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

// Xvfb on a display it picks itself, which it writes to a pipe once it is ready.
function startDisplay() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let said = '';
    xvfb.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.endsWith('\n')) resolve({ display: `:${said.trim()}`, stop: () => xvfb.kill() });
    });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb stopped (${code}) before its display was ready`)));
  });
}

// The MiniBrowser that WebKitGTK ships beside its library.
function miniBrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  return execFileSync('sh', ['-c', "dpkg -L libwebkit2gtk-4.1-0 | grep '/MiniBrowser$'"], { encoding: 'utf8' }).trim();
}

async function launchWebKit() {
  const { Builder, Key } = await import('selenium-webdriver');
  const KEYS = { Enter: Key.ENTER, Escape: Key.ESCAPE, Tab: Key.TAB };
  const screen = await startDisplay();
  const port = await freePort();
  const driverProcess = spawn(which(['WebKitWebDriver']), [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: 'ignore',
    // The page's language comes from the process's locale; en-US, as the other two are given.
    env: { ...process.env, DISPLAY: screen.display, LANGUAGE: 'en_US', LANG: 'en_US.UTF-8' },
  });
  // A test process that ends without close() leaves neither behind.
  const stopProcesses = () => {
    driverProcess.kill();
    screen.stop();
  };
  process.once('exit', stopProcesses);
  const server = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${server}/status`)).ok, 'WebKitWebDriver');
  const driver = await new Builder()
    .usingServer(server)
    .withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
    })
    .build();
  await driver.manage().setTimeouts({ script: 60000, pageLoad: 60000 });
  const windows = new Set([await driver.getWindowHandle()]);
  let spare = [...windows][0]; // the window the browser opened with, used by the first page
  const evaluate = async (fn, arg) => {
    const answer = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => ${callSource(fn)}(arguments[0]))
         .then((value) => done({ value: value === undefined ? null : value }), (e) => done({ error: String(e && e.stack || e) }));`,
      arg ?? null,
    );
    if (answer.error) throw new Error(answer.error);
    return answer.value;
  };
  // The window's frame around the page differs by window manager: it is measured, and the
  // window made the page's size plus that frame. The page follows a resize a frame or more
  // later; this returns once its size has held for two frames. (MiniBrowser's window is never
  // narrower than its toolbar, 447 px.)
  const sizeTo = async (width, height) => {
    const frame = await evaluate(() => ({ w: outerWidth - innerWidth, h: outerHeight - innerHeight }));
    await driver.manage().window().setRect({ width: width + frame.w, height: height + frame.h });
    let last;
    for (let i = 0; i < 100; ++i) {
      const now = await evaluate(
        () => new Promise((settle) => requestAnimationFrame(() => requestAnimationFrame(() => settle(`${innerWidth}x${innerHeight}`)))),
      );
      if (now === last) return;
      last = now;
    }
    throw new Error(`the window never settled at ${width}x${height} (last ${last})`);
  };
  // Page errors are caught from the load on; the driver has no event for those before it.
  const catchErrors = () =>
    evaluate(() => {
      window.pageErrors = [];
      addEventListener('error', (e) => window.pageErrors.push(String(e.message)));
      addEventListener('unhandledrejection', (e) => window.pageErrors.push(String(e.reason)));
    });
  let current;
  const focus = async (handle) => {
    if (current !== handle) await driver.switchTo().window(handle);
    current = handle;
  };
  return {
    // WebKitGTK's driver has no touch pointer: the play loop is by mouse there.
    input: 'mouse',
    async open(url) {
      let handle = spare;
      spare = undefined;
      if (!handle) {
        // A window of its own, not a tab: a tab behind another is hidden and gets no frames.
        await driver.switchTo().newWindow('window');
        handle = await driver.getWindowHandle();
        windows.add(handle);
      }
      current = handle;
      // Sized before the game loads, so that it starts in the viewport it is played in.
      await sizeTo(PHONE.viewport.width, PHONE.viewport.height);
      await driver.get(url);
      await catchErrors();
      const page = {
        errors: async () => {
          await focus(handle);
          // A load the page made itself (an import, an update) came without the catcher.
          const caught = await evaluate(() => window.pageErrors ?? null);
          if (caught === null) await catchErrors();
          return caught ?? [];
        },
        evaluate: async (fn, arg) => {
          await focus(handle);
          return evaluate(fn, arg);
        },
        async tap(x, y) {
          await focus(handle);
          const body = await driver.findElement({ css: 'body' });
          await driver
            .actions()
            .move({ origin: body, x: 0, y: 0 })
            .move({ origin: 'viewport', x: Math.round(x), y: Math.round(y) })
            .press()
            .release()
            .perform();
        },
        // Keys go to whatever has the page's focus, as a keyboard's would.
        async type(text) {
          await focus(handle);
          await driver.actions().sendKeys(text).perform();
        },
        async press(key) {
          await focus(handle);
          await driver.actions().sendKeys(KEYS[key] ?? key).perform();
        },
        async reload() {
          await focus(handle);
          await driver.navigate().refresh();
          await catchErrors();
        },
        async resize(width, height) {
          await focus(handle);
          await sizeTo(width, height);
        },
        async screenshot(name) {
          await focus(handle);
          const { writeFileSync } = await import('node:fs');
          writeFileSync(screenshotPath('webkit', name), Buffer.from(await driver.takeScreenshot(), 'base64'));
        },
        async close() {
          // The last window of a session cannot close without ending it; it is kept for the next page.
          if (windows.size === 1) {
            await focus(handle);
            await driver.get('about:blank');
            spare = handle;
            return;
          }
          await focus(handle);
          await driver.close();
          windows.delete(handle);
          current = undefined;
        },
      };
      return page;
    },
    async close() {
      try {
        await driver.quit();
      } finally {
        process.off('exit', stopProcesses);
        stopProcesses();
      }
    },
  };
}

// Starts the engine's browser on a profile folder of its own; close() ends it and removes that.
export async function launch(engine) {
  const profile = mkdtempSync(path.join(tmpdir(), `casesim-${engine}-`));
  const launchers = { chromium: launchChromium, gecko: launchGecko, webkit: launchWebKit };
  const browser = await launchers[engine](profile);
  return {
    engine,
    ...browser,
    async close() {
      try {
        await browser.close();
      } finally {
        rmSync(profile, { recursive: true, force: true });
      }
    },
  };
}
