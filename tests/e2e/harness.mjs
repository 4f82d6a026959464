// Starts the real Tornivex window under WebKitWebDriver, each run in its own
// temporary home, data, configuration, cache and runtime folders, and drives
// it through selenium-webdriver. Needs DISPLAY (run.sh starts Xvfb).

import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '..', '..');
export const binary = process.env.TORNIVEX_BINARY || join(root, 'build', 'tornivex');
const require = createRequire(join(root, 'ui', 'package.json'));
const { Builder, By } = require('selenium-webdriver');

// How long a wait on the window's state may last before the test fails: long
// enough for a machine busy with other work, where a window starts and
// answers several times slower than on a quiet one.
const PATIENCE_MS = 60000;

// Temporary folders of one test: home, XDG folders, master folder.
export function makeSandbox() {
  const base = mkdtempSync(join(tmpdir(), 'tornivex-e2e-'));
  const dirs = {
    base,
    home: join(base, 'home'),
    data: join(base, 'data'),
    config: join(base, 'config'),
    cache: join(base, 'cache'),
    runtime: join(base, 'runtime'),
    master: join(base, 'maitre'),
    work: join(base, 'travail'),
  };
  for (const [name, dir] of Object.entries(dirs)) if (name !== 'base') mkdirSync(dir, { recursive: true, mode: 0o700 });
  return {
    ...dirs,
    appData: join(dirs.data, 'fr.tornivex.app'),
    stderrFile: join(base, 'stderr.log'),
    env: {
      ...process.env,
      HOME: dirs.home,
      XDG_DATA_HOME: dirs.data,
      XDG_CONFIG_HOME: dirs.config,
      XDG_CACHE_HOME: dirs.cache,
      XDG_RUNTIME_DIR: dirs.runtime,
      TORNIVEX_DOSSIER_MAITRE: dirs.master,
      // No portal or session bus in tests: dialogs are answered below.
      GTK_USE_PORTAL: '0',
      // Root in CI cannot enter WebKit's sandbox; tests only load the app's own page.
      WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1',
    },
    // The instance's socket, present while the window runs.
    socket: join(dirs.runtime, 'fr.tornivex.app.sock'),
    remove() {
      // Every process started in the sandbox (the window, the web view's
      // helpers, a second launch, the driver) may still be writing into it:
      // wait for them to end first.
      const deadline = Date.now() + PATIENCE_MS;
      while (processesMarked(`XDG_CACHE_HOME=${dirs.cache}`).length && Date.now() < deadline) pause(50);
      rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    },
  };
}

const pause = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

// The processes but `except` whose environment holds `variable`
// ("NAME=value").
function processesMarked(variable, except) {
  const mark = Buffer.from(`${variable}\0`);
  const found = [];
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid) || Number(pid) === except) continue;
    try {
      if (readFileSync(`/proc/${pid}/environ`).includes(mark)) found.push(Number(pid));
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return found;
}

// The processes started for `sandbox` but `except` (the window and the web
// view's helpers), known by the environment they inherit from the driver.
const processesOf = (sandbox, except) => processesMarked(`TORNIVEX_E2E_STDERR=${sandbox.stderrFile}`, except);

function freePort() {
  return new Promise((res, rej) => {
    const server = createServer();
    server.on('error', rej);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => res(port));
    });
  });
}

async function waitForDriver(port, child) {
  const deadline = Date.now() + PATIENCE_MS;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver ended (${child.exitCode})`);
    try {
      const r = await fetch(`http://127.0.0.1:${port}/status`);
      if (r.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('WebKitWebDriver did not start');
}

// Starts the window with `args` (after the program path) from `cwd`, its page
// in `language` ("fr" or "en", stored before the page loads); resolves once the
// page is loaded with its shell interface.
export async function startApp(sandbox, { args = [], cwd = sandbox.work, env = {}, language = 'fr' } = {}) {
  if (sandbox.language !== language) await storeLanguage(sandbox, language, { cwd, env });
  return openWindow(sandbox, { args, cwd, env });
}

// The page reads its language once, when it loads: a first window without
// launch files stores it and closes, and it leaves nothing else behind that a
// first start would not have (its window state is removed).
async function storeLanguage(sandbox, language, { cwd, env }) {
  const app = await openWindow(sandbox, { cwd, env });
  await app.script('localStorage.setItem("tornivex_langue", arguments[0])', language);
  await app.quit();
  rmSync(join(sandbox.appData, '.window-state.json'), { force: true });
}

async function openWindow(sandbox, { args = [], cwd, env }) {
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    cwd,
    env: { ...sandbox.env, TORNIVEX_E2E_STDERR: sandbox.stderrFile, ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const output = { text: '' };
  driverProcess.stderr.on('data', (d) => { output.text += d; });
  try {
    await waitForDriver(port, driverProcess);
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'tornivex',
        // Through a shell that keeps the window's standard error in a file.
        'webkitgtk:browserOptions': {
          binary: '/bin/sh',
          args: ['-c', 'exec "$0" "$@" 2>>"$TORNIVEX_E2E_STDERR"', binary, '--automation', ...args],
        },
      })
      .build();
    const app = new App(driver, driverProcess, sandbox);
    await app.waitFor(() => app.script('return document.readyState === "complete" && !!window.__TORNIVEX__'),
      'page loaded');
    return app;
  } catch (e) {
    driverProcess.kill();
    throw new Error(`${e.message}\n${output.text}`);
  }
}

