// The clips window in the application's web view over the stand-in core,
// which answers the album commands from a script, while a loopback server
// plays the camera's HTTP side for thumbnails.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app, wait_for } from './harness.mjs';
import { in_turn, load_fragment, rejection, script_stand_in_core } from './page_tools.mjs';

// A 1 × 1 PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const GIB = 1024 ** 3;
const MIB = 1024 ** 2;

const clip = (n) => ({
  path: `100MEDIA/VID_${String(n).padStart(4, '0')}.MP4`,
  durationMs: 61_000, started: 1_780_000_000 - n * 60, size: 100 * MIB, previewSize: 10 * MIB,
  width: 1920, height: 1080, framerate: 25, codec: 'h264',
});
const clips = (from, to) => Array.from({ length: to - from + 1 }, (_, k) => clip(from + k));
const card = (change = {}) => ({
  present: true, clipCount: 45, pictureCount: 0, totalBytes: 64 * GIB, freeBytes: 12 * GIB, secondsLeft: 0, ...change,
});
const not_recording = Array(8).fill({ isRecording: false });
const recording_first = [{ isRecording: true }, ...not_recording.slice(1)];

let app;
let camera;
// The camera's HTTP side: thumbnails of every clip but VID_0002, which fails.
const requested = [];
before(async () => {
  camera = http.createServer((request, response) => {
    requested.push(request.url);
    if (request.url.startsWith('/camera/album/thumbnail?path=') && !request.url.includes('VID_0002')) {
      response.writeHead(200, { 'content-type': 'image/png' }).end(PNG);
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => camera.listen(0, '127.0.0.1', resolve));
  app = await start_app({ executable: STAND_IN_APP });
  await app.page.waitForSelector('.rack .strip');
});
after(async () => {
  camera?.close();
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

const host = () => `127.0.0.1:${camera.address().port}`;
const text_of = (selector) => app.page.locator(selector).first().textContent();
const wait_text = (selector, text) =>
  app.page.waitForFunction(([selector, text]) => document.querySelector(selector)?.textContent === text, [selector, text]);

async function open_clips(replies) {
  await script_stand_in_core(app.page, {
    album_target: { host: host(), name: 'Stage Left' },
    album_info: card(),
    snapshot_all: not_recording,
    ...replies,
  });
  await load_fragment(app.page, '#clips=0', '.clips-app');
}

test('a card of 45 clips pages in 30 and the rest once each; Shift ranges pick and unpick', async () => {
  const { page } = app;
  await page.evaluate(() => localStorage.removeItem('tavrin.clips.view'));
  await open_clips({ album_list: in_turn(clips(1, 30), clips(30, 45)) });
  await wait_text('.clips-card', '45 clips · 12 GB free of 64 GB');
  assert.equal(await page.title(), 'Clips — Stage Left');
  assert.equal(await page.locator('.clips-row').count(), 30);
  await page.getByRole('button', { name: 'Load more' }).click();
  await page.waitForFunction(() => document.querySelectorAll('.clips-row').length === 45);
  assert.equal(await page.locator('.clips-more').isVisible(), false);
  const paths = await page.locator('.clips-row').evaluateAll((rows) => rows.map((row) => row.dataset.path));
  assert.equal(new Set(paths).size, 45);

  const check = (n) => page.locator('.clips-check').nth(n - 1);
  const picked = () =>
    page.locator('.clips-row').evaluateAll((rows) => rows.flatMap((row, k) => (row.classList.contains('selected') ? [k + 1] : [])));
  await check(2).click();
  await check(5).click({ modifiers: ['Shift'] });
  assert.deepEqual(await picked(), [2, 3, 4, 5]);
  assert.equal(await text_of('.clips-picked'), '4 picked · 40 MB');
  await check(3).click({ modifiers: ['Shift'] });
  assert.deepEqual(await picked(), [2]);
  await page.getByRole('button', { name: 'Select all' }).click();
  assert.equal((await picked()).length, 45);
  await page.getByRole('button', { name: 'None' }).click();
  assert.deepEqual(await picked(), []);
  await check(1).click();
  await script_stand_in_core(page, { album_list: clips(1, 30) });
  await page.getByRole('button', { name: 'Refresh' }).click();
  await page.waitForFunction(() => document.querySelectorAll('.clips-row').length === 30);
  assert.deepEqual(await picked(), []);
});

test('the Thumbnails view survives reopening; thumbnails come from the camera, and a failing one keeps its room', async () => {
  const { page } = app;
  await open_clips({ album_info: card({ clipCount: 3 }), album_list: clips(1, 3) });
  await page.getByRole('button', { name: 'Thumbnails' }).click();
  await load_fragment(page, '#clips=0', '.clips-grid .clips-tile');
  assert.equal(await page.locator('.clips-body.wide').count(), 1);
  await page.waitForFunction(() => document.querySelector('.clips-tile:nth-child(2) img')?.classList.contains('invisible'));
  const looks = await page.locator('.clips-tile-img').evaluateAll((images) =>
    images.map((image) => ({ loaded: image.naturalWidth > 0, height: image.getBoundingClientRect().height })),
  );
  assert.deepEqual(looks.map((look) => look.loaded), [true, false, true]);
  assert.ok(looks[1].height > 0 && looks[1].height === looks[0].height);
  assert.ok(requested.includes('/camera/album/thumbnail?path=100MEDIA/VID_0003.MP4'));
  await page.evaluate(() => localStorage.removeItem('tavrin.clips.view'));
});

test('the card line follows the camera recording; no card and no camera say so', async () => {
  const { page } = app;
  await open_clips({ album_info: card({ clipCount: 1 }), album_list: clips(1, 1) });
  await wait_text('.clips-card', '1 clip · 12 GB free of 64 GB');
  await script_stand_in_core(page, { snapshot_all: recording_first });
  await wait_text('.clips-card', '1 clip · 12 GB free of 64 GB · camera is recording');
  assert.equal(await page.getByRole('button', { name: 'Format card…' }).isDisabled(), true);

  await open_clips({ album_info: card({ present: false, clipCount: 0 }), album_list: [] });
  await wait_text('.clips-card', 'No SD card');
  assert.equal(await text_of('.clips-list .clips-empty'), 'There is no SD card in this camera.');

  await open_clips({ album_target: rejection('This camera has no SD card to look at.') });
  await wait_text('.clips-app > .clips-empty', 'This camera has no SD card to look at.');
  assert.equal(await page.title(), 'Clips');
  assert.equal(await page.locator('.clips-app > *').count(), 1);
});

// The page's secure scheme must not block nor upgrade plain HTTP reads from a
// camera at a private address. Loopback is trusted anyway, so the test
// answers the reads itself: nothing leaves the machine.
test('thumbnails from a private address load over plain HTTP', async () => {
  const { page } = app;
  const seen = [];
  await page.route(
    (url) => url.hostname === '10.0.0.5',
    (route) => {
      seen.push(route.request().url());
      return route.fulfill({ status: 200, contentType: 'image/png', body: PNG });
    },
  );
  try {
    await script_stand_in_core(page, {
      album_target: { host: '10.0.0.5', name: '' },
      album_info: card({ clipCount: 1 }),
      album_list: clips(1, 1),
      snapshot_all: not_recording,
    });
    await load_fragment(page, '#clips=0', '.clips-row');
    assert.equal(await page.title(), 'Clips — Camera 1');
    await wait_for('the thumbnail', () => page.locator('.clips-thumb').evaluate((image) => image.complete && image.naturalWidth > 0));
    assert.deepEqual(seen, ['http://10.0.0.5/camera/album/thumbnail?path=100MEDIA/VID_0001.MP4']);
  } finally {
    await page.unrouteAll();
  }
});
