// The NDI view in the application under an X server of its own, over the
// stand-in core, which answers the NDI and recording commands from a script
// and sends "ndi-status" and "rec-status"; and over the real core, whose
// refusal of the NDI start the stage shows. Screenshots of the stage, the
// column and the 2×2 grid go to TAVRIN_SCREENSHOTS (default: a folder under
// the system's temporary folder).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app, start_xvfb, wait_for } from './harness.mjs';
import { desk_replies, emit_native, load_fragment, pause, recorded_calls, script_stand_in_core } from './page_tools.mjs';

const SHOTS = process.env.TAVRIN_SCREENSHOTS ?? path.join(os.tmpdir(), 'tavrin-screenshots');
const NDI_COMMANDS = ['ndi_start', 'ndi_stop', 'ndi_alive', 'ndi_set_layout', 'ndi_set_peaking'];
const idle_stream = { source: '', connected: false, width: 0, height: 0, fps: 0, shown: 0, encodeUs: 0, sendUs: 0 };
const recording_config = { format: 'ndiPassthrough', frameRate: 25, splitMinutes: 5, folderA: '/media/a', folderB: '', armed: Array(8).fill(false) };
const idle_status = { recording: false, elapsedSecs: 0, activeSlot: 'A', freeA: null, freeB: null, channels: [], error: '' };

let x;
let app;
before(async () => {
  x = await start_xvfb();
  mkdirSync(SHOTS, { recursive: true });
  app = await start_app({ executable: STAND_IN_APP, display: x.display });
  const { page } = app;
  await page.waitForSelector('.rack .strip');
  const replies = await page.evaluate(desk_replies);
  replies.get_desk.viewMode = 'four';
  replies.get_desk.channels.forEach((channel, index) => (channel.host = `10.0.0.${index + 1}`));
  await script_stand_in_core(page, {
    ...replies,
    ...Object.fromEntries(NDI_COMMANDS.map((command) => [command, null])),
    rec_get_config: recording_config,
    rec_status: idle_status,
    rec_set_armed: null,
  });
  await load_fragment(page, '', '.rack .strip');
  await page.waitForFunction(() => document.querySelector('.strip[data-index="0"] .channel-host')?.textContent === '10.0.0.1');
  await page.setViewportSize({ width: 1600, height: 900 }).catch(() => {});
  await recorded_calls(page);
});
after(async () => {
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  x?.stop();
});

const view = (mode) => app.page.locator(`.view-group [data-mode="${mode}"]`).click();
const sent = () => recorded_calls(app.page, NDI_COMMANDS);
const text = (selector) => app.page.locator(selector).first().textContent();
const status = (streams = {}) =>
  emit_native(app.page, 'ndi-status', { streams: Array.from({ length: 9 }, (_, index) => ({ ...idle_stream, ...streams[index] })) });

test('"NDI" starts the view with a channel, the peaking level, layout 0 and a heartbeat; "1–4" stops it', async () => {
  const { page } = app;
  await view('ndi');
  await page.waitForSelector('.rack.ndi-mode .ndi-stage');
  assert.deepEqual((await text('.ndi-message-title')), 'LOOKING FOR NDI SOURCES…');
  // A slow page may already have sent its first heartbeat: that is checked
  // below. The stand-in hands each call over once, so a look that comes
  // between the three calls keeps what it saw.
  const started = [];
  await wait_for('the start', async () => {
    started.push(...(await sent()).filter(([command]) => command !== 'ndi_alive'));
    return started.length >= 3;
  });
  assert.deepEqual(started.map(([command]) => command).sort(), ['ndi_set_layout', 'ndi_set_peaking', 'ndi_start']);
  assert.match(started.find(([command]) => command === 'ndi_start')[1].onFrame, /^__CHANNEL__:\d+$/);
  assert.deepEqual(started.find(([command]) => command === 'ndi_set_layout')[1], { layout: 0 });
  assert.deepEqual(started.find(([command]) => command === 'ndi_set_peaking')[1], { level: 0 });

  // Another render in "ndi" (a new selection) starts nothing new.
  await page.locator('.ndi-thumb[data-camera="4"]').click();
  await page.waitForSelector('.ndi-thumb[data-camera="4"].selected');
  await pause(4500);
  const running = await sent();
  assert.ok(running.filter(([command]) => command === 'ndi_alive').length >= 2, JSON.stringify(running));
  assert.deepEqual(running.filter(([command]) => command !== 'ndi_alive'), []);

  // No NDI source for the selected camera's address.
  await status();
  await page.waitForFunction(() => document.querySelector('.ndi-message-title')?.textContent === 'NO NDI SOURCE');
  assert.equal(await text('.ndi-message-detail'), "Nothing on the network is at 10.0.0.5. Pick this camera's source in Settings.");
  await page.locator('.ndi-stage').screenshot({ path: path.join(SHOTS, 'ndi-stage.png') });
  await page.locator('.rack').screenshot({ path: path.join(SHOTS, 'ndi-column.png') });
  const stage = await page.locator('.ndi-stage').boundingBox();
  const column = await page.locator('.ndi-thumbs').boundingBox();
  assert.ok(column.x >= stage.x + stage.width, 'the column stands right of the stage');

  await view('four');
  await page.waitForFunction(() => !document.querySelector('.rack').classList.contains('ndi-mode'));
  await wait_for('the stop', async () => (await sent()).some(([command]) => command === 'ndi_stop'));
  await pause(4500);
  assert.deepEqual(await sent(), []);
});