export class App {
  constructor(driver, driverProcess, sandbox) {
    this.driver = driver;
    this.driverProcess = driverProcess;
    this.sandbox = sandbox;
    this.stderrFile = sandbox.stderrFile;
  }

  // What the window has written to its standard error so far.
  get stderr() {
    return existsSync(this.stderrFile) ? readFileSync(this.stderrFile, 'utf8') : '';
  }

  script(body, ...args) {
    return this.driver.executeScript(body, ...args);
  }

  // Clicks the element of `selector` as a user does, once it is in the page.
  async click(selector) {
    await this.waitFor(() => this.script('return !!document.querySelector(arguments[0])', selector), selector);
    await this.driver.findElement(By.css(selector)).click();
  }

  // Calls a command through the page's interface: { ok: value } or { error: text }.
  invoke(name, args = {}) {
    return this.driver.executeAsyncScript(`
      const [name, args, done] = arguments;
      window.__TORNIVEX__.core.invoke(name, args).then(
        (value) => done({ ok: value instanceof ArrayBuffer ? { bytes: value.byteLength } : value }),
        (error) => done({ error: String(error) }));`, name, args);
  }

  // Polls `condition` until it gives a true value.
  waitFor(condition, what, timeout = PATIENCE_MS) {
    return this.driver.wait(async () => {
      try {
        return await condition();
      } catch {
        return false;
      }
    }, timeout, `timed out waiting for ${what}`);
  }

  // The processes of this window still running: the program and the web
  // view's helpers.
  processes() {
    return processesOf(this.sandbox, this.driverProcess.pid);
  }

  // The program's own process id.
  programPid() {
    return this.processes().find((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === resolve(binary);
      } catch {
        return false;
      }
    });
  }

  // Saves in build/e2e-screenshots, as `name`, a picture of the window once
  // its fonts are in and two frames were drawn, read from the display.
  async screenshot(name) {
    await this.driver.executeAsyncScript(`
      const done = arguments[0];
      document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`);
    const folder = join(root, 'build', 'e2e-screenshots');
    mkdirSync(folder, { recursive: true });
    execFileSync(join(here, 'window_picture.py'), [String(this.programPid()), join(folder, name)]);
  }

  // Ends the session, which closes the window, without waiting for the
  // program to end.
  closeWindow() {
    return this.driver.quit();
  }

  // Resolves once every process of this window has ended; rejects after
  // `timeout` ms.
  async waitForEnd(timeout = PATIENCE_MS) {
    const deadline = Date.now() + timeout;
    while (this.processes().length && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
    if (this.processes().length) throw new Error(`processes left: ${this.processes()}`);
  }

  // Ends WebKitWebDriver.
  stopDriver() {
    return new Promise((res) => {
      if (this.driverProcess.exitCode !== null) return res();
      this.driverProcess.once('exit', res);
      this.driverProcess.kill();
    });
  }

  // Ends the session, which closes the window; resolves once the program has
  // let its socket go (its window state is saved by then). Notes the stored
  // language for the next start.
  async quit() {
    try {
      // What the next start of this sandbox will load in.
      this.sandbox.language = await this.script('return localStorage.getItem("tornivex_langue")').catch(() => undefined);
      await this.closeWindow();
      const deadline = Date.now() + PATIENCE_MS;
      while ((existsSync(this.sandbox.socket) || this.processes().length) && Date.now() < deadline)
        await new Promise((r) => setTimeout(r, 50));
      if (existsSync(this.sandbox.socket)) throw new Error('the window did not end');
      if (this.processes().length) throw new Error(`processes left: ${this.processes()}`);
    } finally {
      await this.stopDriver();
    }
  }
}

// Runs the program without the driver (a second launch); resolves to its exit.
export function launch(sandbox, args, cwd) {
  return new Promise((res, rej) => {
    const child = spawn(binary, args, { cwd, env: sandbox.env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (d) => { output += d; });
    child.stderr.on('data', (d) => { output += d; });
    child.on('error', rej);
    child.on('exit', (code, signal) => res({ code, signal, output }));
  });
}
