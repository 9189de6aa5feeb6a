// A Chromium that a test can kill outright (SIGKILL to its whole process group), as a phone kills
// a browser it needs the memory of, and start again on the same profile. Playwright's own launch
// hides the process, so the browser is started here and Playwright connects to it.
import { execFileSync, spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// A browser left running when the test process ends (an assertion thrown, a timeout) would hold
// its profile for good.
const running = new Set();
process.on('exit', () => {
  for (const pid of running) killGroup(pid);
});

function killGroup(pid) {
  try {
    process.kill(-pid, 'SIGKILL');
  } catch {
    // Gone already.
  }
}

// Starts Chromium on profile `folder`; resolves with { context, kill(), close() }.
export async function launchKillable(folder) {
  const child = spawn(chromiumPath(), [...FLAGS, '--remote-debugging-port=0', `--user-data-dir=${folder}`, 'about:blank'], {
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  running.add(child.pid);
  const exited = new Promise((resolve) => child.on('exit', resolve)).then(() => running.delete(child.pid));
  const endpoint = await new Promise((resolve, reject) => {
    let seen = '';
    // Read to the end: a full pipe would stall the browser.
    child.stderr.on('data', (chunk) => {
      seen += chunk;
      if (seen.length > 65536) seen = seen.slice(-4096);
      const found = /DevTools listening on (ws:\S+)/.exec(seen);
      if (found) resolve(found[1]);
    });
    child.on('exit', (code) => reject(new Error(`Chromium stopped at its start (${code}): ${seen.slice(-2000)}`)));
  });
  const browser = await chromium.connectOverCDP(endpoint);
  const kill = async () => {
    killGroup(child.pid);
    await exited;
  };
  return { context: browser.contexts()[0], kill, close: kill };
}
