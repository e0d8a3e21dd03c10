// The PTZ pad and a (scripted) gamepad of the real application driving a
// VISCA camera stand-in on loopback: the press and the release, the stick
// pushed and let go, reach the camera as VISCA bytes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { remove_home, start_app, wait_for } from './harness.mjs';
import { install_scripted_gamepad, move_pad, PAD_ID } from './scripted_gamepad.mjs';
import { home_with_visca_channel, start_visca_stand_in } from './visca_stand_in.mjs';

const UP = '81 01 06 01 0C 0A 03 01 FF';
const STOP = '81 01 06 01 0C 0A 03 03 FF';

let camera;
let app;
before(async () => {
  camera = await start_visca_stand_in();
  app = await start_app({ home: home_with_visca_channel(camera.port) });
  await app.page.waitForSelector('.ptz-bar');
  await app.page.waitForFunction(() => document.querySelector('.pad-button[data-direction="up"]')?.disabled === false, null, { timeout: 30000 });
});
after(async () => {
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  await camera?.close();
});

test('the ↑ pad press reaches the camera as a pan/tilt drive up at 12/10, its release as two stops', async () => {
  const box = await app.page.locator('.pad-button[data-direction="up"]').boundingBox();
  const { mouse } = app.page;
  await mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const from = camera.received.length;
  await mouse.down();
  const drive = await camera.next(UP, from);
  await mouse.up();
  const first = await camera.next(STOP, from);
  const second = await camera.next(STOP, camera.received.indexOf(first) + 1);
  assert.ok(first.at > drive.at && second.at > first.at);
});

const is_drive = (ending) => (text) => text.startsWith('81 01 06 01 ') && text.endsWith(ending);

test('the gamepad stick pushed up reaches the camera as a pan/tilt drive up, back in the dead zone as the stop', async () => {
  const { page } = app;
  // The web view offers the gamepad interface itself; the test machine has no pad.
  assert.equal(await page.evaluate(() => typeof navigator.getGamepads), 'function');
  await install_scripted_gamepad(page);
  await page.waitForFunction(() => document.querySelector('.pad-button[data-direction="up"]')?.disabled === false, null, { timeout: 30000 });
  await page.waitForFunction(() => document.querySelector('.joystick-group')?.hidden === false);

  const from = camera.received.length;
  await move_pad(page, [0, -1, 0, 0]);
  const drive = await camera.next(is_drive('03 01 FF'), from);
  await move_pad(page, [0, 0.1, 0, 0]);
  const stop = await camera.next(is_drive('03 03 FF'), camera.received.indexOf(drive) + 1);
  assert.ok(stop.at > drive.at);

  const log = path.join(app.home, 'data', 'com.kelmworks.tavrin2', 'logs', 'ndi.log');
  const lines = () => readFileSync(log, 'utf8').split('\n').map((line) => line.replace(/^\[\d+\] /, ''));
  await wait_for('the joystick lines', () => lines().includes('page: joystick: using the standard layout'));
  const joystick = lines().filter((line) => line.startsWith('page: joystick: '));
  const after_reload = joystick.slice(joystick.lastIndexOf('page: joystick: watching for a controller'));
  assert.deepEqual(after_reload, [
    'page: joystick: watching for a controller',
    `page: joystick: connected: ${PAD_ID} — mapping "standard", 4 axes, 17 buttons`,
    'page: joystick: using the standard layout',
  ]);
});
