// The clips window's player and card actions in the application's web view
// over the stand-in core, which answers the album commands from a script,
// while a loopback server plays the camera's HTTP side with short clips.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { wait_for } from './harness.mjs';
import { card, clips, start_clips_app } from './clips_camera.mjs';
import { emit_native, held, in_turn, inject_page_modules, recorded_calls, rejection, release, script_stand_in_core, settle } from './page_tools.mjs';

// ffmpeg's test picture: 12 s of 96 × 54 H.264 at 5 frames a second, and 1 s of H.265.
const H264 = readFileSync(new URL('./media/clip_h264.mp4', import.meta.url));
const H265 = readFileSync(new URL('./media/clip_h265.mp4', import.meta.url));
// Clip 2 is the H.265 one.
const CLIPS = clips(1, 8, { durationMs: 12_000 });

let clips_app;
let app;
before(async () => {
  clips_app = await start_clips_app((url) =>
    url.startsWith('/camera/album/SD/0/') ? { type: 'video/mp4', body: url.includes('VID_0002') ? H265 : H264 } : null,
  );
  app = clips_app.app;
});
after(() => clips_app?.stop());

const requested = (url) => clips_app.requested.includes(url);
const video = (read) => app.page.locator('.clips-video').evaluate(read);
const status = () => app.page.locator('.clips-status').evaluate((e) => [e.textContent, e.classList.contains('error')]);
const wait_status = (text) => app.page.waitForFunction((text) => document.querySelector('.clips-status')?.textContent === text, text);

async function open_clips(replies = {}) {
  await clips_app.open_clips({ album_info: card({ clipCount: 8 }), album_list: CLIPS, ...replies }, '.clips-row');
  await recorded_calls(app.page);
}

// The folder dialog is a window of the shell that no test can answer, so the
// clips window is built again in the page with a folder picker the test
// plays: it answers "/media/clips" and keeps the folder it was to start in.
async function open_clips_picking_folders(replies) {
  await open_clips(replies);
  await inject_page_modules(app.page, {
    build_clips_window: ['views/clips_window', 'build_clips_window'],
    shell_clips: ['views/clips_window', 'shell_clips'],
    shell_native: ['store/native', 'shell_native'],
  });
  await app.page.evaluate(async () => {
    window.folder_starts = [];
    const pick_folder = async (start) => {
      window.folder_starts.push(start);
      return '/media/clips';
    };
    const root = document.getElementById('app');
    root.replaceChildren();
    await window.build_clips_window(root, window.shell_native, 0, { storage: localStorage, shell: { ...window.shell_clips, pick_folder } });
  });
  await recorded_calls(app.page);
}

test('the player plays the preview from the camera, then the full file, and takes its keys', async () => {
  const { page } = app;
  await open_clips();
  const h264 = await video((v) => v.canPlayType('video/mp4; codecs="avc1.42E01E"'));
  assert.notEqual(h264, '', 'this web view plays H.264');
  await page.locator('.clips-row').first().click();
  await wait_for('the preview playing', () => video((v) => !v.paused && v.currentTime > 0));
  assert.ok(requested('/camera/album/SD/0/LRV/100MEDIA/VID_0001.MP4'));
  assert.match(await page.locator('.clips-time').textContent(), /^0:0\d \/ 0:12$/);
  assert.match(await page.locator('.clips-video-info').textContent(), /^VID_0001\.MP4 · .+ · 0:12 · 10 MB$/);
  await page.getByRole('button', { name: 'Full quality' }).click();
  await wait_for('the full file playing', () => video((v) => v.src.endsWith('/camera/album/SD/0/100MEDIA/VID_0001.MP4') && !v.paused));
  assert.ok(requested('/camera/album/SD/0/100MEDIA/VID_0001.MP4'));

  await page.keyboard.press('Space');
  await wait_for('the pause', () => video((v) => v.paused));
  await page.locator('.clips-video').evaluate((v) => (v.currentTime = 3));
  await page.keyboard.press('ArrowRight');
  assert.equal(await video((v) => v.currentTime), 8);
  await page.keyboard.press('ArrowRight');
  assert.equal(await video((v) => v.currentTime), 12);
  await page.keyboard.press('Shift+ArrowLeft');
  assert.equal(await video((v) => v.currentTime), 0);
  await page.keyboard.press('m');
  assert.equal(await video((v) => v.muted), true);
  assert.equal(await page.locator('.clips-bar button', { hasText: '🔇' }).count(), 1);

  await page.keyboard.press('f');
  await page.waitForSelector('.clips-app.theater');
  await wait_for('full screen', () => settle(page, 'window.__TAVRIN__.window.isFullscreen()').then((r) => r.value === true));
  await page.keyboard.press('Escape');
  await page.waitForSelector('.clips-app:not(.theater)');
  await wait_for('the window back', () => settle(page, 'window.__TAVRIN__.window.isFullscreen()').then((r) => r.value === false));
  // Leaving full screen another way drops the theater layout at the next resize.
  await page.keyboard.press('F');
  await page.waitForSelector('.clips-app.theater');
  await wait_for('full screen again', () => settle(page, 'window.__TAVRIN__.window.isFullscreen()').then((r) => r.value === true));
  await settle(page, 'window.__TAVRIN__.window.setFullscreen(false)');
  await page.waitForSelector('.clips-app:not(.theater)');
});

