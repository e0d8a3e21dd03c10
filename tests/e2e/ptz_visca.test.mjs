// The PTZ pad of the real application driving a VISCA camera stand-in on
// loopback: the press and the release reach the camera as VISCA bytes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, start_app } from './harness.mjs';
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
