// Measures, in the running application, how long a PTZ pad press takes to
// reach the camera: from the pointer-down on the ↑ pad button to the arrival
// of the VISCA drive at a loopback stand-in, over PRESSES presses. Probes in
// the page split each press on the bench's clock (the page's clock is matched
// to it by the quickest of many reads): the DevTools command to the browser
// making the event, the event to the page's handler, the handler to the call
// leaving the page (over the page socket or the WebChannel), and the rest
// (the engine's socket, the core and the camera link). Under an X server the
// presses are made a second time by a mouse on the X server (XTEST), the path
// of a user's device. Then the product's own share without the web engine: a
// plain client of the page socket sends the same drive (send to packet) and
// calls get_desk (round trip); then the page's own get_desk round trip. Then
// the web engine's own floor with none of the application's code: a layer
// over the page sends a text message on a bare WebSocket to a server in the
// bench at the pointer-down, and the page's round trip to that server. Last,
// the page's socket is closed and kept shut, so that its calls take the
// WebChannel to the window's thread as they did before the page socket carried
// them, and the DevTools presses and the page's round trips are made again.
//
//   node bench/ptz_latency.mjs        (TAVRIN_EXE picks the program; build/debug/tavrin by default;
//                                      XVFB=1 runs it in a window under an X server of its own;
//                                      CAMERAS=8 has eight stand-in cameras polled meanwhile)
//
// Figures (release build, the application on CPUs 0-3 with the other four
// busy with builds, load average 15-28; 200 presses and calls; median / p99
// in ms). Before: the page redrew its strip for every "channel-state" event,
// the two of each press included (the core publishes the state at every
// send, here equal to the last); the page socket wrote a reply on its event
// loop's next pass.
// After: the page redraws only for a state it does not show yet, and the
// reply is written at once.
//                                           before          after
//   offscreen, pad press (DevTools)     7.28 / 18.71    5.32 / 16.62
//     DevTools command to the event     1.40 /  6.85    1.71 /  9.33
//     event to the page's handler       2.90 /  8.10    1.50 /  9.70
//     handler to the call leaving       0.30 /  1.20    0.30 /  1.10
//     call leaving to the packet        1.77 /  8.52    1.49 /  8.85
//   pad press over the WebChannel       6.64 / 18.92    5.52 / 15.11
//   plain client, act to packet         0.38 /  2.78    0.43 /  1.05
//   plain client, get_desk round trip   0.34 /  1.50    0.32 /  2.18
//   page, get_desk over the page socket 1.70 / 23.70    2.20 /  6.70
//   page, get_desk over the WebChannel  1.30 /  6.90    1.40 /  7.00
//   engine floor, pointer-down to a bare WebSocket message   3.90 / 12.41
//     DevTools command to the event     1.49 / 5.47
//     event to the handler              1.20 / 4.20
//     handler to the message leaving    0.20 / 0.70
//     message leaving to the server     0.91 / 5.33
//   engine floor, page round trip to a bare WebSocket server 1.60 /  6.40
// After, under Xvfb: press 5.01 / 17.15 (DevTools), 4.22 / 12.67 (X server
// mouse; input to handler 2.39 / 8.69); page get_desk 2.00 / 9.90 (page
// socket), 1.90 / 5.20 (WebChannel); engine floor 3.68 / 15.80, round trip
// 1.60 / 13.20. With eight cameras polled (offscreen): press 5.99 / 17.70,
// page get_desk 2.00 / 6.60, engine floor 3.43 / 12.15, round trip 1.80 / 6.70.
// With the core also emitting a channel's state only when it differs from the
// last (tried, not kept: several core tests take each published state as the
// sign of a restart or a released drive): press 4.99 / 14.22 (floor 3.78),
// event to handler 1.30 / 5.50; eight cameras 4.91 / 16.45 (floor 3.59).
// The p99 of the page's round trips moves by several ms from run to run on
// this machine, on either path (the page socket's was 6.6-13.1, the bare
// WebSocket's 5.5-13.5, the WebChannel's 4.8-11.3 in seven runs). At the median
// the page socket's is 0-0.9 ms above the bare WebSocket's: the core's two
// thread hops (the socket's thread to the runtime and back) and a 3 KB reply;
// a plain client sees the core's whole share as 0.3 ms. A WebSocket from the
// page crosses one more thread each way than the WebChannel (the engine's
// network thread, then the loopback socket).
// A press costs 1.2-1.5 ms (median) above the engine's floor offscreen (2.5
// with eight cameras polled): the page's handler 0.1, the core 0.4, the
// camera stand-in's receipt, the page's main thread taking the state events.
// The engine alone, DevTools command to event to handler, takes 2.5 ms at the
// median: a press under 2 ms is below this engine's floor on this machine.
// The call leaving the page to the packet, at the socket calls (TRACE=1, 60
// presses, after):
//   page to the engine's network thread's send   0.62 / 6.43  (NetworkService)
//   that send to the core's read                 0.11 / 1.51  (page-socket)
//   the read to Dispatcher::dispatch             0.09 / 1.31  (page-socket)
//   dispatch to run_action                       0.04 / 0.23  (page-socket)
//   run_action to apply_step (the strand's hop)  0.19 / 0.60  (runtime)
//   apply_step to the send to the camera         0.06 / 0.37  (runtime)
//   that send to the stand-in receiving it       0.45 / 4.36  (the bench's own loop)
// `act` already starts on the page socket's thread and goes from there
// straight to its channel's strand: the one hop left is the channel's own.
import { spawn } from 'node:child_process';
import { readlinkSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { WebSocket, WebSocketServer } from 'ws';
import { APP_ORIGIN, remove_home, start_app, start_xvfb } from '../tests/e2e/harness.mjs';
import { home_with_visca_channels, start_visca_stand_in } from '../tests/e2e/visca_stand_in.mjs';
import { start_syscall_probe } from './support/syscall_probe.mjs';
import { start_watchdog } from './support/watchdog.mjs';

const PRESSES = Number(process.env.PRESSES ?? 200);
// How many cameras the desk polls meanwhile; the pad drives the first.
const CAMERAS = Number(process.env.CAMERAS ?? 1);
// TRACE=1 also splits each press over the page socket at the system calls
// of the application's threads (perf): the engine's send to the socket, the
// core's read of it and the core's send to the camera; and within the core,
// at the entries of the functions below (user probes).
const TRACE = process.env.TRACE === '1';
const CORE_STEPS = {
  dispatch: /^tavrin::app::Dispatcher::dispatch\(/,
  run_action: /^tavrin::commands::run_action\(/,
  apply_step: /^tavrin::channel::apply_step\(/,
};
const UP = '81 01 06 01 0C 0A 03 01 FF';
const STOP = '81 01 06 01 0C 0A 03 03 FF';

// The desk's default pan and tilt speeds, as the drive packets above carry them.
const drive = (direction) => ({ index: 0, action: { type: 'drivePanTilt', value: { direction, pan: 12, tilt: 10 } } });
const ms = (hrtime) => Number(hrtime) / 1e6;

function report(what, times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  console.log(`${what} (${sorted.length}): median ${at(0.5).toFixed(2)} ms, p99 ${at(0.99).toFixed(2)} ms, ` +
    `max ${sorted.at(-1).toFixed(2)} ms`);
}

// How far the page's clock (performance.now) is ahead of the bench's
// (hrtime, in ms): from the quickest of many reads, within half its round trip.
async function page_clock_offset(page) {
  let best = null;
  for (let read = 0; read < 50; read += 1) {
    const before = ms(process.hrtime.bigint());
    const in_page = await page.evaluate(() => performance.now());
    const after = ms(process.hrtime.bigint());
    if (!best || after - before < best.rtt) best = { rtt: after - before, page_minus_node: in_page - (before + after) / 2 };
  }
  return best;
}

// A plain client of the page socket, as the page's own origin; call() resolves with the reply.
async function open_client(url, token) {
  const socket = new WebSocket(`${url}?token=${token}`, { origin: APP_ORIGIN });
  socket.setNoDelay?.(true);
  const waiting = new Map();
  let next = 1;
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    waiting.get(message.reply)?.(message);
    waiting.delete(message.reply);
  });
  await new Promise((resolve, reject) => {
    socket.on('open', resolve);
    socket.on('unexpected-response', () => reject(new Error('the page socket refused the client')));
    socket.on('error', reject);
  });
  return {
    call(command, args) {
      const id = next++;
      socket.send(JSON.stringify({ call: id, command, args }));
      return new Promise((resolve) => waiting.set(id, resolve));
    },
    close: () => socket.close(),
  };
}

// Splits each press {sent, packet} at the socket calls the probe saw: the
// engine's send on the page socket (`page_port`), the core's read of it and
// the core's send to the camera (`camera_port`).
function report_wire_split(presses, calls, page_port, camera_port) {
  const rows = [];
  for (const press of presses) {
    if (press.sent === undefined) continue;
    const within = calls.filter((c) => c.at >= press.start && c.at <= press.packet);
    const wire = within.find((c) => c.kind === 'send' && c.socket.proto === 'tcp' && c.socket.remote === page_port);
    const read = wire && within.find((c) => c.at >= wire.at && c.kind === 'read' && c.socket.local === page_port);
    const visca = read && within.findLast((c) => c.at >= read.at && c.kind === 'send' && c.socket.remote === camera_port);
    if (!visca) continue;
    const steps = {};
    let after = read.at;
    for (const step of Object.keys(CORE_STEPS)) {
      steps[step] = within.find((c) => c.kind === 'enter' && c.call === step && c.at >= after && c.at <= visca.at);
      if (!steps[step]) break;
      after = steps[step].at;
    }
    rows.push({ press, wire, read, visca, steps });
  }
  if (rows.length === 0) return console.log('  (the probe saw no press on the page socket)');
  const threads = (pick) => [...new Set(rows.map((row) => pick(row).thread))].join(', ');
  console.log(`  at the system calls, ${rows.length} presses:`);
  report(`    call leaving the page to the engine's socket send (${threads((r) => r.wire)})`,
    rows.map((r) => r.wire.at - r.press.sent));
  report(`    socket send to the core's read (${threads((r) => r.read)})`, rows.map((r) => r.read.at - r.wire.at));
  report(`    core's read to its send to the camera (${threads((r) => r.visca)})`, rows.map((r) => r.visca.at - r.read.at));
  const stepped = rows.filter((r) => Object.keys(CORE_STEPS).every((step) => r.steps[step]));
  if (stepped.length > 0) {
    let from = ['the read', (r) => r.read];
    for (const step of [...Object.keys(CORE_STEPS), 'send']) {
      const to = step === 'send' ? (r) => r.visca : (r) => r.steps[step];
      report(`      ${from[0]} to ${step} (${threads(to)})`, stepped.map((r) => to(r).at - from[1](r).at));
      from = [step, to];
    }
  }
  report('    send to the camera to the stand-in receiving it', rows.map((r) => r.press.packet - r.visca.at));
}

// The web engine's own floor, with none of the application's code on the
// way: a layer over the whole page takes the pointer-down and sends a text
// message on a WebSocket of its own to a server here, in the bench; then the
// page's round trip to that server (it echoes). The same engine, process and
// page as the presses, so the same threads and hops: the DevTools input, the
// page's main thread, the engine's network thread and the loopback socket.
async function engine_floor(page, mouse, offset) {
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  await new Promise((resolve) => server.on('listening', resolve));
  const received = [];
  let arrived = () => {};
  server.on('connection', (socket, request) => {
    request.socket.setNoDelay(true);
    socket.on('message', (data) => {
      const text = data.toString();
      if (text === 'ping') return socket.send('pong');
      received.push(ms(process.hrtime.bigint()));
      arrived();
    });
  });
  await page.evaluate(async (port) => {
    const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = reject;
    });
    const layer = document.createElement('div');
    layer.style.cssText = 'position:fixed;inset:0;z-index:2147483647';
    const marks = [];
    layer.addEventListener('pointerdown', (event) => {
      event.stopPropagation();
      const handler = performance.now();
      socket.send('down');
      marks.push([event.timeStamp, handler, performance.now()]);
    });
    document.body.append(layer);
    window.engine_floor = { socket, layer, marks };
  }, server.address().port);
  const presses = [];
  for (let count = 0; count < PRESSES; count += 1) {
    const arriving = new Promise((resolve) => (arrived = resolve));
    const start = ms(process.hrtime.bigint());
    await mouse('mousePressed');
    await arriving;
    presses.push({ start, packet: received.at(-1) });
    await mouse('mouseReleased');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const marks = await page.evaluate(() => window.engine_floor.marks);
  report('engine floor: pointer-down to a bare WebSocket message at a server', presses.map((p) => p.packet - p.start));
  const at = (t) => t - offset.page_minus_node;
  const split = presses.map((p, i) => ({ ...p, created: at(marks[i][0]), handler: at(marks[i][1]), sent: at(marks[i][2]) }));
  report('    DevTools command to the browser making the event', split.map((p) => p.created - p.start));
  report('    event made to the handler', split.map((p) => p.handler - p.created));
  report('    handler to the message leaving the page', split.map((p) => p.sent - p.handler));
  report('    message leaving the page to the server', split.map((p) => p.packet - p.sent));
  const trips = await page.evaluate(async (count) => {
    const { socket, layer } = window.engine_floor;
    layer.remove();
    const times = [];
    for (let call = 0; call < count; call += 1) {
      const started = performance.now();
      await new Promise((resolve) => {
        socket.onmessage = resolve;
        socket.send('ping');
      });
      times.push(performance.now() - started);
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    socket.close();
    return times;
  }, PRESSES);
  report('engine floor: the page\'s round trip to a bare WebSocket server', trips);
  await new Promise((resolve) => server.close(resolve));
}

let app;
let x;
const watchdog = start_watchdog('ptz_latency', async () => {
  await app?.stop();
  x?.stop();
});

const cameras = await Promise.all(Array.from({ length: CAMERAS }, () => start_visca_stand_in()));
const [camera] = cameras;
x = process.env.XVFB === '1' ? await start_xvfb() : null;
app = await start_app({ home: home_with_visca_channels(cameras.map((c) => c.port)), display: x?.display });
try {
  const { page } = app;
  await page.waitForFunction(() => document.querySelector('.pad-button[data-direction="up"]')?.disabled === false, null, { timeout: 30000 });
  const box = await page.locator('.pad-button[data-direction="up"]').boundingBox();
  const center_x = box.x + box.width / 2;
  const center_y = box.y + box.height / 2;
  const cdp = await page.context().newCDPSession(page);
  const mouse = (type) => cdp.send('Input.dispatchMouseEvent', {
    type, x: center_x, y: center_y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0, clickCount: 1,
  });
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: center_x, y: center_y });
  await page.evaluate(() => {
    const marks = (window.press_marks = []);
    // The event's own time is when the browser made it; the handler's is when the page sees it.
    window.addEventListener('pointerdown', (event) => marks.push(['down', event.timeStamp, performance.now()]), true);
    const is_drive = (text) => typeof text === 'string' && text.includes('"act"') && text.includes('drivePanTilt');
    const mark_sent = () => marks.push(['sent', performance.now()]);
    const send = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) {
      if (is_drive(data)) {
        mark_sent();
        window.page_socket = this;
      }
      return send.call(this, data);
    };
    const transport = window.qt?.webChannelTransport;
    if (transport) {
      const post = transport.send.bind(transport);
      try {
        transport.send = (message) => {
          if (is_drive(String(message).replace(/\\"/g, '"'))) mark_sent();
          return post(message);
        };
      } catch {
        // A transport that cannot be wrapped leaves the split out.
      }
    }
  });
  const offset = await page_clock_offset(page);

  // Presses the pad PRESSES times with `press` and `release`; each press's
  // times on the bench's clock, split by the page's marks.
  const run_presses = async (what, press, release, { trace = false } = {}) => {
    await page.evaluate(() => window.press_marks.splice(0));
    const probe = trace ? await start_syscall_probe(app.pid, { program: readlinkSync(`/proc/${app.pid}/exe`), functions: CORE_STEPS }) : null;
    const presses = [];
    for (let count = 0; count < PRESSES; count += 1) {
      const from = camera.received.length;
      const arrived = camera.next(UP, from);
      const sent_at = process.hrtime.bigint();
      await press();
      const { at } = await arrived;
      presses.push({ start: ms(sent_at), packet: ms(at) });
      await release();
      // Both stops (the second 150 ms after the first) before the next press.
      const first = await camera.next(STOP, from);
      await camera.next(STOP, camera.received.indexOf(first) + 1);
    }
    const calls = await probe?.stop();
    report(`pad pointer-down to VISCA packet, ${what}`, presses.map((p) => p.packet - p.start));
    const marks = await page.evaluate(() => window.press_marks);
    let down = null;
    let at_press = 0;
    for (const [mark, a, b] of marks) {
      if (mark === 'down') down = { created: a - offset.page_minus_node, handler: b - offset.page_minus_node };
      else if (down && at_press < presses.length) {
        Object.assign(presses[at_press], { created: down.created, handler: down.handler, sent: a - offset.page_minus_node });
        at_press += 1;
        down = null;
      }
    }
    const split = presses.filter((p) => p.sent !== undefined);
    if (split.length === 0) return;
    console.log(`  split of ${split.length} presses (page clock to the bench's within ±${(offset.rtt / 2).toFixed(2)} ms):`);
    // A real device's events carry the X server's time, on another clock.
    if (what.startsWith('DevTools')) {
      report('    DevTools command to the browser making the event', split.map((p) => p.created - p.start));
      report('    event made to the page handler', split.map((p) => p.handler - p.created));
    } else {
      report('    input to the page handler', split.map((p) => p.handler - p.start));
    }
    report('    page handler to the call leaving the page', split.map((p) => p.sent - p.handler));
    report('    call leaving the page to the VISCA packet', split.map((p) => p.packet - p.sent));
    if (calls) report_wire_split(split, calls, await page_socket_port(), camera.port);
  };
  const page_socket_port = async () => Number(new URL((await page.evaluate(() => window.__TAVRIN__.socket.address())).url).port);

  await run_presses('DevTools input, over the page socket', () => mouse('mousePressed'), () => mouse('mouseReleased'),
    { trace: TRACE });
  if (x) {
    // The same presses from a mouse on the X server, as a user's device gives them.
    const device = spawn('python3', [fileURLToPath(new URL('./support/xtest_mouse.py', import.meta.url))], {
      env: { ...process.env, DISPLAY: x.display },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const answers = createInterface({ input: device.stdout })[Symbol.asyncIterator]();
    const act = async (line) => {
      device.stdin.write(`${line}\n`);
      await answers.next();
    };
    // Where the page's origin is on the screen, from a move the page sees
    // over the middle of the application's window.
    const [window_id] = x.tool('xdotool', ['search', '--onlyvisible', '--pid', String(app.pid)]).split('\n');
    const geometry = Object.fromEntries(x.tool('xdotool', ['getwindowgeometry', '--shell', window_id]).split('\n')
      .map((line) => line.split('=')).map(([key, value]) => [key, Number(value)]));
    const seen = page.evaluate(() => new Promise((resolve, reject) => {
      window.addEventListener('pointermove', (event) => resolve([event.screenX - event.clientX, event.screenY - event.clientY]), { once: true });
      setTimeout(() => reject(new Error('the page saw no move of the X mouse')), 10000);
    }));
    const middle_x = geometry.X + Math.round(geometry.WIDTH / 2);
    const middle_y = geometry.Y + Math.round(geometry.HEIGHT / 2);
    await act(`move ${middle_x} ${middle_y}`);
    await act(`move ${middle_x + 1} ${middle_y + 1}`);
    const [left, top] = await seen;
    await act(`move ${Math.round(left + center_x)} ${Math.round(top + center_y)}`);
    await run_presses('X server input (XTEST)', () => act('down'), () => act('up'));
    device.stdin.end();
  }

  // The product's native share on its own: a plain client of the page socket
  // sends the same drive; from its send to the packet at the camera.
  const { url, token } = await page.evaluate(() => window.__TAVRIN__.socket.address());
  const client = await open_client(url, token);
  const direct = [];
  for (let press = 0; press < PRESSES; press += 1) {
    const from = camera.received.length;
    const arrived = camera.next(UP, from);
    const sent_at = process.hrtime.bigint();
    client.call('act', drive('up'));
    const { at } = await arrived;
    direct.push(ms(at) - ms(sent_at));
    await client.call('act', drive('stop'));
    await camera.next(STOP, from);
  }
  report('page socket client: act sent to VISCA packet', direct);
  const native_trips = [];
  for (let call = 0; call < PRESSES; call += 1) {
    const started = process.hrtime.bigint();
    await client.call('get_desk', {});
    native_trips.push(ms(process.hrtime.bigint()) - ms(started));
  }
  report('page socket client: get_desk round trip', native_trips);
  client.close();

  const page_round_trips = async (what) => {
    const trips = await page.evaluate(async (count) => {
      const times = [];
      for (let call = 0; call < count; call += 1) {
        const started = performance.now();
        await window.__TAVRIN__.invoke('get_desk', {});
        times.push(performance.now() - started);
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      return times;
    }, PRESSES);
    report(`get_desk round trip from the page, ${what}`, trips);
  };
  await page_round_trips('over the page socket');
  await engine_floor(page, mouse, offset);

  // The same presses and calls over the WebChannel, as before the page
  // socket carried them: its socket closes, and the next one never opens.
  await page.evaluate(async () => {
    window.WebSocket = function () {
      return {};
    };
    const closed = new Promise((resolve) => window.page_socket.addEventListener('close', resolve));
    window.page_socket.close();
    await closed;
    window.page_socket = null;
  });
  await run_presses('DevTools input, over the WebChannel', () => mouse('mousePressed'), () => mouse('mouseReleased'));
  if (await page.evaluate(() => window.page_socket !== null)) throw new Error('a press went over a page socket');
  await page_round_trips('over the WebChannel');
} finally {
  clearTimeout(watchdog);
  await app.stop();
  remove_home(app.home);
  await Promise.all(cameras.map((c) => c.close()));
  x?.stop();
}
