// The clips window over the real core: channel 1 is a Tail 2 named Wide whose
// HTTP side a loopback server plays, with a real H.264 clip on its card.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { make_home, remove_home, start_app, wait_for, write_desk_json } from './harness.mjs';
import { settle } from './page_tools.mjs';
import { PNG } from './clips_camera.mjs';

const H264 = readFileSync(new URL('./media/clip_h264.mp4', import.meta.url));
const CLIP = '100MEDIA/VID_0001.MP4';
const ENTRY = {
  path: CLIP, duration: 2000, ctime: 1_780_000_000, size: H264.length, lrv_size: H264.length,
  width: 320, height: 240, framerate: 25, codec: 'h264',
};

let camera;
let app;
const requested = [];
before(async () => {
  const answers = {
    '/camera/sdk/setting_info': ['application/json', JSON.stringify({ sdcard: { status: 1, total: 62521344, available: 1000, avail_time: 60 } })],
    '/camera/album/info': ['application/json', JSON.stringify({ video_cnt: 1, picture_cnt: 0 })],
    '/camera/album/filelist?offset=0&count=30&seek=newest&filter=video': ['application/json', JSON.stringify({ filelist: [ENTRY] })],
    [`/camera/album/thumbnail?path=${CLIP}`]: ['image/png', PNG],
    [`/camera/album/SD/0/${CLIP}`]: ['video/mp4', H264],
    [`/camera/album/SD/0/LRV/${CLIP}`]: ['video/mp4', H264],
  };
  camera = http.createServer((request, response) => {
    requested.push(request.url);
    const found = answers[request.url];
    if (!found) return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': found[0] }).end(found[1]);
  });
  await new Promise((resolve) => camera.listen(0, '127.0.0.1', resolve));
  const home = make_home();
  write_desk_json(home, {
    channels: [{ id: 1, name: 'Wide', protocolKind: 'obsbotTail2', host: `127.0.0.1:${camera.address().port}`, isEnabled: true }],
  });
  app = await start_app({ home });
});
after(async () => {
  camera?.close();
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

const invoke = (command, args) => settle(app.page, `window.__TAVRIN__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})`);

test('album_open twice leaves one clips window, which lists the card through the core; a clip downloads whole', async () => {
  assert.deepEqual(await invoke('album_open', { index: 0 }), { value: null });
  assert.deepEqual(await invoke('album_open', { index: 0 }), { value: null });
  assert.deepEqual(await invoke('album_open', { index: 1 }), { error: 'This camera has no SD card to look at.' });
  const clips = await wait_for('the clips window', () => app.pages().find((page) => page.url().endsWith('#clips=0')));
  await clips.waitForSelector('.clips-row');
  assert.equal(app.pages().filter((page) => page.url().endsWith('#clips=0')).length, 1);
  assert.equal(await clips.title(), 'Clips — Wide');
  assert.deepEqual(await clips.evaluate(() => [window.innerWidth, window.innerHeight]), [1180, 760]);
  assert.deepEqual(await clips.locator('.clips-row').evaluateAll((rows) => rows.map((row) => row.dataset.path)), [CLIP]);

  const saved = await invoke('album_download', { index: 0, path: CLIP, preview: true, dir: app.home, name: null });
  assert.deepEqual(saved, { value: path.join(app.home, 'VID_0001_720p.MP4') });
  assert.ok(readFileSync(saved.value).equals(H264));
  assert.ok(requested.includes(`/camera/album/SD/0/LRV/${CLIP}`));
});
