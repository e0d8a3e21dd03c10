// Helpers the end-to-end tests share for working inside the page.
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebSocket } from 'ws';
import { wait_for } from './harness.mjs';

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
 * What `promise` resolves to, or `otherwise` if it has not settled after `ms`.
 * The timer ends with the race, so that it never keeps the test process alive.
 */
export async function within(promise, ms, otherwise) {
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(resolve, ms, otherwise);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Resizes the window `window_id` on the X server `x` (start_xvfb) so that its
 * page is `width` × `height` (the menu bar above it keeps its height), and
 * waits until the page has that size.
 */
export async function size_page(x, window_id, page, width, height) {
  const window_height = Number(x.tool('xwininfo', ['-id', window_id]).match(/Height: (\d+)/)[1]);
  const menu_bar = window_height - (await page.evaluate(() => innerHeight));
  x.tool('xdotool', ['windowsize', window_id, String(width), String(height + menu_bar)]);
  await page.waitForFunction(([width, height]) => innerWidth === width && innerHeight === height, [width, height]);
}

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

/** A scripted answer other than one fixed reply; see the helpers below. */
class Scripted {
  constructor(answers) {
    this.answers = answers;
  }
}

/** Every call rejects with `text`. */
export const rejection = (text) => new Scripted([{ error: text }]);
/** Every call gets `reply` after `delay_ms`. */
export const delayed = (delay_ms, reply) => new Scripted([{ reply, delayMs: delay_ms }]);
/** Every call waits with `reply` (or `rejection(text)`) until `release` lets it go. */
export const held = (reply) =>
  new Scripted((reply instanceof Scripted ? reply.answers : [{ reply }]).map((answer) => ({ ...answer, hold: true })));
/** The calls get these answers (replies or the helpers above) in turn; the last one repeats. */
export const in_turn = (...answers) =>
  new Scripted(answers.flatMap((answer) => (answer instanceof Scripted ? answer.answers : [{ reply: answer }])));

/**
 * Scripts the stand-in core's answers (command → a reply or one of the
 * helpers above, over the idle replies) and gives the page
 * `window.emit_native(event, payload)`, which sends an event from the native
 * side.
 */
export async function script_stand_in_core(page, replies) {
  const scripts = Object.entries({ ...idle_core_replies, ...replies }).map(([command, reply]) =>
    reply instanceof Scripted ? { command, answers: reply.answers } : { command, reply },
  );
  await page.evaluate(async (scripts) => {
    const shell = window.__TAVRIN__;
    for (const script of scripts) await shell.invoke('script', script);
    window.emit_native = (event, payload) => shell.invoke('emit', { event, payload });
  }, scripts);
}

/** Answers the oldest held call of `command`, waiting until there is one. */
export const release = (page, command) =>
  wait_for(`a held call of ${command}`, () =>
    page.evaluate((command) => window.__TAVRIN__.invoke('release', { command }).then(() => true), command),
  );

/**
 * The scripted commands called since the last look, as [command, args],
 * only those named in `commands` when given.
 */
export async function recorded_calls(page, commands) {
  const calls = await page.evaluate(() => window.__TAVRIN__.invoke('recorded', {}));
  return commands ? calls.filter(([command]) => commands.includes(command)) : calls;
}

/** Sends `event` from the stand-in core's native side. */
export const emit_native = (page, event, payload) =>
  page.evaluate(([event, payload]) => window.__TAVRIN__.invoke('emit', { event, payload }), [event, payload]);

// Runs in the page: the stand-in core's replies to the store's commands, with
// a desk of its own; the camera commands reply null.
export function desk_replies() {
  const state = (change = {}) => ({
    status: 'offline', statusDetail: '', lastError: null, exposureAuto: true, shutterCode: 30, exposureTime: 5, iris: 13, iso: 100,
    gainRaw: 0, backlight: false, exposureCompensation: 9, flicker: 1, wbMode: 0, colorTemperature: 5600, redGain: 128, blueGain: 128,
    rbRed: 18, rbBlue: 18, focusAuto: true, focusPosition: 50, brightness: 50, contrast: 50, saturation: 50, sharpness: 50, hue: 50,
    imageStyle: 0, panDegrees: 0, tiltDegrees: 0, zoomRatio: 1, wbChannel: '', gainLabel: '', shutterLabel: '', awLegacy: false,
    focusLabel: '', isRecording: false, recordSeconds: 0, card: null, orientation: 0, aiTracking: false, trackMode: 0, trackSpeed: 2,
    trackPanAuto: true, trackPanSpeed: 5, trackPitchAuto: true, trackPitchSpeed: 5, autoZoom: 0, onlyMe: false, convergingShutter: false,
    supportsDirectShutter: null, lastPreset: null,
    diagnostics: { feedback: {}, unsupported: [], repliesReceived: 0, requestsFailed: 0, staleReplies: 0, roundTripMs: 0, lastReplyAt: null, lastReplyHex: '' },
    ...change,
  });
  const channel = (index, protocolKind, host) => ({
    id: index + 1, name: `CAM ${index + 1}`, host, port: 80, isEnabled: true, recordArmed: false, protocolKind,
    viscaTransport: 'encapsulatedUDP', username: '', password: '', ndiSource: '', tallyKey: null, midiBinding: null,
    presetTracking: {}, presetFocus: {}, presetAdvancedTracking: {}, presetStored: [], presetExposure: {}, expRecallEnabled: false,
  });
  window.make_state = state;
  const kinds = ['panasonicAW', 'obsbotTail2', 'obsbotTail2', 'obsbotTail2', 'genericVisca', 'genericVisca', 'onvif', 'obsbotTail2'];
  const hosts = ['10.0.0.1', '', '10.0.0.3', '10.0.0.4', '10.0.0.5', '10.0.0.6', '10.0.0.7', '10.0.0.8'];
  return {
    get_desk: {
      channels: kinds.map((kind, i) => channel(i, kind, hosts[i])),
      viewMode: 'eight',
      speeds: { pan: 12, tilt: 10, zoom: 4 },
      tally: { kind: 'none', host: '', port: 8099, password: '' },
      midiMap: { bindings: {} },
    },
    snapshot_all: kinds.map(() => state()),
    act: null,
    connect_channel: null,
    disconnect_channel: null,
    set_selected: null,
    set_view_mode: null,
  };
}
