// The settings dialog's MIDI map over the real core, with a real MIDI
// controller on a JACK server of the test's own: the catalogue's groups, a
// cell's ✕ and "Clear all" reach desk.json, and the tally section's MIDI note
// appears with the controller's first note.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { make_home, remove_home, start_app, wait_for, write_desk_json } from './harness.mjs';
import { start_jack } from './jack.mjs';

const note = (number) => ({ kind: 'note', channel: 0, number });
const DESK = {
  channels: [{ id: 1 }, { id: 2, midiBinding: note(50) }],
  midiMap: { bindings: { zoomTele: note(61), preset1: note(62) } },
};

let jack;
let sender;
let app;
let desk_file;
before(async () => {
  jack = start_jack();
  assert.ok(jack.ready, 'the JACK server did not start');
  Object.assign(process.env, jack.env);
  const home = make_home();
  desk_file = write_desk_json(home, DESK);
  app = await start_app({ home });
  await app.page.waitForSelector('.rack .strip');
  await app.page.locator('.toolbar button', { hasText: 'Settings' }).click();
  await app.page.waitForSelector('.midi-groups');
});
after(async () => {
  await sender?.stop();
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  await jack?.stop();
});

const saved_desk = () => JSON.parse(readFileSync(desk_file, 'utf8'));

test('the MIDI map shows the catalogue by group; ✕ and "Clear all" are saved at once', async () => {
  const { page } = app;
  const groups = page.locator('.midi-group');
  assert.deepEqual(await groups.locator('> .section-caption').allTextContents(), ['Pan / Tilt', 'Zoom', 'Focus', 'Presets', 'Store Presets']);
  const zoom_tele = page.locator('.midi-action', { hasText: 'Zoom tele' });
  assert.equal(await zoom_tele.locator('.midi-label').textContent(), 'NOTE 61 · CH 1');

  await zoom_tele.locator('button.x').click();
  await wait_for('the map without zoomTele', () => {
    const bindings = saved_desk().midiMap?.bindings ?? {};
    return !('zoomTele' in bindings) && 'preset1' in bindings;
  });
  await page.locator('.section-head button', { hasText: 'Clear all' }).click();
  const cleared = await wait_for('the empty map', () => {
    const desk = saved_desk();
    return Object.keys(desk.midiMap?.bindings ?? {}).length === 0 && desk;
  });
  assert.deepEqual(cleared.channels[1].midiBinding, note(50));
  assert.equal(await page.locator('.midi-action .midi-label:not(.empty)').count(), 0);
});

test('the MIDI note appears with the first message of a controller plugged in', async () => {
  const { page } = app;
  const midi_note = page.locator('.tally-row ~ .settings-note');
  assert.equal(await midi_note.isHidden(), true);
  sender = jack.start_sender('tavrin-pad');
  await wait_for('the MIDI note', async () => (await midi_note.textContent()) === 'Last MIDI in: NOTE 60 · CH 1  ·  1 source(s) connected');
});