test('the 2×2 grid of cameras 5–8: 16:9 cells, the recording marks and their note, and a dot that arms while idle', async () => {
  const { page } = app;
  await view('ndiGrid2');
  await page.waitForSelector('.ndi-thumbs.grid .ndi-thumb[data-camera="4"]');
  await status({ 4: { connected: true, source: 'CAM (5)' } });
  const boxes = await Promise.all([4, 5, 6, 7].map((index) => page.locator(`.ndi-thumb[data-camera="${index}"]`).boundingBox()));
  assert.equal(boxes[0].y, boxes[1].y);
  assert.equal(boxes[0].x, boxes[2].x);
  assert.ok(Math.abs(boxes[0].width / boxes[0].height - 16 / 9) < 0.05, JSON.stringify(boxes[0]));

  // Idle: a dot arms its camera and the selection stays.
  const selected = await page.locator('.ndi-thumb.selected').getAttribute('data-camera');
  await page.locator('.ndi-thumb[data-camera="6"] .ndi-rec-dot').click();
  const arming = await wait_for('the arming', async () => {
    const calls = await recorded_calls(page, ['rec_set_armed']);
    return calls.length > 0 && calls;
  });
  assert.deepEqual(arming, [['rec_set_armed', { index: 6, armed: true }]]);
  assert.equal(await page.locator('.ndi-thumb.selected').getAttribute('data-camera'), selected);

  const armed = Array.from({ length: 8 }, (_, index) => index === 4 || index === 5);
  await emit_native(page, 'rec-config', { ...recording_config, armed });
  await emit_native(page, 'rec-status', {
    ...idle_status,
    recording: true,
    elapsedSecs: 65,
    freeA: 123_400_000_000,
    channels: armed.map((on, index) => ({
      armed: on, state: index === 5 ? 'no signal' : on ? 'recording' : 'off', source: '', width: 0, height: 0, fps: 0, file: '', bytes: 0,
      part: 1, dropped: 0, audio: false, error: '',
    })),
  });
  await page.waitForFunction(() => document.querySelector('.ndi-rec-note-grid')?.textContent.startsWith('● REC'));
  assert.equal(await text('.ndi-rec-note-grid'), '● REC 00:01:05   2 cameras   folder A: 123 GB free');
  const dot_classes = await page.locator('.ndi-thumb[data-camera="5"] .ndi-rec-dot').getAttribute('class');
  assert.equal(dot_classes, 'ndi-rec-dot armed rolling warn locked');
  await page.locator('.ndi-thumbs').screenshot({ path: path.join(SHOTS, 'ndi-grid.png') });
  await page.locator('.ndi-thumb[data-camera="7"] .ndi-rec-dot').click();
  await pause(500);
  assert.deepEqual(await recorded_calls(page, ['rec_set_armed']), []);
  await emit_native(page, 'rec-status', idle_status);
  await view('four');
});

