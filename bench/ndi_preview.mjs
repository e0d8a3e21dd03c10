// Measures the NDI view in the running application over the stand-in NDI
// runtime: eight cameras, each a 1920 × 1080 source at 30 fps with 48 kHz
// stereo audio, shown for DURATION_S seconds (60 by default) in the view
// modes "ndi" (stage and column) and "ndiGrid1" (the 2×2 grid of cameras
// 1–4). For each mode it reports:
//   - CPU of the application and of its renderer and other child processes,
//     from /proc, as a share of one core, each split by the names of its
//     threads (the NDI threads, GPU and compositing, the picture Worker);
//   - per stream, pictures sent (the "shown" rate of "ndi-status"), received
//     by the picture Worker's socket and drawn (drawImage and putImageData calls on the
//     stream's canvas), the last two counted by a probe put into the Worker
//     before its script runs, and the mean encodeUs and sendUs of "ndi-status";
//   - the page's main-thread timer lag p95 (a 50 ms setInterval probe) and
//     the round trip median, p95 and p99 of get_desk called from the page
//     every 250 ms (over the page socket, beside the pictures);
//   - the machine's load average before and after, since the figures are
//     only as good as the cores left free.
//
//   node bench/ndi_preview.mjs   (TAVRIN_EXE picks the program, build/debug/tavrin by default;
//                                 XVFB=1 runs it in a window under an X server of its own;
//                                 TAVRIN_NDI_STAND_IN_DIR holds the stand-in runtime's builds,
//                                 by default ndi-stand-in/ beside the program;
//                                 MODES=ndi measures one mode, DURATION_S sets the seconds;
//                                 LOWEST=640x360 has the runtime hand receivers at the lowest
//                                 bandwidth a picture of that size, as a source's preview stream)
//
// The benchmark speaks DevTools itself, without Playwright, which holds every
// new Worker at its start for its own set-up.
//
// Figures (release build, CPUs 0-3 for the bench; in cores):
//                      application (NDI, GPU+compositing)  renderer (Worker)  per stream sent / received / drawn
//   "ndi" offscreen    1.31 (0.87, 0.16)                   0.83 (0.43)        30 / 30 / 29.9; stage 27.4 / 27.5 / 27.5
//   "ndiGrid1" offscr. 1.08 (0.72, 0.13)                   0.79 (0.42)        30 / 30 / 29.9
//   "ndi" Xvfb         1.32 (0.86, 0.16)                   0.77 (0.40)        30 / 30 / 30; stage 27.9 / 28.0 / 28.0
//   "ndiGrid1" Xvfb    1.20 (0.79, 0.14)                   0.85 (0.45)        30 / 30 / 29.8
// (60 s a mode, tests running on the other four cores). With LOWEST=640x360
// on a quiet machine (30 s a mode): "ndi" 0.91 (0.50) + 0.69 (0.36),
// "ndiGrid1" 1.07 (0.71) + 0.70 (0.37); every stream drawn at its arrival
// rate. Application + renderer stay above 1.5 cores. The NDI threads are the
// main picture's box filter and JPEG, the thumbnails' encoders and the
// receivers' copy into the hand-off; with full-size pictures at every
// receiver the box filter over each full 1920 x 1080 frame adds about 0.3.
// The Worker's time is about a third conversion, the rest the engine's
// decoder, copy, putImageData and canvas commit; the engine's compositor
// (~0.3), I/O threads (~0.2) and JPEG decoding (~0.17) make up the rest.
// Without a graphics processor the window is drawn in software; under Xvfb
// llvmpipe compositing cost 1.61 cores before that ("ndi": 2.66 + 0.83).
// Before the Worker converted its pictures with one table per axis and a
// clamp table, the conversion alone took 11-12 ms per stage picture in the
// view's engine (3.4-3.8 ms now) and the Worker 0.55-0.60 of a core.
// The box filter's one-pass rows (bench_preview_encode_bench on one core,
// filter and JPEG): main picture 8.6 -> 6.1 ms, grid cell 5.1 -> 3.7 ms,
// thumbnail 1.68 -> 1.48 ms. With it, on a quiet machine (30 s a mode):
// "ndi" 1.32 (0.87) + 0.73 (0.38), "ndiGrid1" 1.10 (0.72) + 0.76 (0.40);
// LOWEST=640x360 "ndi" 0.95 (0.52) + 0.77 (0.39), "ndiGrid1" 1.07 (0.71)
// + 0.72 (0.37): between runs of one build these move by about 0.1.
// The release preset builds at -O2, where the widening copy of a block's first
// row had stayed scalar (the -O3 micro benchmark had hidden it); widened in
// vector registers, on the same machine (30 s a mode): LOWEST=640x360 "ndi"
// 0.87 (0.44) + 0.79 (0.41) = 1.66, "ndiGrid1" 0.92 (0.54) + 0.71 (0.37) =
// 1.63; full size "ndi" 1.24 (0.76) + 0.83 (0.44) = 2.08, "ndiGrid1" 0.90
// (0.55) + 0.73 (0.37) = 1.63 (1.86 before). Where "ndi" at LOWEST=640x360
// goes, measured with the Worker's steps switched off by a temporary change:
// receiving every message but decoding none 0.92 (the NDI threads 0.45),
// decoding and converting but drawing nothing 1.34-1.37, everything
// 1.61-1.63. Drawing is the engine's software compositing and the window's
// repaint (0.25); decoding is the engine's JPEG decoder threads (~0.18) and
// its per-picture decoder in the Worker, with the conversion ~0.08.

