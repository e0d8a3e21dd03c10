// A VISCA camera on channel 01 of the real application: a stand-in camera
// speaking raw VISCA over UDP on loopback. The channel goes online and its
// "channel-state" events carry the camera's exposure values; when the camera
// goes away the channel fails, and when it comes back the channel is online
// again.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, start_app, wait_for } from './harness.mjs';
import { home_with_visca_channel, start_visca_stand_in } from './visca_stand_in.mjs';

// Exposure manual, shutter code 0x15, gain 8 (ISO 800), iris 0x0B. Other
// inquiries get a syntax error, as from a camera without them.
const ANSWERS = {
  '81 09 04 39 FF': [0x03],
  '81 09 04 4A FF': [0x00, 0x00, 0x01, 0x05],
  '81 09 04 4C FF': [0x00, 0x00, 0x00, 0x08],
  '81 09 04 4B FF': [0x00, 0x00, 0x00, 0x0b],
};
const start_camera = (port = 0) => start_visca_stand_in({ answers: ANSWERS, port });

let app;
let camera;
before(async () => {
  camera = await start_camera();
  app = await start_app({ home: home_with_visca_channel(camera.port) });
  await app.page.waitForSelector('.rack .strip');
  // Notes every state of channel 01 the application publishes from now on.
  await app.page.evaluate(async () => {
    const shell = window.__TAVRIN__;
    window.channel_states = [];
    const handler = shell.registerCallback((message) => {
      if (message.payload.index === 0) window.channel_states.push(message.payload.state);
    }, false);
    await shell.event.listen('channel-state', handler);
  });
});
after(async () => {
  if (camera) await camera.close().catch(() => {});
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

// The newest published state of channel 01 with this status, if any since `from`.
const latest = (status, from = 0) =>
  app.page.evaluate(
    ([wanted, start]) => window.channel_states.slice(start).filter((state) => state.status === wanted).at(-1),
    [status, from],
  );
const published = () => app.page.evaluate(() => window.channel_states.length);

test('the channel goes online and publishes the camera exposure values', async () => {
  const state = await wait_for('an online state with the camera values', async () => {
    const online = await latest('online');
    return online && online.iso === 800 ? online : undefined;
  });
  assert.equal(state.exposureAuto, false);
  assert.equal(state.shutterCode, 0x15);
  assert.equal(state.iso, 800);
  assert.equal(state.iris, 0x0b);
});

test('the channel fails when the camera goes away and is online again when it is back', async () => {
  const { port } = camera;
  await camera.close();
  camera = undefined;
  await wait_for(
    'failed "No reply"',
    () => app.page.evaluate(() => window.channel_states.some((s) => s.status === 'failed' && s.statusDetail === 'No reply')),
    120000,
  );
  const from = await published();
  camera = await start_camera(port);
  await wait_for('online again', () => latest('online', from), 120000);
});
