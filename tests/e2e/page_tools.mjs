// Helpers the end-to-end tests share for working inside the page.
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebSocket } from 'ws';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

/** Runs an expression in the page; resolves {value} or {error: text}. */
export function settle(page, expression) {
  return page.evaluate(async (source) => {
    try {
      return { value: await (0, eval)(source) };
    } catch (error) {
      return { error: String(error) };
    }
  }, expression);
}

/** Reads addresses of the application origin with XMLHttpRequest. */
export function read_with_xhr(page, paths) {
  return page.evaluate(
    (list) =>
      Promise.all(
        list.map(
          (path) =>
            new Promise((resolve) => {
              const request = new XMLHttpRequest();
              request.open('GET', path);
              request.onload = () =>
                resolve({ path, status: request.status, type: request.getResponseHeader('content-type'), body: request.responseText });
              request.onerror = () => resolve({ path, error: true });
              request.send();
            }),
        ),
      ),
    paths,
  );
}

/** Loads the page again with another fragment and waits for its view. */
export async function load_fragment(page, fragment, selector) {
  await page.evaluate((hash) => {
    location.hash = hash;
    location.reload();
  }, fragment);
  await page.waitForSelector(selector);
}

/** A loopback HTTP server that counts the requests it gets. */
export async function start_counting_server() {
  let requests = 0;
  const server = http.createServer((request, response) => {
    requests += 1;
    response.end('<p>outside</p>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests: () => requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * The main page over a plain DevTools connection of its own, without
 * Playwright: Playwright holds every new window at start for its debugger,
 * which stalls a page whose window.open the shell refuses.
 */
export async function plain_page_session(debug_port) {
  const targets = await (await fetch(`http://127.0.0.1:${debug_port}/json/list`)).json();
  const socket = new WebSocket(targets.find((target) => target.type === 'page').webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    socket.on('open', resolve);
    socket.on('error', reject);
  });
  let next_id = 0;
  const waiting = new Map();
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    waiting.get(message.id)?.(message);
    waiting.delete(message.id);
  });
  return {
    targets: async () => (await fetch(`http://127.0.0.1:${debug_port}/json/list`)).json(),
    async evaluate(expression) {
      const id = ++next_id;
      const answer = await new Promise((resolve) => {
        waiting.set(id, resolve);
        socket.send(JSON.stringify({ id, method: 'Runtime.evaluate', params: { expression, returnByValue: true, awaitPromise: true } }));
      });
      return answer.result.result.value;
    },
    close: () => socket.close(),
  };
}

/**
 * Bundles page modules for Chromium 102 and runs them in `page`: `imports`
 * maps a global name to [module path under web/src, exported name]. For
 * exercising parts of the page that no view mounts, inside the application
 * itself, without adding anything to the page it ships.
 */
export async function inject_page_modules(page, imports) {
  const { build } = await import('esbuild');
  const lines = Object.entries(imports).flatMap(([name, [module, exported]]) => [
    `import { ${exported} as ${name} } from './web/src/${module}';`,
    `window.${name} = ${name};`,
  ]);
  const bundle = await build({
    stdin: { contents: lines.join('\n'), resolveDir: ROOT, loader: 'ts' },
    bundle: true,
    format: 'iife',
    target: 'chrome102',
    write: false,
    logLevel: 'error',
  });
  await page.evaluate(bundle.outputFiles[0].text);
}

/** The stand-in core's replies for a desk with no tally, MIDI map, show, control port or stream readings. */
export const idle_core_replies = {
  get_tally: { config: { kind: 'none', host: '', port: 8099, password: '' }, snapshot: { status: 'Off', states: {}, discoveredRelvo: [] } },
  get_midi: { map: { bindings: {} }, status: { sources: [], learningFor: null, lastReceived: null }, catalogue: [] },
  show_state: { name: 'Untitled', path: null, dirty: false },
  control_status: { listening: false, port: 9110, clients: 0, error: null, addresses: [] },
  audio_all: Array(8).fill(null),
  stream_all: Array(8).fill(null),
  link_all: Array(8).fill(null),
};

/**
 * Scripts the stand-in core's replies (command → reply, over the idle ones)
 * and gives the page `window.emit_native(event, payload)`, which sends an
 * event from the native side.
 */
export async function script_stand_in_core(page, replies) {
  await page.evaluate(async (replies) => {
    const shell = window.__TAVRIN__;
    for (const [command, reply] of Object.entries(replies)) await shell.invoke('script', { command, reply });
    window.emit_native = (event, payload) => shell.invoke('emit', { event, payload });
  }, { ...idle_core_replies, ...replies });
}

/** Sends `event` from the stand-in core's native side. */
export const emit_native = (page, event, payload) =>
  page.evaluate(([event, payload]) => window.emit_native(event, payload), [event, payload]);
