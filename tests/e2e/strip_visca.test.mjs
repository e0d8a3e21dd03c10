// The Main and Data tabs of the real application against a VISCA camera
// stand-in on channel 01 (raw VISCA over UDP on loopback): the operator's
// clicks reach the camera as VISCA packets, and the strip shows what the
// camera reads back. The stand-in refuses every inquiry it has no answer for
// with a syntax error, as a camera does an inquiry it lacks.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { wait_for } from './harness.mjs';
import { start_visca_channel_app, stop_visca_channel_app } from './visca_stand_in.mjs';

const SHUTTER_INQUIRY = '81 09 04 4A FF';
const MANUAL = '81 01 04 39 03 FF';

let camera;
let app;
before(async () => {
  // The camera reads 1/60 (code 30 = 0x1E) until told otherwise.
  ({ camera, app } = await start_visca_channel_app({ answers: { [SHUTTER_INQUIRY]: [0x00, 0x00, 0x01, 0x0e] } }));
});
after(() => stop_visca_channel_app({ camera, app }));

const strip = '.strip[data-index="0"]';
const shutter = (selector) => app.page.locator(`${strip} [data-control="shutter"] ${selector}`);

test('Manual, then Shutter ▲: the camera gets the exposure-mode and shutter packets, and the strip shows its read-back', async () => {
  const { page } = app;
  await wait_for('the first read-back', async () => (await shutter('.stepper-value').textContent()) === '1/60');
  const up = shutter('.icon-button >> nth=0');
  assert.equal(await up.isDisabled(), true);

  const from = camera.received.length;
  await page.click(`${strip} [data-control="exposure-mode"] button >> nth=1`);
  // The stand-in reads back "manual" from now on, as a camera would.
  await camera.next(MANUAL, from);
  await wait_for('Shutter ▲ usable', async () => !(await up.isDisabled()));

  const before_click = camera.received.length;
  await up.click();
  // The direct setting, which the stand-in then reads back.
  const { hex } = await camera.next((text) => text.startsWith('81 01 04 4A '), before_click);
  const nibbles = hex.split(' ').slice(4, 8).map((byte) => Number.parseInt(byte, 16));
  const code = (nibbles[0] << 12) | (nibbles[1] << 8) | (nibbles[2] << 4) | nibbles[3];
  const label = { 29: '1/80', 31: '1/50' }[code];
  assert.ok(label, `one step from 1/60, not code ${code}`);
  await wait_for(`the read-back shutter ${label}`, async () => (await shutter('.stepper-value').textContent()) === label);
});

// The Data tab's rows: name → {value, unsupported}.
const rows = () =>
  app.page.evaluate(
    (strip) =>
      Object.fromEntries(
        [...document.querySelectorAll(`${strip} .pane-data .feedback-row`)].map((row) => [
          row.querySelector('.fb-name').textContent,
          { value: row.querySelector('.fb-value').textContent, unsupported: row.classList.contains('unsupported') },
        ]),
      ),
    strip,
  );

test('a refused inquiry is struck through, the answered one reads its text, and Replies grows with each poll', async () => {
  const { page } = app;
  await page.click(`${strip} .tab-data`);
  await wait_for('a refused reading', async () => (await rows()).Backlight?.unsupported);
  const first = await rows();
  assert.equal(first.Exposure.unsupported, false);
  assert.notEqual(first.Exposure.value, '—');
  const replies = Number(first.Replies.value);
  await wait_for('more replies', async () => Number((await rows()).Replies.value) > replies);
  assert.match((await rows()).RTT.value, /^\d+\.\d ms$/);
});
