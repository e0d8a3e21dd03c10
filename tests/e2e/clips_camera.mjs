// What the clips window tests share: clip and card records, a loopback server
// that plays the camera's HTTP side, and the application over the stand-in
// core with the album commands scripted.
import http from 'node:http';
import { remove_home, STAND_IN_APP, start_app } from './harness.mjs';
import { load_fragment, script_stand_in_core } from './page_tools.mjs';

const MIB = 1024 ** 2;
const GIB = 1024 ** 3;

// A 1 × 1 PNG.
export const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

export const clip = (n, change = {}) => ({
  path: `100MEDIA/VID_${String(n).padStart(4, '0')}.MP4`,
  durationMs: 61_000, started: 1_780_000_000 - n * 60, size: 100 * MIB, previewSize: 10 * MIB,
  width: 1920, height: 1080, framerate: 25, codec: 'h264', ...change,
});
export const clips = (from, to, change) => Array.from({ length: to - from + 1 }, (_, k) => clip(from + k, change));
export const card = (change = {}) => ({
  present: true, clipCount: 45, pictureCount: 0, totalBytes: 64 * GIB, freeBytes: 12 * GIB, secondsLeft: 0, ...change,
});
export const not_recording = Array(8).fill({ isRecording: false });

/**
 * The application over the stand-in core and a camera whose HTTP side gives
 * `answer(url)`: {type, body} or nothing for a 404; byte ranges are honoured.
 * Every path asked for is kept in `requested`.
 */
export async function start_clips_app(answer) {
  const requested = [];
  const camera = http.createServer((request, response) => {
    requested.push(request.url);
    const found = answer(request.url);
    if (!found) return response.writeHead(404).end();
    const { type, body } = found;
    const range = /^bytes=(\d+)-(\d*)$/.exec(request.headers.range ?? '');
    if (!range) return response.writeHead(200, { 'content-type': type, 'accept-ranges': 'bytes' }).end(body);
    const from = Number(range[1]);
    const to = range[2] ? Math.min(Number(range[2]), body.length - 1) : body.length - 1;
    response.writeHead(206, { 'content-type': type, 'content-range': `bytes ${from}-${to}/${body.length}` }).end(body.subarray(from, to + 1));
  });
  await new Promise((resolve) => camera.listen(0, '127.0.0.1', resolve));
  const app = await start_app({ executable: STAND_IN_APP });
  await app.page.waitForSelector('.rack .strip');
  return {
    app,
    page: app.page,
    requested,
    host: `127.0.0.1:${camera.address().port}`,
    /** Scripts the album of camera "Stage Left" (over `replies`) and opens the clips window of channel 1. */
    async open_clips(replies, selector = '.clips-app') {
      await script_stand_in_core(app.page, {
        album_target: { host: this.host, name: 'Stage Left' },
        album_info: card(),
        snapshot_all: not_recording,
        ...replies,
      });
      await load_fragment(app.page, '#clips=0', selector);
    },
    async stop() {
      camera.close();
      await app.stop();
      remove_home(app.home);
    },
  };
}
