// Measures, in the running application, how long a gamepad stick change takes
// to reach the camera: from the poll that reads the changed stick (a scripted
// pad in the page notes the time it is read) to the arrival of the VISCA
// drive at a loopback stand-in, over CHANGES changes; and the gamepad poll's
// interval in a window that does not have the focus.
//
//   node bench/gamepad_latency.mjs    (TAVRIN_EXE picks the program; build/debug/tavrin by default)
import { remove_home, start_app } from '../tests/e2e/harness.mjs';
import { install_scripted_gamepad, move_pad } from '../tests/e2e/scripted_gamepad.mjs';
import { home_with_visca_channel, start_visca_stand_in } from '../tests/e2e/visca_stand_in.mjs';

const CHANGES = Number(process.env.CHANGES ?? 200);
const is_drive = (ending) => (text) => text.startsWith('81 01 06 01 ') && text.endsWith(ending);

// The stand-in's arrival times (process.hrtime) on the page's clock (the system's epoch milliseconds).
const hr_origin = process.hrtime.bigint();
const epoch_origin = performance.timeOrigin + performance.now();
const epoch_of = (at) => epoch_origin + Number(at - hr_origin) / 1e6;

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${quantile(sorted, 0.5).toFixed(2)} ms, p99 ${quantile(sorted, 0.99).toFixed(2)} ms, max ${sorted.at(-1).toFixed(2)} ms`;
};

const camera = await start_visca_stand_in();
const app = await start_app({ home: home_with_visca_channel(camera.port) });
try {
  const { page } = app;
  await install_scripted_gamepad(page);
  await page.waitForFunction(() => document.querySelector('.pad-button[data-direction="up"]')?.disabled === false, null, { timeout: 30000 });

  const latencies = [];
  for (let change = 0; change < CHANGES; change += 1) {
    // Up, then the stop; each measured from its own read.
    for (const [axes, ending] of [[[0, -1, 0, 0], '03 01 FF'], [[0, 0, 0, 0], '03 03 FF']]) {
      const from = camera.received.length;
      const arrived = camera.next(is_drive(ending), from);
      await move_pad(page, axes);
      const { at } = await arrived;
      const read_at = await page.evaluate(() => window.scripted_pad.read_at);
      latencies.push(epoch_of(at) - read_at);
    }
    // The next change waits out the 60 ms between drive sends.
    await new Promise((resolve) => setTimeout(resolve, 70));
  }
  console.log(`gamepad poll to VISCA packet over ${latencies.length} changes: ${summary(latencies)}`);

  const focused = await page.evaluate(() => document.hasFocus());
  const reads = await page.evaluate(async () => {
    window.scripted_pad.reads.length = 0;
    await new Promise((resolve) => setTimeout(resolve, 3000));
    return [...window.scripted_pad.reads];
  });
  const gaps = reads.slice(1).map((at, n) => at - reads[n]);
  console.log(`poll interval over ${gaps.length} polls, window ${focused ? 'focused' : 'not focused'}: ${summary(gaps)}`);
} finally {
  await app.stop();
  remove_home(app.home);
  await camera.close();
}
