// The record bar of the real application against a VISCA camera stand-in on
// channel 01: Quick Setup reaches the camera in order even when the camera
// answers late, a camera that stops recording by itself raises an alert, and
// Ctrl+Shift+E rolls the armed cameras.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { wait_for } from './harness.mjs';
import { pause } from './page_tools.mjs';
import { start_visca_channel_app, stop_visca_channel_app } from './visca_stand_in.mjs';

const FLICKER_50HZ = '81 01 04 23 01 FF';
const MANUAL = '81 01 04 39 03 FF';
const SHUTTER_1_50 = '81 01 04 4A 00 00 01 0F FF';
const RECORD_INQUIRY = '81 09 04 66 FF';

let camera;
let app;
before(async () => {
  ({ camera, app } = await start_visca_channel_app({ answers: { [RECORD_INQUIRY]: [0x01] } }));
});
after(() => stop_visca_channel_app({ camera, app }));

test('"25p": flicker, manual exposure, then the shutter only once the late exposure-mode reply came', async () => {
  camera.delay(MANUAL, 500);
  const from = camera.received.length;
  await app.page.locator('.quick-setup button', { hasText: '25p' }).click();
  const shutter = await camera.next(SHUTTER_1_50, from);
  const flicker = await camera.next(FLICKER_50HZ, from);
  const manual = await camera.next(MANUAL, from);
  assert.ok(flicker.at < manual.at, 'the flicker before the exposure mode');
  assert.ok(manual.replied_at < shutter.at, 'the shutter after the exposure-mode reply');
});

test('the record inquiry turning from 01 to 00 raises "VISCA — recording stopped" until its "×"', async () => {
  const { page } = app;
  await page.locator('.arm-button >> nth=0').locator('.arm-lamp.rolling').waitFor({ timeout: 30000 });
  camera.answer(RECORD_INQUIRY, [0x00]);
  const alert = page.locator('body > .record-alerts .record-alert');
  await alert.waitFor({ timeout: 30000 });
  assert.equal(await alert.locator('span').textContent(), 'VISCA — recording stopped');
  const dismiss = alert.locator('button');
  assert.deepEqual([await dismiss.textContent(), await dismiss.getAttribute('title')], ['×', 'Dismiss']);
  await dismiss.click();
  await wait_for('the alert gone', async () => (await alert.count()) === 0);
});

test('the record bar stands above the PTZ bar; in 1080 they share one row, tighter, and the readouts go', async () => {
  const { page } = app;
  const box = (selector) => page.locator(selector).first().boundingBox();
  const style = (selector, property) => page.locator(selector).first().evaluate((e, name) => getComputedStyle(e)[name], property);
  assert.ok((await box('.record-bar')).y < (await box('.ptz-bar')).y);
  assert.deepEqual([(await box('.arm-button')).width, await style('.master-record-title', 'fontSize'), await style('.master-record-title', 'fontWeight')], [34, '15px', '800']);
  await page.locator('.fit-group button').click();
  await page.waitForFunction(() => document.querySelector('.record-readouts')?.offsetParent === null);
  assert.equal((await box('.record-bar')).y, (await box('.ptz-bar')).y);
  assert.deepEqual([(await box('.arm-button')).width, await style('.master-record-title', 'fontSize')], [27, '13px']);
  assert.equal(await page.locator('.quick-setup .section-caption').textContent(), 'Quick Setup');
  await page.locator('.fit-group button').click();
});

test('Ctrl+Shift+E rolls the armed camera with one record command; Ctrl+E sends nothing', async () => {
  const { page } = app;
  await page.locator('.arm-button >> nth=0').click();
  await page.locator('.arm-button.armed >> nth=0').waitFor();
  const from = camera.received.length;
  const records = () => camera.received.slice(from).filter((packet) => packet.hex.startsWith('81 01 04 66'));
  await page.keyboard.press('Control+e');
  await page.keyboard.press('Control+Shift+E');
  await wait_for('the record command', () => records().length > 0);
  await pause(1000);
  assert.deepEqual(records().map((packet) => packet.hex), ['81 01 04 66 01 FF']);
});