test('FOCUS PEAKING turns level 2 on, sends it, and the level survives a reload of the page', async () => {
  const { page } = app;
  await view('ndi');
  await page.waitForSelector('.rack.ndi-mode .ndi-stage');
  const lit = () => page.evaluate(() => [...document.querySelectorAll('.ndi-tools button.active')].map((b) => b.textContent));
  await page.locator('.ndi-tools button', { hasText: /^FOCUS PEAKING$/ }).click();
  assert.deepEqual(await lit(), ['FOCUS PEAKING', 'MED']);
  await wait_for('the level sent', async () => (await recorded_calls(page, ['ndi_set_peaking'])).some(([, args]) => args.level === 2));
  await load_fragment(page, '', '.rack .strip');
  await view('ndi');
  await page.waitForSelector('.ndi-tools button.active');
  assert.deepEqual(await lit(), ['FOCUS PEAKING', 'MED']);
  await wait_for('the level sent at the start', async () =>
    (await recorded_calls(page, ['ndi_set_peaking'])).some(([, args]) => args.level === 2),
  );
  await page.locator('.ndi-tools button', { hasText: /^FOCUS PEAKING$/ }).click();
  assert.deepEqual(await lit(), []);
  await view('four');
});

// Runs in the page: a JPEG of width × height in one colour, as base64 with
// `tag` as its first byte; level messages and short ones as base64 too.
function tagged_messages(pictures) {
  const with_tag = (tag, bytes) => btoa(String.fromCharCode(tag, ...bytes));
  return pictures.map(([tag, width, height, colour]) => {
    if (width === undefined) return with_tag(tag, []);
    if (colour === undefined) return with_tag(tag, Array(width - 1).fill(height));
    const canvas = document.createElement('canvas');
    Object.assign(canvas, { width, height });
    const context = canvas.getContext('2d');
    context.fillStyle = colour;
    context.fillRect(0, 0, width, height);
    return with_tag(tag, [...atob(canvas.toDataURL('image/jpeg').split(',')[1])].map((c) => c.charCodeAt(0)));
  });
}

const send_bytes = (channel, pictures) =>
  app.page.evaluate(
    ([channel, messages]) => window.__TAVRIN__.invoke('send_bytes', { channel, messages }),
    [channel, pictures],
  );

test('pictures on the page socket show on the stage and thumbnails; levels drive the VU; a new start takes the new channel only', async () => {
  const { page } = app;
  await script_stand_in_core(page, { ndi_log: null });
  await recorded_calls(page);
  await view('ndi');
  await page.waitForSelector('.rack.ndi-mode .ndi-stage');
  const channel = (calls) => calls.find(([command]) => command === 'ndi_start')?.[1].onFrame;
  const calls = [];
  const first = await wait_for('the start', async () => {
    calls.push(...(await recorded_calls(page)));
    return channel(calls);
  });
  await status(Object.fromEntries(Array.from({ length: 9 }, (_, index) => [index, { source: `CAM ${index + 1}`, connected: true, width: 1280, height: 720, fps: 25, shown: 25 }])));
  const selected = await page.evaluate(() => Number(document.querySelector('.ndi-thumb.selected')?.dataset.camera));
  const messages = await page.evaluate(tagged_messages, [
    [8, 1280, 720, '#c03030'],
    ...Array.from({ length: 8 }, (_, index) => [index, 320, 180, `hsl(${index * 45} 70% 50%)`]),
    [8],
    [9, 6, 200],
    [10, 4, 0],
    [10, 9, 0],
  ]);
  const levels = await page.evaluate(
    (slot) => btoa(String.fromCharCode(9, slot, 1, 240, 0, 180, 0)),
    selected,
  );
  assert.deepEqual(await send_bytes(first, [...messages, levels]), Array(messages.length + 1).fill(true));

  const lines = () => calls.filter(([command]) => command === 'ndi_log').map(([, { line }]) => line);
  await wait_for('the first draws', async () => {
    calls.push(...(await recorded_calls(page)));
    return lines().filter((line) => line.startsWith('first picture drawn')).length === 9;
  });
  // The meter shows "AUDIO" only for a second after a level message, which a
  // loaded machine can spend before the draws above are seen: send until it shows.
  await wait_for('the VU to show audio', async () => {
    await send_bytes(first, [levels]);
    return page.evaluate(() => document.querySelector('.ndi-vu-label')?.textContent === 'AUDIO');
  });
  assert.equal(await page.locator('.ndi-vu-bar').nth(1).isHidden(), true, 'mono hides the right bar');
  await page.locator('.rack').screenshot({ path: path.join(SHOTS, 'ndi-pictures.png') });
  assert.match(lines().find((line) => line.startsWith('first picture drawn for stream 8')), /^first picture drawn for stream 8: 1280x720, canvas [1-9]\d*x[1-9]\d*$/);
  assert.ok(lines().includes('first picture drawn for stream 0: 320x180, canvas ' + lines().find((line) => line.startsWith('first picture drawn for stream 0')).split('canvas ')[1]));
  assert.deepEqual(
    lines().filter((line) => /stream 10|levels/.test(line)),
    ['first frame for stream 10: 4 bytes (ArrayBuffer)', `first audio levels: camera ${selected + 1}, 1 channel(s), peak 240/0, average 180/0 (of 255, 255 = 0 dBFS)`],
  );
  await page.waitForFunction(() => document.querySelector('.ndi-vu-label')?.textContent === 'NO AUDIO' && document.querySelector('.ndi-vu.silent'));

  // A stop and a new start: the old channel takes nothing, the new one does.
  await view('four');
  await view('ndi');
  const second = await wait_for('the second start', async () => {
    const again = await recorded_calls(page);
    return channel(again);
  });
  assert.notEqual(second, first);
  await wait_for('the old channel to be closed', async () => (await send_bytes(first, [levels]))[0] === false);
  assert.deepEqual(await send_bytes(second, [levels]), [true]);
  await view('four');
});