import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { availableParallelism, loadavg } from 'node:os';
import path from 'node:path';
import { WebSocket } from 'ws';
import { EXECUTABLE, make_home, remove_home, start_app, start_xvfb, wait_for, write_desk_json } from '../tests/e2e/harness.mjs';
import { start_watchdog } from './support/watchdog.mjs';

const DURATION_S = Number(process.env.DURATION_S ?? 60);
// Time for a new layout's receivers to connect and their rates to settle.
const SETTLE_S = 8;
const MODES = (process.env.MODES ?? 'ndi,ndiGrid1').split(',');
// The picture size at the lowest bandwidth, "WxH"; unset, the full size.
const LOWEST = process.env.LOWEST?.match(/^(\d+)x(\d+)$/);
const CAMERAS = 8;
const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

let app;
let x;
const watchdog = start_watchdog('ndi_preview', async () => {
  await app?.stop();
  x?.stop();
});

const source_name = (camera) => `CAM ${camera + 1} (bench)`;

// Each camera a picture of its own: a run of 61 pixels of its colour in
// varying shades, repeated across the frame, so that the pictures are not flat.
function camera_pixels(camera) {
  const pixels = [];
  for (let at = 0; at < 61; at += 1) {
    const shade = 0.35 + 0.65 * ((at * 37) % 61) / 61;
    const hue = [(camera & 1) * 200 + 40, ((camera >> 1) & 1) * 200 + 40, ((camera >> 2) & 1) * 200 + 40];
    pixels.push(...hue.map((value) => Math.round(value * shade)), 255);
  }
  return pixels;
}

function write_scenario(home) {
  const audio = { sampleRate: 48000, channels: 2, samples: 1600, level: 0.3 };
  const scenario = {
    sources: [{ afterMs: 0, list: Array.from({ length: CAMERAS }, (_, camera) => ({ name: source_name(camera), url: `127.0.0.1:${5961 + camera}` })) }],
    bySource: Object.fromEntries(
      Array.from({ length: CAMERAS }, (_, camera) => [
        source_name(camera),
        {
          video: {
            width: 1920,
            height: 1080,
            fps: 30,
            fourcc: 'BGRA',
            rgba: camera_pixels(camera),
            ...(LOWEST ? { lowest: { width: Number(LOWEST[1]), height: Number(LOWEST[2]) } } : {}),
          },
          audio,
        },
      ]),
    ),
  };
  const file = path.join(home, 'ndi-scenario.json');
  writeFileSync(file, JSON.stringify(scenario));
  return file;
}

