// The strips' Setup tab in the application's web view over the stand-in
// core, which answers the camera-feature and recording commands from a
// script: only Tail 2 channels have the tab, its controls send what they
// should, and an NDI recording of the channel locks its output.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app } from './harness.mjs';
import { emit_native, inject_page_modules, recorded_calls, script_stand_in_core } from './page_tools.mjs';

const AUDIO = { volume: 40, mute: false, agc: false, noiseReduction: false, noiseLevel: 'weak', source: 'micIn' };
const STREAM = {
  output: 'ndi', height: 1080, fps: 25, resolution: '1920x1080@25', recordHeight: 1080, recordFps: 25,
  recordResolution: '1920x1080', recordBitrate: 40, recordMaxBitrate: 50, recordEncoder: 'h264',
};
const IDLE = { recording: false, elapsedSecs: 0, activeSlot: 'A', freeA: null, freeB: null, channels: [], error: '' };

let app;
before(async () => {
  app = await start_app({ executable: STAND_IN_APP });
  const { page } = app;
  await page.waitForSelector('.rack .strip');
  await inject_page_modules(page, {
    initial_desk: ['store/initial', 'initial_desk'],
    initial_channel_state: ['store/initial', 'initial_channel_state'],
  });
  await script_stand_in_core(page, await page.evaluate(desk_replies, { AUDIO, STREAM, IDLE }));
  // The panel loads everything at start: load it again over the script.
  await page.reload();
  await page.waitForFunction(() => document.querySelector('.strip[data-index="1"] .channel-host')?.textContent === '10.0.0.2');
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

// Runs in the page: a desk of online cameras, channel 02 a Tail 2 with audio
// and stream state and armed for NDI recording, the others VISCA.
function desk_replies({ AUDIO, STREAM, IDLE }) {
  const desk = window.initial_desk();
  for (const channel of desk.channels) Object.assign(channel, { protocolKind: 'genericVisca', host: `10.0.0.${channel.id}`, isEnabled: true });
  desk.channels[1].protocolKind = 'obsbotTail2';
  const per_channel = (value) => desk.channels.map((_, index) => (index === 1 ? value : null));
  return {
    get_desk: desk,
    snapshot_all: desk.channels.map(() => ({ ...window.initial_channel_state(), status: 'online' })),
    audio_all: per_channel(AUDIO),
    stream_all: per_channel(STREAM),
    audio_set: AUDIO,
    stream_set: STREAM,
    album_open: null,
    act: null,
    set_selected: null,
    rec_get_config: { format: 'ndiPassthrough', frameRate: 25, splitMinutes: 0, folderA: '', folderB: '', armed: per_channel(true).map(Boolean) },
    rec_status: IDLE,
  };
}

const strip = (index) => app.page.locator(`.rack .strip[data-index="${index}"]`);
const SENT = ['audio_set', 'stream_set', 'album_open', 'act'];

test('only the Tail 2 strip offers Setup; Volume sends audio_set and no setInteracting; "Clips…" opens its clips', async () => {
  const { page } = app;
  assert.equal(await strip(0).locator('.tab-audio').isVisible(), false);
  await strip(1).locator('.tab-audio').dispatchEvent('click');
  await recorded_calls(page);
  const slider = strip(1).locator('.pane-audio .cslider');
  const box = await slider.boundingBox();
  await page.mouse.move(box.x + box.width * 0.5, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.8, box.y + box.height / 2, { steps: 4 });
  await page.mouse.up();
  await strip(1).locator('.pane-audio button', { hasText: 'Clips…' }).click();
  const sent = await recorded_calls(page, SENT);
  const volumes = sent.filter(([command, args]) => command === 'audio_set' && args.change.type === 'volume');
  assert.ok(volumes.length > 0, 'volume changes sent');
  assert.deepEqual(sent.filter(([command]) => command !== 'audio_set'), [['album_open', { index: 1 }]]);
  assert.ok(sent.every(([command]) => command !== 'act'), 'no setInteracting');
});

test('an NDI recording of the channel disables its output until it stops; audio stays usable', async () => {
  const { page } = app;
  const ndi = strip(1).locator('.pane-audio button', { hasText: /^NDI$/ });
  const line = strip(1).locator('.pane-audio button', { hasText: 'LINE' });
  await emit_native(page, 'rec-status', { ...IDLE, recording: true });
  await page.waitForFunction(() =>
    [...document.querySelectorAll('.strip[data-index="1"] .audio-note')].some(
      (note) => !note.hidden && note.textContent === 'This camera is being recorded: its output cannot be changed until you stop.',
    ),
  );
  assert.deepEqual([await ndi.isDisabled(), await line.isDisabled()], [true, false]);
  await emit_native(page, 'rec-status', IDLE);
  await ndi.waitFor({ state: 'attached' });
  await page.waitForFunction(() => ![...document.querySelectorAll('.strip[data-index="1"] .pane-audio button')].find((b) => b.textContent === 'NDI').disabled);
});
