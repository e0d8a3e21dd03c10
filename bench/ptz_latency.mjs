// Measures, in the running application, how long a PTZ pad press takes to
// reach the camera: from the DevTools pointer-down on the ↑ pad button to the
// arrival of the VISCA drive at a loopback stand-in, over PRESSES presses;
// then the page's round trip of a trivial command (get_desk), measured in the
// page from the call to its reply, over as many calls. A probe in the page
// splits each press: from its pointer-down handler to the moment the call
// leaves the page (over the page socket or the WebChannel); the rest is input
// delivery, transport, the core and the camera link.
//
//   node bench/ptz_latency.mjs        (TAVRIN_EXE picks the program; build/debug/tavrin by default;
//                                      XVFB=1 runs it in a window under an X server of its own)
//
// Figures taken here (debug build; the machine shared, load average 15-27 on
// 8 cores, so the tails are the machine's), offscreen, 200 presses and calls,
// two runs each:
//   calls over the WebChannel: pad median 13.4 / 13.7 ms, p99 50.9 / 65.2 ms;
//                              get_desk median 2.2 / 1.8 ms, p99 7.0 / 3.9 ms
//   calls over the page socket: pad median 12.0 / 14.9 ms, p99 42.2 / 52.7 ms;
//                              get_desk median 3.5 / 2.8 ms, p99 30.5 / 43.7 ms
//   in the page (pointer-down handler to the call leaving it): median 0.3 ms either way.
// Under Xvfb the same load gave pad medians of 19-70 ms on both paths.
import { remove_home, start_app, start_xvfb } from '../tests/e2e/harness.mjs';
import { home_with_visca_channel, start_visca_stand_in } from '../tests/e2e/visca_stand_in.mjs';
import { start_watchdog } from './support/watchdog.mjs';

const PRESSES = Number(process.env.PRESSES ?? 200);
const UP = '81 01 06 01 0C 0A 03 01 FF';
const STOP = '81 01 06 01 0C 0A 03 03 FF';

let app;
let x;
const watchdog = start_watchdog('ptz_latency', async () => {
  await app?.stop();
  x?.stop();
});

const camera = await start_visca_stand_in();
x = process.env.XVFB === '1' ? await start_xvfb() : null;
app = await start_app({ home: home_with_visca_channel(camera.port), display: x?.display });
try {
  const { page } = app;
  await page.waitForFunction(() => document.querySelector('.pad-button[data-direction="up"]')?.disabled === false, null, { timeout: 30000 });
  const box = await page.locator('.pad-button[data-direction="up"]').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const cdp = await page.context().newCDPSession(page);
  const mouse = (type) => cdp.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0, clickCount: 1 });
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await page.evaluate(() => {
    const marks = (window.press_marks = []);
    const mark = (what) => marks.push([what, performance.now()]);
    window.addEventListener('pointerdown', () => mark('down'), true);
    const is_drive = (text) => typeof text === 'string' && text.includes('"act"') && text.includes('drivePanTilt');
    const send = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) {
      if (is_drive(data)) mark('sent');
      return send.call(this, data);
    };
    const transport = window.qt?.webChannelTransport;
    if (transport) {
      const post = transport.send.bind(transport);
      try {
        transport.send = (message) => {
          if (is_drive(String(message).replace(/\\"/g, '"'))) mark('sent');
          return post(message);
        };
      } catch {
        // A transport that cannot be wrapped leaves the split out.
      }
    }
  });

  const latencies = [];
  for (let press = 0; press < PRESSES; press += 1) {
    const from = camera.received.length;
    const arrived = camera.next(UP, from);
    const sent_at = process.hrtime.bigint();
    await mouse('mousePressed');
    const { at } = await arrived;
    latencies.push(Number(at - sent_at) / 1e6);
    await mouse('mouseReleased');
    // Both stops (the second 150 ms after the first) before the next press.
    const first = await camera.next(STOP, from);
    await camera.next(STOP, camera.received.indexOf(first) + 1);
  }
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.ceil(q * latencies.length) - 1)];
  console.log(`pad pointer-down to VISCA packet over ${latencies.length} presses: ` +
    `median ${at(0.5).toFixed(2)} ms, p99 ${at(0.99).toFixed(2)} ms, max ${latencies.at(-1).toFixed(2)} ms`);
  const in_page = await page.evaluate(() => {
    const spans = [];
    let down = null;
    for (const [what, time] of window.press_marks) {
      if (what === 'down') down = time;
      else if (down !== null) {
        spans.push(time - down);
        down = null;
      }
    }
    return spans.sort((a, b) => a - b);
  });
  if (in_page.length > 0) {
    const span = (q) => in_page[Math.min(in_page.length - 1, Math.ceil(q * in_page.length) - 1)];
    console.log(`  of which in the page, pointer-down handler to the call leaving it (${in_page.length} presses): ` +
      `median ${span(0.5).toFixed(2)} ms, p99 ${span(0.99).toFixed(2)} ms`);
  }

  const trips = await page.evaluate(async (count) => {
    const times = [];
    for (let call = 0; call < count; call += 1) {
      const started = performance.now();
      await window.__TAVRIN__.invoke('get_desk', {});
      times.push(performance.now() - started);
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    return times.sort((a, b) => a - b);
  }, PRESSES);
  const trip = (q) => trips[Math.min(trips.length - 1, Math.ceil(q * trips.length) - 1)];
  console.log(`get_desk round trip from the page over ${trips.length} calls: ` +
    `median ${trip(0.5).toFixed(2)} ms, p99 ${trip(0.99).toFixed(2)} ms, max ${trips.at(-1).toFixed(2)} ms`);
} finally {
  clearTimeout(watchdog);
  await app.stop();
  remove_home(app.home);
  await camera.close();
  x?.stop();
}