// A DevTools connection to the main page with the sessions of the targets it
// attaches to (flat): send(method, params, session) and an event hook.
async function devtools(debug_port) {
  const page = await wait_for('the main page target', async () => {
    const targets = await (await fetch(`http://127.0.0.1:${debug_port}/json/list`)).json();
    return targets.find((target) => target.type === 'page' && target.url.startsWith('tavrin://app'));
  });
  const socket = new WebSocket(page.webSocketDebuggerUrl, { perMessageDeflate: false, maxPayload: 1 << 28 });
  await new Promise((resolve, reject) => {
    socket.on('open', resolve);
    socket.on('error', reject);
  });
  let next_id = 0;
  const waiting = new Map();
  const hooks = new Map();
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    if (message.id !== undefined) {
      waiting.get(message.id)?.(message);
      waiting.delete(message.id);
    } else hooks.get(message.method)?.(message.params, message.sessionId);
  });
  const send = (method, params = {}, sessionId) =>
    new Promise((resolve, reject) => {
      const id = ++next_id;
      waiting.set(id, (answer) => (answer.error ? reject(new Error(`${method}: ${answer.error.message}`)) : resolve(answer.result)));
      socket.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
    });
  const evaluate = async (expression, sessionId) => {
    const { result, exceptionDetails } = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true }, sessionId);
    if (exceptionDetails) throw new Error(`${expression.slice(0, 60)}…: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  };
  return { send, evaluate, on: (method, hook) => hooks.set(method, hook), close: () => socket.close() };
}

// Runs in the Worker before its own script: counts the pictures that arrive
// on the page socket per stream (the first byte of a binary message, levels
// left out) and the drawImage and putImageData calls per canvas, the canvases numbered by
// stream as the page hands them over.
const WORKER_PROBE = `(() => {
  const draws = new Map();
  const received = new Array(${CAMERAS + 1}).fill(0);
  let canvases = [];
  self.addEventListener('message', ({ data }) => {
    if (data && data.type === 'canvases') canvases = data.canvases;
  });
  for (const name of ['drawImage', 'putImageData']) {
    const draw = OffscreenCanvasRenderingContext2D.prototype[name];
    OffscreenCanvasRenderingContext2D.prototype[name] = function (...args) {
      draws.set(this.canvas, (draws.get(this.canvas) ?? 0) + 1);
      return draw.apply(this, args);
    };
  }
  const Socket = self.WebSocket;
  self.WebSocket = function (...args) {
    const socket = new Socket(...args);
    socket.addEventListener('message', ({ data }) => {
      if (!(data instanceof ArrayBuffer) || data.byteLength < 2) return;
      const stream = new Uint8Array(data, 0, 1)[0];
      if (stream < received.length) received[stream] += 1;
    });
    return socket;
  };
  self.WebSocket.prototype = Socket.prototype;
  self.__bench_counts = () => ({ draws: canvases.map((canvas) => draws.get(canvas) ?? 0), received: [...received] });
})()`;

// Runs in the page: the status events, the timer probe and the round trips,
// kept while a measurement runs.
const PAGE_PROBE = `(() => {
  const shell = window.__TAVRIN__;
  const state = { running: false, statuses: [], lags: [], trips: [] };
  const handler = shell.registerCallback((message) => {
    if (state.running) state.statuses.push(message.payload.streams);
  }, false);
  shell.event.listen('ndi-status', handler);
  const INTERVAL_MS = 50;
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    if (state.running) state.lags.push(Math.max(0, now - last - INTERVAL_MS));
    last = now;
  }, INTERVAL_MS);
  (async () => {
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 250));
      if (!state.running) continue;
      const started = performance.now();
      await shell.invoke('get_desk', {});
      if (state.running) state.trips.push(performance.now() - started);
    }
  })();
  window.__bench = {
    begin() {
      Object.assign(state, { running: true, statuses: [], lags: [], trips: [] });
    },
    end() {
      state.running = false;
      return { statuses: state.statuses, lags: state.lags, trips: state.trips };
    },
  };
})()`;

// What a thread of the application or a renderer works on, by its name.
const THREAD_PARTS = {
  application: [
    [/^ndi/, 'NDI threads'],
    [/Gpu|Viz|llvmpipe|Compositor/, 'GPU and compositing'],
  ],
  renderer: [
    [/^DedicatedWorker/, 'picture Worker'],
    [/Compositor|Gpu/, 'compositing'],
  ],
};

// Every thread of the process and its descendants: {ticks, process, part},
// keyed by process and thread. The renderers are forked from Chromium's
// zygote and keep its command line: a zygote's child is a renderer.
function cpu_snapshot(root) {
  const processes = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const text = readFileSync(`/proc/${name}/stat`, 'utf8');
      const type = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0').find((arg) => arg.startsWith('--type='))?.slice(7);
      processes.set(Number(name), { ppid: Number(text.slice(text.lastIndexOf(')') + 2).split(' ')[1]), type });
    } catch {
      // Ended meanwhile.
    }
  }
  const threads = new Map();
  const add = (pid, kind) => {
    for (const tid of readdirSync(`/proc/${pid}/task`, { withFileTypes: false })) {
      try {
        const text = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const name = text.slice(text.indexOf('(') + 1, text.lastIndexOf(')'));
        const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
        const part =
          Number(tid) === pid && kind === 'renderer'
            ? 'main thread'
            : (THREAD_PARTS[kind]?.find(([pattern]) => pattern.test(name))?.[1] ?? 'other');
        threads.set(`${pid}/${tid}`, { ticks: Number(fields[11]) + Number(fields[12]), kind, part });
      } catch {
        // Ended meanwhile.
      }
    }
    for (const [child, { ppid, type }] of processes) {
      if (ppid !== pid) continue;
      const parent_type = processes.get(pid)?.type;
      add(child, type === 'zygote' && parent_type === 'zygote' ? 'renderer' : (type ?? 'child'));
    }
  };
  add(root, 'application');
  return threads;
}

// CPU between two snapshots in cores: by kind of process, and by part within it.
function cpu_between(before, after, seconds) {
  const kinds = new Map();
  for (const [key, { ticks, kind, part }] of after) {
    const cores = (ticks - (before.get(key)?.ticks ?? 0)) / CLOCK_TICKS / seconds;
    const entry = kinds.get(kind) ?? { cores: 0, parts: new Map() };
    entry.cores += cores;
    entry.parts.set(part, (entry.parts.get(part) ?? 0) + cores);
    kinds.set(kind, entry);
  }
  return kinds;
}

function cpu_line(kinds) {
  const order = ['application', 'renderer', 'gpu-process'];
  const rank = (kind) => (order.includes(kind) ? order.indexOf(kind) : order.length);
  const sorted = [...kinds].sort(([a], [b]) => rank(a) - rank(b));
  const total = sorted.reduce((sum, [, { cores }]) => sum + cores, 0);
  const texts = sorted.map(([kind, { cores, parts }]) => {
    const split = parts.size > 1 ? ` (${[...parts].sort(([, a], [, b]) => b - a).map(([part, value]) => `${part} ${value.toFixed(2)}`).join(', ')})` : '';
    return `${kind} ${cores.toFixed(2)}${split}`;
  });
  return `${texts.join('; ')}; all ${total.toFixed(2)}`;
}

const percentile = (list, q) => {
  if (list.length === 0) return NaN;
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
};
const mean = (list) => (list.length === 0 ? 0 : list.reduce((sum, value) => sum + value, 0) / list.length);

async function measure(cdp, worker_session, mode) {
  await cdp.evaluate(`document.querySelector('.view-group [data-mode="${mode}"]').click()`);
  await wait_for(`the view in "${mode}"`, () => worker_session() && cdp.evaluate("document.querySelector('.rack.ndi-mode') !== null"));
  await new Promise((resolve) => setTimeout(resolve, SETTLE_S * 1000));

  const load_before = loadavg();
  const counts_before = await cdp.evaluate('self.__bench_counts()', worker_session());
  const cpu_before = cpu_snapshot(app.pid);
  const started = process.hrtime.bigint();
  await cdp.evaluate('window.__bench.begin()');
  await new Promise((resolve) => setTimeout(resolve, DURATION_S * 1000));
  const page = await cdp.evaluate('window.__bench.end()');
  const counts_after = await cdp.evaluate('self.__bench_counts()', worker_session());
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const cpu = cpu_between(cpu_before, cpu_snapshot(app.pid), seconds);

  console.log(`\nview mode "${mode}", ${seconds.toFixed(1)} s:`);
  const load = (values) => values.map((value) => value.toFixed(2)).join(' ');
  console.log(`  load average before ${load(load_before)}, after ${load(loadavg())} (of ${availableParallelism()} cores)`);
  console.log(`  CPU in cores: ${cpu_line(cpu)}`);
  console.log(`  ${page.statuses.length} status events`);
  console.log('  stream  source                 sent/s  received/s  drawn/s  encodeUs  sendUs');
  for (let stream = 0; stream <= CAMERAS; stream += 1) {
    const entries = page.statuses.map((streams) => streams[stream]).filter(Boolean);
    const sent = mean(entries.map((entry) => entry.shown));
    const sending = entries.filter((entry) => entry.shown > 0);
    const rate = (key) => ((counts_after[key][stream] ?? 0) - (counts_before[key][stream] ?? 0)) / seconds;
    const [received, drawn] = [rate('received'), rate('draws')];
    const source = entries.at(-1)?.source || '—';
    console.log(
      `  ${String(stream).padStart(6)}  ${source.padEnd(21)}  ${sent.toFixed(1).padStart(6)}  ${received.toFixed(1).padStart(10)}  ${drawn.toFixed(1).padStart(7)}  ` +
        `${mean(sending.map((entry) => entry.encodeUs)).toFixed(0).padStart(8)}  ${mean(sending.map((entry) => entry.sendUs)).toFixed(0).padStart(6)}`,
    );
  }
  console.log(`  main-thread timer lag (50 ms interval, ${page.lags.length} ticks): p95 ${percentile(page.lags, 0.95).toFixed(1)} ms, max ${Math.max(...page.lags).toFixed(1)} ms`);
  console.log(
    `  get_desk round trip (${page.trips.length} calls): median ${percentile(page.trips, 0.5).toFixed(2)} ms, ` +
      `p95 ${percentile(page.trips, 0.95).toFixed(2)} ms, p99 ${percentile(page.trips, 0.99).toFixed(2)} ms`,
  );
}

const home = make_home();
const stand_ins = process.env.TAVRIN_NDI_STAND_IN_DIR ?? path.join(path.dirname(EXECUTABLE), 'ndi-stand-in');
process.env.NDI_RUNTIME_DIR_V6 = path.join(stand_ins, 'v6');
process.env.TAVRIN_NDI_STAND_IN = write_scenario(home);
write_desk_json(home, {
  viewMode: 'four',
  channels: Array.from({ length: CAMERAS }, (_, camera) => ({ id: camera + 1, name: `Cam ${camera + 1}`, isEnabled: true, ndiSource: source_name(camera) })),
});
x = process.env.XVFB === '1' ? await start_xvfb() : null;
app = await start_app({ home, display: x?.display, playwright: false });
let cdp;
try {
  cdp = await devtools(app.debug_port);
  let worker = null;
  cdp.on('Target.attachedToTarget', async ({ sessionId, targetInfo }) => {
    if (targetInfo.type === 'worker') {
      await cdp.evaluate(WORKER_PROBE, sessionId);
      worker = sessionId;
    }
    await cdp.send('Runtime.runIfWaitingForDebugger', {}, sessionId);
  });
  await cdp.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  await wait_for('the page', () => cdp.evaluate("document.querySelector('.rack .strip') !== null && window.__TAVRIN__ !== undefined"));
  await cdp.evaluate(PAGE_PROBE);
  console.log(`${path.relative(process.cwd(), EXECUTABLE)} over the stand-in NDI runtime: ` +
    `${CAMERAS} cameras of 1920x1080 at 30 fps with 48 kHz stereo audio${LOWEST ? `, ${LOWEST[0]} at the lowest bandwidth` : ""}; ${x ? "under Xvfb" : "offscreen"}`);
  for (const mode of MODES) await measure(cdp, () => worker, mode);
} finally {
  clearTimeout(watchdog);
  cdp?.close();
  await app.stop();
  remove_home(home);
  x?.stop();
}
