// The clips window in the application's web view over the stand-in core,
// which answers the album commands from a script, while a loopback server
// plays the camera's HTTP side for thumbnails.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { wait_for } from './harness.mjs';
import { card, clips, not_recording, PNG, start_clips_app } from './clips_camera.mjs';
import { in_turn, load_fragment, rejection, script_stand_in_core } from './page_tools.mjs';

const recording_first = [{ isRecording: true }, ...not_recording.slice(1)];

// The camera's HTTP side: thumbnails of every clip but VID_0002, which fails.
let clips_app;
let app;
before(async () => {
  clips_app = await start_clips_app((url) =>
    url.startsWith('/camera/album/thumbnail?path=') && !url.includes('VID_0002') ? { type: 'image/png', body: PNG } : null,
  );
  app = clips_app.app;
});
after(() => clips_app?.stop());

const text_of = (selector) => app.page.locator(selector).first().textContent();
const wait_text = (selector, text) =>
  app.page.waitForFunction(([selector, text]) => document.querySelector(selector)?.textContent === text, [selector, text]);
const open_clips = (replies) => clips_app.open_clips(replies);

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
  assert.ok(clips_app.requested.includes('/camera/album/thumbnail?path=100MEDIA/VID_0003.MP4'));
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
test('thumbnails and video from a private address load over plain HTTP', async () => {
  const { page } = app;
  const seen = [];
  const video = readFileSync(new URL('./media/clip_h264.mp4', import.meta.url));
  await page.route(
    (url) => url.hostname === '10.0.0.5',
    (route) => {
      const url = route.request().url();
      seen.push(url);
      return url.includes('/thumbnail?')
        ? route.fulfill({ status: 200, contentType: 'image/png', body: PNG })
        : route.fulfill({ status: 200, contentType: 'video/mp4', body: video });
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
    await page.locator('.clips-row').click();
    await wait_for('the video', () => page.locator('.clips-video').evaluate((v) => v.currentTime > 0));
    assert.deepEqual([...new Set(seen)], [
      'http://10.0.0.5/camera/album/thumbnail?path=100MEDIA/VID_0001.MP4',
      'http://10.0.0.5/camera/album/SD/0/LRV/100MEDIA/VID_0001.MP4',
    ]);
  } finally {
    await page.unrouteAll();
  }
});
