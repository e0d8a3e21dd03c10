// The Paint and AI tabs of the real application against a VISCA camera
// stand-in on channel 01, a Kato Vision camera (raw VISCA over UDP on
// loopback): a dragged Paint slider and the tracking switch reach the camera
// as VISCA packets, and the strip shows what comes back.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { wait_for } from './harness.mjs';
import { start_visca_channel_app, stop_visca_channel_app } from './visca_stand_in.mjs';

const CONTRAST_INQUIRY = '81 09 04 A2 FF';
// The direct contrast value 100 (0x64), in the nibbles of its low byte.
const CONTRAST_100 = '81 01 04 A2 00 00 06 04 FF';
const KATO_TRACKING_ON = '81 01 7E 04 3A 02 FF';

let camera;
let app;
before(async () => {
  // The camera reads contrast 50 (0x32) until told otherwise.
  ({ camera, app } = await start_visca_channel_app({ answers: { [CONTRAST_INQUIRY]: [0x00, 0x00, 0x03, 0x02] }, protocolKind: 'katoVision' }));
});
after(() => stop_visca_channel_app({ camera, app }));

const strip = '.strip[data-index="0"]';
const control = (id) => app.page.locator(`${strip} [data-control="${id}"]`);

test('Contrast dragged past its right end sends the direct values up to 100, which the strip then reads back', async () => {
  const { page } = app;
  await page.click(`${strip} .tab-paint`);
  const value = control('contrast').locator('.slider-value');
  await wait_for('the first read-back', async () => (await value.textContent()) === '50');

  const slider = await control('contrast').locator('.cslider').boundingBox();
  const handle = await control('contrast').locator('.cslider-handle').boundingBox();
  const from = camera.received.length;
  const y = handle.y + handle.height / 2;
  await page.mouse.move(handle.x + handle.width / 2, y);
  await page.mouse.down();
  await page.mouse.move(slider.x + slider.width * 0.75, y);
  await page.mouse.move(slider.x + slider.width + 40, y);
  await page.mouse.up();

  await camera.next(CONTRAST_100, from);
  const contrast = camera.received.slice(from).filter((packet) => packet.hex.startsWith('81 01 04 A2 '));
  for (const { hex } of contrast) assert.match(hex, /^81 01 04 A2 00 00 0[0-9A-F] 0[0-9A-F] FF$/);
  assert.equal(contrast.at(-1).hex, CONTRAST_100);
  await wait_for('the read-back contrast 100', async () => (await value.textContent()) === '100');
});

test('"Track Off" sends the Kato tracking switch on, and the button then reads "Tracking"', async () => {
  const { page } = app;
  await page.click(`${strip} .tab-ai`);
  const button = control('tracking').locator('button').first();
  assert.equal(await button.textContent(), 'Track Off');
  assert.equal(await control('ai-none').isHidden(), true);
  const from = camera.received.length;
  await button.click();
  await camera.next(KATO_TRACKING_ON, from);
  await wait_for('the tracking button lit', async () => (await button.textContent()) === 'Tracking');
  assert.match(await button.getAttribute('class'), /\bactive\b/);
});
