// Starts the real application with remote debugging on a free loopback port
// and connects Playwright to it over CDP (through the proxy). Each run gets
// its own data, configuration and runtime folders; pass `home` to start again
// on the data of an earlier run.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { start_cdp_proxy } from './cdp_proxy.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const EXECUTABLE = process.env.TAVRIN_EXE ?? path.join(ROOT, 'build/debug/tavrin');
// The same shell over a stand-in core whose commands answer from other
// threads, emit events and open windows (stand_in_core.cpp).
export const STAND_IN_APP = process.env.TAVRIN_E2E_APP ?? path.join(ROOT, 'build/debug/tavrin_e2e_app');
export const APP_ORIGIN = 'tavrin://app';

export function free_port() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export function make_home() {
  return mkdtempSync(path.join(os.tmpdir(), 'tavrin-e2e-'));
}

/** Writes `desk` as the working desk of `home`; returns the path of its desk.json. */
export function write_desk_json(home, desk) {
  const folder = path.join(home, 'config', 'com.kelmworks.tavrin2');
  mkdirSync(folder, { recursive: true });
  const desk_file = path.join(folder, 'desk.json');
  writeFileSync(desk_file, JSON.stringify(desk));
  return desk_file;
}

/**
 * Calls `check` until it gives a truthy value and returns that value; a
 * check that throws counts as not yet. Throws after `timeout_ms`.
 */
export async function wait_for(what, check, timeout_ms = 60000) {
  const deadline = Date.now() + timeout_ms;
  for (;;) {
    const value = await Promise.resolve()
      .then(check)
      .catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

/** An X server of its own for tests that need real windows, with its X tools. */
export async function start_xvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    server.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  // Runs an X tool (xdotool, xprop, xwininfo) on this display; its output, trimmed.
  const tool = (command, args) =>
    execFileSync(command, args, { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'ignore'] })
      .toString()
      .trim();
  return { display, tool, stop: () => server.kill() };
}

/** The environment the application runs in for `home`. */
export function app_env(home, { display, debug_port } = {}) {
  for (const folder of ['data', 'config', 'cache', 'runtime']) mkdirSync(path.join(home, folder), { recursive: true, mode: 0o700 });
  const env = {
    ...process.env,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_RUNTIME_DIR: path.join(home, 'runtime'),
    QTWEBENGINE_DISABLE_SANDBOX: '1',
  };
  // Without a port of its own the application gets none, even from the caller's environment.
  if (debug_port) env.QTWEBENGINE_REMOTE_DEBUGGING = `127.0.0.1:${debug_port}`;
  else delete env.QTWEBENGINE_REMOTE_DEBUGGING;
  if (display) {
    env.DISPLAY = display;
    env.QT_QPA_PLATFORM = 'xcb';
  } else {
    env.QT_QPA_PLATFORM = 'offscreen';
  }
  return env;
}

/**
 * Runs the program on `home` with `args` from the folder `cwd`. Returns
 * {child, exited, output()}; `exited` resolves {code, signal}.
 */
export function spawn_app(home, args = [], { display, debug_port, cwd, executable = EXECUTABLE } = {}) {
  const env = app_env(home, { display, debug_port });
  const child = spawn(executable, args, { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { child, exited, output: () => output };
}

/**
 * Starts the application. Options: `home` (folder for its data; a fresh one
 * when absent), `display` (an X display; offscreen when absent),
 * `executable` (the application by default), `args` (the program's
 * arguments), `origin` (where the main page is looked for), `playwright`
 * (false: connect nothing, for tests that speak CDP themselves through
 * `debug_port`), `cwd` (the folder it runs in, where its file dialogs start).
 */
export async function start_app({
  home = make_home(),
  display,
  executable = EXECUTABLE,
  args = [],
  origin = APP_ORIGIN,
  playwright = true,
  cwd,
} = {}) {
  const debug_port = await free_port();
  const { child, exited, output: read_output } = spawn_app(home, args, { display, debug_port, executable, cwd });

  await wait_for('the DevTools endpoint', async () => {
    if (child.exitCode !== null) throw new Error(`the application exited early:\n${read_output()}`);
    const answer = await fetch(`http://127.0.0.1:${debug_port}/json/version`);
    return answer.ok;
  });
  const proxy = playwright ? await start_cdp_proxy(debug_port) : undefined;
  const browser = proxy ? await chromium.connectOverCDP(proxy.endpoint) : undefined;
  // Page waits get the same generous limit as wait_for: a loaded machine draws slowly.
  for (const context of browser?.contexts() ?? []) context.setDefaultTimeout(60000);
  const pages = () => browser?.contexts().flatMap((context) => context.pages()) ?? [];
  const page = browser
    ? await wait_for('the main page', () => pages().find((p) => p.url().startsWith(origin)))
    : undefined;
  await page?.waitForLoadState('load');

  return {
    home,
    browser,
    page,
    /** The pages of all the application's windows (none without Playwright). */
    pages,
    debug_port,
    pid: child.pid,
    output: read_output,
    exited,
    child_running: () => child.exitCode === null && child.signalCode === null,
    /** Runs the program again on the same data, with `args`, from the folder `cwd`. */
    launch_again: (args = [], { cwd } = {}) => spawn_app(home, args, { display, cwd, executable }),
    /** Asks the application to end as the system would; resolves with its exit. */
    async stop() {
      await browser?.close().catch(() => {});
      await proxy?.close();
      if (child.exitCode === null) child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 20000);
      const result = await exited;
      clearTimeout(timer);
      return result;
    },
  };
}

export function remove_home(home) {
  rmSync(home, { recursive: true, force: true });
}