test('an H.265 clip reaches the player error', async () => {
  const { page } = app;
  await open_clips();
  await page.locator('.clips-row').nth(1).click();
  await wait_status('The player could not open this clip. Save a copy to watch it in another player.');
  assert.deepEqual(await status(), ['The player could not open this clip. Save a copy to watch it in another player.', true]);
});

test('two picked clips copy into the chosen folder with their own progress; a failing copy stops the rest', async () => {
  const { page } = app;
  await page.evaluate(() => localStorage.removeItem('tavrin.clips.folder'));
  await open_clips_picking_folders({ album_download: held(null) });
  await page.locator('.clips-check').nth(0).click();
  await page.locator('.clips-check').nth(2).click();
  await page.getByRole('button', { name: 'Download 2 clips (20 MB)…' }).click();
  await wait_status('Copying 1 of 2: VID_0001.MP4…');
  assert.deepEqual(await page.evaluate(() => window.folder_starts), [null]);
  await emit_native(page, 'album-progress', { path: '100MEDIA/VID_0001.MP4', done: 1, total: 4 });
  await wait_status('Copying 1 of 2: VID_0001.MP4 25%');
  await emit_native(page, 'album-progress', { path: '100MEDIA/VID_0007.MP4', done: 3, total: 4 });
  await emit_native(page, 'album-progress', { path: '100MEDIA/VID_0001.MP4', done: 2, total: 4 });
  await wait_status('Copying 1 of 2: VID_0001.MP4 50%');
  await release(page, 'album_download');
  await wait_status('Copying 2 of 2: VID_0003.MP4…');
  await release(page, 'album_download');
  await wait_status('Saved 2 clips to /media/clips');
  const names = (await recorded_calls(page, ['album_download'])).map(([, args]) => [args.path, args.dir, args.preview, args.name]);
  assert.equal(names.length, 2);
  for (const [index, [clip_path, dir, preview, name]] of names.entries()) {
    assert.equal(clip_path, CLIPS[index * 2].path);
    assert.deepEqual([dir, preview], ['/media/clips', true]);
    assert.match(name, /^\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d Stage Left 720p$/);
  }

  await script_stand_in_core(page, { album_download: in_turn(null, rejection('Camera refused: busy')) });
  await page.getByRole('button', { name: 'Download 2 clips (20 MB)…' }).click();
  await wait_status('Camera refused: busy');
  assert.deepEqual(await status(), ['Camera refused: busy', true]);
  assert.deepEqual(await page.evaluate(() => window.folder_starts), [null, '/media/clips']);
  assert.equal((await recorded_calls(page, ['album_download'])).length, 2);
});

test('deleting eight clips asks once with six names, and formatting asks twice', async () => {
  const { page } = app;
  await open_clips({ album_delete: null, album_format: null });
  await page.getByRole('button', { name: 'Select all' }).click();
  await page.getByRole('button', { name: 'Delete (8)…' }).click();
  const text = await page.locator('.dialog-text').textContent();
  assert.ok(text.includes('VID_0006.MP4\n…and 2 more\n\nThis cannot be undone.'), text);
  await page.locator('.dialog-ok', { hasText: 'Delete' }).click();
  await wait_status('Deleted 8 clips.');
  const deleted = await recorded_calls(page, ['album_delete']);
  assert.deepEqual(deleted, [['album_delete', { index: 0, paths: CLIPS.map((c) => c.path) }]]);

  await page.getByRole('button', { name: 'Format card…' }).click();
  await page.locator('.dialog-ok', { hasText: 'Continue' }).click();
  const ok = page.locator('.dialog-ok', { hasText: 'Format Card' });
  await page.locator('.dialog-confirm-input').fill('format');
  assert.equal(await ok.isDisabled(), true);
  await page.locator('.dialog-confirm-input').fill(' FORMAT ');
  await ok.click();
  await wait_status('The card was formatted.');
  assert.deepEqual(await recorded_calls(page, ['album_format']), [['album_format', { index: 0 }]]);
});
