// A VISCA camera on channel 01 of the real application: a stand-in camera
// speaking raw VISCA over UDP on loopback. The channel goes online and its
// "channel-state" events carry the camera's exposure values; when the camera
// goes away the channel fails, and when it comes back the channel is online
// again.
import assert from 'node:assert/strict';
import dgram from 'node:dgram';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { make_home, remove_home, start_app, wait_for } from './harness.mjs';

// Completion payloads by inquiry (81 09 04 <code> FF): exposure manual,
// shutter code 0x15, gain 8 (ISO 800), iris 0x0B. Other inquiries get a
// syntax error, as from a camera without them.
const ANSWERS = new Map([
  [0x39, [0x03]],
  [0x4a, [0x00, 0x00, 0x01, 0x05]],
  [0x4c, [0x00, 0x00, 0x00, 0x08]],
  [0x4b, [0x00, 0x00, 0x00, 0x0b]],
]);

function answer(packet) {
  if (packet.length === 5 && packet[0] === 0x81 && packet[1] === 0x09 && packet[2] === 0x04) {
    const payload = ANSWERS.get(packet[3]);
    return payload ? [0x90, 0x50, ...payload, 0xff] : [0x90, 0x60, 0x02, 0xff];
  }
  return [0x90, 0x41, 0xff, 0x90, 0x51, 0xff];
}

// Listens on 127.0.0.1 at `port` (a free one when 0); resolves the socket.
function start_camera(port = 0) {
  const socket = dgram.createSocket('udp4');
  socket.on('message', (packet, peer) => socket.send(Buffer.from(answer(packet)), peer.port, peer.address));
  return new Promise((resolve, reject) => {
    socket.once('error', reject);
    socket.bind(port, '127.0.0.1', () => resolve(socket));
  });
}

const stop_camera = (socket) => new Promise((resolve) => socket.close(resolve));

let app;
let camera;
before(async () => {
  camera = await start_camera();
  const home = make_home();
  const folder = path.join(home, 'config', 'com.kelmworks.tavrin2');
  mkdirSync(folder, { recursive: true });
  const channel = {
    id: 1, name: 'VISCA', host: '127.0.0.1', port: camera.address().port, isEnabled: true,
    protocolKind: 'genericVisca', viscaTransport: 'rawUDP',
  };
  writeFileSync(path.join(folder, 'desk.json'), JSON.stringify({ channels: [channel] }));
  app = await start_app({ home });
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
  if (camera) await stop_camera(camera).catch(() => {});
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
  const port = camera.address().port;
  await stop_camera(camera);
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
