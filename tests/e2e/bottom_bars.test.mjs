// The record bar and the PTZ bar in a real window, under an X server of its
// own, over the stand-in core with the widest texts the bars show (eight
// cameras armed and rolling for over an hour, a stored camera state, long
// readouts): at the window's default width, at its minimum and in the 1080
// layout on a 1920 × 1080 screen, neither bar scrolls sideways, their parts
// keep their order, every element is whole inside its bar and every readout
// lies whole inside the window.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app, start_xvfb, wait_for } from './harness.mjs';
import { desk_replies, emit_native, script_stand_in_core, size_page } from './page_tools.mjs';

let x;
let app;
let window_id;
before(async () => {
  x = await start_xvfb();
  app = await start_app({ executable: STAND_IN_APP, display: x.display });
  await app.page.waitForSelector('.rack .strip');
  window_id = x.tool('xdotool', ['search', '--name', '^Tavrin$']).split('\n')[0];
  const replies = await app.page.evaluate(desk_replies);
  replies.get_desk.channels.forEach((channel) => Object.assign(channel, { recordArmed: true, name: `Camera ${channel.id} Long Name` }));
  replies.get_desk.cameraState = {
    takenAt: '2024-11-28T21:47:00Z',
    cameras: replies.get_desk.channels.map(({ id, name }) => ({ id, name, settings: {} })),
  };
  replies.snapshot_all = await app.page.evaluate(() =>
    Array.from({ length: 8 }, () =>
      window.make_state({
        status: 'online', isRecording: true, recordSeconds: 35999, panDegrees: -170.5, tiltDegrees: -30.5, zoomRatio: 30,
        gainLabel: '+36 dB', shutterLabel: '1/10000', colorTemperature: 10000,
      }),
    ),
  );
  await script_stand_in_core(app.page, replies);
  // The panel subscribes after it has drawn: the event is sent until it is heard.
  await wait_for('the scripted desk', async () => {
    await emit_native(app.page, 'desk-reloaded', null);
    return (await app.page.locator('.master-record-title').textContent()) === 'RECORDING';
  });
});
after(async () => {
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  x?.stop();
});

// Each bar as drawn: its box, its scroll and client widths, its parts in order
// (not the spacer, the dividers and parts not shown), its readouts, with their
// boxes and text widths, and the elements that are not whole: content reaching
// past their padding box (but for a text cut with an ellipsis on purpose, the
// selected camera's name), or out of the bar's box sideways.
const bars = () =>
  app.page.evaluate(() => {
    const box = (element) => {
      const { left, right, top, bottom } = element.getBoundingClientRect();
      return { left, right, top, bottom };
    };
    const not_whole = (bar) => {
      const { left, right } = bar.getBoundingClientRect();
      return [...bar.querySelectorAll('*')]
        .filter((element) => element.getClientRects().length > 0)
        .filter((element) => {
          const outside = element.getBoundingClientRect().left < left || element.getBoundingClientRect().right > right;
          const style = getComputedStyle(element);
          const cut = element.scrollWidth - parseFloat(style.paddingRight) > element.clientWidth && style.textOverflow !== 'ellipsis';
          return outside || cut;
        })
        .map((element) => `${element.className} "${element.textContent}"`);
    };
    return [...document.querySelectorAll('.bottom-bar')].map((bar) => ({
      name: bar.classList.contains('ptz-bar') ? 'PTZ bar' : 'record bar',
      ...box(bar),
      scrollWidth: bar.scrollWidth,
      clientWidth: bar.clientWidth,
      parts: [...bar.children]
        .filter((part) => !part.matches('.spacer, .divider') && part.getClientRects().length > 0)
        .map((part) => ({ name: part.className, ...box(part) })),
      readouts: [...bar.querySelectorAll('.readout-cell')].filter((cell) => cell.getClientRects().length > 0).map((cell) => {
        const value = cell.querySelector('.readout');
        return {
          name: cell.querySelector('.section-caption').textContent,
          ...box(cell),
          textWidth: value.scrollWidth,
          boxWidth: value.clientWidth,
        };
      }),
      not_whole: not_whole(bar),
    }));
  });

// Turns the 1080 layout on or off with its toolbar button.
async function set_fit_screen(on) {
  const { page } = app;
  if ((await page.evaluate(() => document.querySelector('.fit-screen') !== null)) !== on) await page.locator('.fit-group button').click();
  await page.waitForFunction((on) => (document.querySelector('.fit-screen') !== null) === on, on);
}

// The window's default width, where each bar keeps one row; its minimum,
// where a bar may wrap onto a second row; and the 1080 layout on the screen it
// is for, where the two bars share one row.
for (const { width, height, fit, most_rows } of [
  { width: 1440, height: 1000, fit: false, most_rows: 1 },
  { width: 1100, height: 1000, fit: false, most_rows: 2 },
  { width: 1920, height: 1080, fit: true, most_rows: 1 },
]) {
  test(`at ${width} × ${height}${fit ? ' in the 1080 layout' : ''} neither bar scrolls sideways, the parts keep their order, every element is whole in its bar and every readout in the window`, async () => {
    await size_page(x, window_id, app.page, width, height);
    await set_fit_screen(fit);
    const drawn = await bars();
    assert.deepEqual(
      drawn.map(({ name }) => name),
      ['record bar', 'PTZ bar'],
    );
    assert.deepEqual(
      drawn.map(({ readouts }) => readouts.map(({ name }) => name)),
      [fit ? [] : ['Armed', 'Rolling', 'Take'], ['Pan', 'Tilt', 'Zoom', 'ISO', 'Shutter', 'Temp']],
    );
    if (fit) {
      const [record, ptz] = drawn;
      const side_by_side = record.top === ptz.top && record.right <= ptz.left && ptz.right <= width;
      assert.ok(side_by_side, `the bars are not side by side in the window: ${JSON.stringify([record, ptz].map(({ left, right, top }) => ({ left, right, top })))}`);
    }
    for (const bar of drawn) {
      assert.ok(bar.scrollWidth <= bar.clientWidth, `${bar.name} scrolls: ${bar.scrollWidth} > ${bar.clientWidth}`);
      assert.deepEqual(bar.not_whole, [], `${bar.name}: elements not whole`);
      // Each part after the one before it: to its right in the same row, or first in a row below.
      const pairs = bar.parts.slice(1).map((part, i) => [bar.parts[i], part]);
      for (const [before, part] of pairs) {
        assert.ok(part.left >= before.right || part.top >= before.bottom, `${bar.name}: ${part.name} out of order after ${before.name}`);
      }
      const rows = 1 + pairs.filter(([before, part]) => part.left < before.left).length;
      assert.ok(rows <= most_rows, `${bar.name} in ${rows} rows`);
      for (const readout of bar.readouts) {
        const inside = readout.left >= 0 && readout.right <= width && readout.top >= 0 && readout.bottom <= height;
        assert.ok(inside, `${bar.name}: ${readout.name} outside the window: ${JSON.stringify(readout)}`);
        assert.ok(readout.textWidth <= readout.boxWidth, `${bar.name}: ${readout.name} cut: ${readout.textWidth} > ${readout.boxWidth}`);
      }
    }
  });
}