test('a camera the layout hides is not drawn; its newest picture is, once the layout shows it', async () => {
  const { page } = app;
  // A fresh page writes its once-only lines again.
  await load_fragment(page, '', '.rack .strip');
  await recorded_calls(page);
  await view('ndiGrid1');
  await page.waitForSelector('.ndi-thumbs.grid .ndi-thumb[data-camera="0"]');
  const calls = [];
  const channel = await wait_for('the start', async () => {
    calls.push(...(await recorded_calls(page)));
    return calls.find(([command]) => command === 'ndi_start')?.[1].onFrame;
  });
  await status(Object.fromEntries(Array.from({ length: 9 }, (_, index) => [index, { source: `CAM ${index + 1}`, connected: true, width: 1280, height: 720, fps: 25, shown: 25 }])));
  const messages = await page.evaluate(tagged_messages, [
    ...[0, 1, 2, 3].map((index) => [index, 320, 180, `hsl(${index * 45} 70% 50%)`]),
    [5, 320, 180, '#3030c0'],
    [5, 640, 360, '#30c030'],
    [8, 1280, 720, '#c03030'],
  ]);
  assert.deepEqual(await send_bytes(channel, messages), Array(messages.length).fill(true));
  const drawn = async () => {
    calls.push(...(await recorded_calls(page)));
    return calls.filter(([command, args]) => command === 'ndi_log' && args.line.startsWith('first picture drawn')).map(([, { line }]) => line);
  };
  await wait_for('the grid drawn', async () => (await drawn()).length >= 4);
  await pause(1000);
  assert.deepEqual((await drawn()).map((line) => line.split(':')[0]).sort(), [0, 1, 2, 3].map((n) => `first picture drawn for stream ${n}`));

  // Camera 6 in the column and the stage come into view with their newest pictures.
  await view('ndi');
  const lines = await wait_for('the column and stage drawn', async () => {
    const all = await drawn();
    return all.length >= 6 && all;
  });
  assert.match(lines.find((line) => line.startsWith('first picture drawn for stream 5:')), /: 640x360, canvas /);
  assert.match(lines.find((line) => line.startsWith('first picture drawn for stream 8:')), /: 1280x720, canvas /);
  await view('four');
});

test('over the real core without the NDI runtime, the stage says NDI is not available and why', async () => {
  const real = await start_app();
  try {
    await real.page.waitForSelector('.rack .strip');
    await real.page.locator('.view-group [data-mode="ndi"]').click();
    await real.page.waitForFunction(() => document.querySelector('.ndi-message-title')?.textContent === 'NDI IS NOT AVAILABLE');
    assert.match(await real.page.locator('.ndi-message-detail').textContent(), /^The NDI runtime was not found /);
  } finally {
    await real.stop();
    remove_home(real.home);
  }
});
