// The recording-settings window in the application's web view: over the
// stand-in core, which answers the recording commands from a script, and over
// the real core, which answers with the stored settings and the status.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { make_home, remove_home, STAND_IN_APP, start_app, wait_for } from './harness.mjs';
import { delayed, emit_native, held, in_turn, load_fragment, recorded_calls, rejection, release, script_stand_in_core } from './page_tools.mjs';

const config = (change = {}) => ({
  format: 'ndiPassthrough',
  frameRate: 25,
  splitMinutes: 5,
  folderA: '/media/a',
  folderB: '',
  armed: Array(8).fill(false),
  ...change,
});
const idle = { recording: false, elapsedSecs: 0, activeSlot: 'A', freeA: null, freeB: null, channels: [], error: '' };
const channel = (change) => ({
  armed: true, state: 'recording', source: 'CAM (1)', width: 1920, height: 1080, fps: 25, file: 'cam1.mov', bytes: 0,
  part: 1, dropped: 0, audio: true, error: '', ...change,
});

const NONE_ARMED = 'No camera is armed. Click the red dot on a thumbnail to arm it.';

let app;
before(async () => {
  app = await start_app({ executable: STAND_IN_APP });
  await app.page.waitForSelector('.rack .strip');
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

test('a refused start shows until the next successful change; while recording the stop time shows and a camera without signal is amber', async () => {
  const { page } = app;
  await script_stand_in_core(page, {
    rec_get_config: delayed(300, config()),
    rec_status: idle,
    rec_start: in_turn(rejection('Choose folder A in Recording Settings first.'), rejection(NONE_ARMED)),
    rec_set_config: held(config({ folderA: '' })),
  });
  await load_fragment(page, '#recording', '.rec-window');
  await page.waitForFunction(() => document.querySelector('.rec-path')?.textContent === '/media/a');
  assert.equal(await page.title(), 'Recording Settings');

  const message = page.locator('.rec-message');
  await page.getByRole('button', { name: '● START NDI RECORDING' }).click();
  await page.waitForFunction(() => document.querySelector('.rec-message')?.textContent === 'Choose folder A in Recording Settings first.');
  assert.deepEqual(await recorded_calls(page, ['rec_start']), [['rec_start', {}]]);
  // The message stays while the change is held, and goes with its success.
  await page.getByRole('button', { name: 'Clear' }).first().click();
  const changes = await wait_for('the held change', async () => {
    const calls = await recorded_calls(page, ['rec_set_config']);
    return calls.length > 0 && calls;
  });
  assert.deepEqual(changes, [['rec_set_config', { config: config({ folderA: '' }) }]]);
  assert.equal(await message.textContent(), 'Choose folder A in Recording Settings first.');
  await release(page, 'rec_set_config');
  await page.waitForFunction(() => document.querySelector('.rec-message')?.hidden);
  assert.equal(await page.locator('.rec-path').first().textContent(), 'Not chosen');
  // The next start gets the next scripted answer.
  await page.getByRole('button', { name: '● START NDI RECORDING' }).click();
  await page.waitForFunction((text) => document.querySelector('.rec-message')?.textContent === text, NONE_ARMED);

  await emit_native(page, 'rec-status', {
    ...idle,
    recording: true,
    elapsedSecs: 5,
    channels: [channel({ state: 'no signal' }), channel({ armed: false })],
  });
  await page.getByRole('button', { name: '■ STOP  00:00:05' }).waitFor();
  assert.equal(await page.locator('.rec-split input').isDisabled(), true);
  assert.equal(await page.getByRole('button', { name: 'Choose…' }).first().isDisabled(), true);
  const line = page.locator('.rec-line');
  assert.equal(await line.textContent(), '01  no signal · cam1.mov · 0 MB · audio');
  assert.equal(await line.evaluate((e) => getComputedStyle(e).color), 'rgb(232, 168, 51)');
  assert.equal(await message.textContent(), NONE_ARMED);
});

test('over the real core the window shows the stored settings and a Mac format with the way back', async () => {
  const home = make_home();
  const folder = path.join(home, 'config', 'com.kelmworks.tavrin2');
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, 'recording.json'), JSON.stringify(config({ format: 'h264', splitMinutes: 1 })));
  const real = await start_app({ home });
  try {
    await load_fragment(real.page, '#recording', '.rec-window');
    await real.page.waitForFunction(() => document.querySelector('.rec-fixed')?.textContent === 'H.264 (MP4)');
    assert.equal(await real.page.locator('.rec-split input').inputValue(), '1');
    assert.equal(
      await real.page.locator('.rec-split + .rec-hint').textContent(),
      'A new file starts every 1 minute, named “part 2”, “part 3”…',
    );
    assert.equal(await real.page.getByRole('button', { name: 'Use NDI pass-through' }).isVisible(), true);
  } finally {
    await real.stop();
    remove_home(home);
  }
});
