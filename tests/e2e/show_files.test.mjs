// Show files, menu commands and shortcut keys in the real application under an
// X server of its own: real key presses, the shell's file dialogs, the
// show commands' answers, and the recording window handing its keys over.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { make_home, remove_home, start_app, start_xvfb, wait_for, write_desk_json } from './harness.mjs';
import { pause, settle } from './page_tools.mjs';
import { x_keys } from './x_keys.mjs';

const SAVE_TITLE = 'Save Tavrin Show (the OBS password is not saved)';
const NEW_SHOW_DIRTY = 'This clears all eight channels, their addresses and MIDI bindings. The current show has unsaved changes.';

let x;
let keys;
let app;
let main_id;
before(async () => {
  x = await start_xvfb();
  keys = x_keys(x);
  const home = make_home();
  // An OBS tally with a password, at a loopback port where nothing listens.
  write_desk_json(home, { tally: { kind: 'obs', host: '127.0.0.1', port: 9, password: 'secret' }, viewMode: 'four' });
  app = await start_app({ home, display: x.display, cwd: home });
  await app.page.waitForSelector('.rack .strip');
  main_id = await keys.wait_for_window('Tavrin');
});
after(async () => {
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  x?.stop();
});

const press = (...pressed) => keys.press(main_id, pressed);
// Waits for the file dialog titled `title`, then types a path into it (or
// takes its default) and presses `key` (Return accepts, Escape cancels). On a
// loaded machine a key may come before the dialog takes keys, or a Return only
// take the name completion it offers: the key is pressed again, refocused,
// until the dialog has gone.
async function close_file_dialog(title, key, typed) {
  const dialog = await keys.wait_for_window(title);
  await pause(500);
  keys.focus(dialog);
  if (typed !== undefined) {
    keys.x_tool('xdotool', ['key', 'ctrl+a']);
    keys.x_tool('xdotool', ['type', '--delay', '20', typed]);
  }
  const closed = async () => keys.find_windows(title).length === 0;
  const deadline = Date.now() + 60000;
  while (!(await closed())) {
    if (Date.now() > deadline) throw new Error(`the dialog "${title}" did not close`);
    try {
      keys.press(dialog, [key]);
    } catch {
      // The dialog went between the look and the key.
    }
    await wait_for(`the dialog "${title}" closed`, closed, 3000).catch(() => {});
  }
}
const answer_file_dialog = (title, typed) => close_file_dialog(title, 'Return', typed);
const dialog = (page) =>
  page.evaluate(() => ({
    title: document.querySelector('.dialog-title')?.textContent,
    text: document.querySelector('.dialog-text')?.textContent,
    buttons: [...document.querySelectorAll('.dialog-buttons button')].map((b) => b.textContent),
  }));
const close_dialog = (page, button) => page.locator(`.dialog-buttons button:text-is("${button}")`).click();
const show_name = (page) =>
  page.evaluate(() => {
    const name = document.querySelector('.show-name');
    return { text: name.textContent, dirty: name.classList.contains('dirty'), title: name.title };
  });

test('Ctrl+S on a new desk saves through "Save Tavrin Show" at "Untitled.qx", with the OBS warning in the title', async () => {
  const { page } = app;
  press('ctrl+s');
  await answer_file_dialog(SAVE_TITLE);
  const file = path.join(app.home, 'Untitled.qx');
  await wait_for('the show in the toolbar', async () => (await show_name(page)).title === file);
  assert.deepEqual(await show_name(page), { text: 'Untitled', dirty: false, title: file });
  assert.equal(JSON.parse(readFileSync(file, 'utf8')).tally.kind, 'obs');
});

test('opening a file that is no show says so; a show with camera state reloads and offers to send it', async () => {
  const { page } = app;
  const notes = path.join(app.home, 'notes.txt');
  writeFileSync(notes, 'not a show\n');
  press('ctrl+o');
  await answer_file_dialog('Open Tavrin Show', notes);
  await page.waitForSelector('.modal-overlay');
  const refused = await dialog(page);
  assert.equal(refused.title, 'Tavrin');
  assert.match(refused.text, /^That file is not a Tavrin show: ./);
  await close_dialog(page, 'OK');

  const settings = {
    exposureAuto: true, shutterCode: 0, iso: 0, exposureCompensation: 0, backlight: false, flicker: 0, wbMode: 0,
    colorTemperature: 5600, redGain: 0, blueGain: 0, focusAuto: true, focusPosition: 0, imageStyle: 0, brightness: 0,
    contrast: 0, saturation: 0, sharpness: 0, hue: 0,
  };
  const show = JSON.parse(readFileSync(path.join(app.home, 'Untitled.qx'), 'utf8'));
  const cams = path.join(app.home, 'Cams.qx');
  writeFileSync(cams, JSON.stringify({ ...show, viewMode: 'eight', cameraState: { takenAt: '2026-03-05T14:05:00', cameras: [{ id: 2, name: 'CAM 2', settings }] } }));
  press('ctrl+o');
  await answer_file_dialog('Open Tavrin Show', cams);
  await page.waitForSelector('.dialog-title:text-is("Camera settings in this show")');
  assert.deepEqual((await dialog(page)).buttons, ['Just load', 'Send']);
  assert.equal(await page.locator('.rack .strip').count(), 8);
  assert.deepEqual(await show_name(page), { text: 'Cams', dirty: false, title: cams });
  await close_dialog(page, 'Just load');
});

test('New Show on a dirty show asks with the unsaved-changes sentence; Cancel keeps the show', async () => {
  const { page } = app;
  await settle(page, "window.__TAVRIN__.invoke('set_speeds', {speeds: {pan: 6, tilt: 6, zoom: 3}})");
  await wait_for('the dirty mark', async () => (await show_name(page)).dirty);
  press('ctrl+n');
  await page.waitForSelector('.modal-overlay');
  assert.deepEqual(await dialog(page), { title: 'Start a new show?', text: NEW_SHOW_DIRTY, buttons: ['Cancel', 'New Show'] });
  await close_dialog(page, 'Cancel');
  assert.equal((await show_name(page)).text, 'Cams •');
});

test('real key presses act once each; in a text field only the save commands run', async () => {
  const { page } = app;
  const lock_on = () => page.evaluate(() => document.querySelector('.lock-group button').classList.contains('active'));
  press('ctrl+4');
  await page.waitForFunction(() => document.querySelectorAll('.rack .strip').length === 4);
  press('ctrl+shift+Right');
  await page.waitForFunction(() => document.querySelector('.page-label')?.textContent === '5–8');
  press('ctrl+Left');
  await page.waitForFunction(() => document.querySelector('.page-label')?.textContent === '1–4');
  // Ctrl+Alt+S and Ctrl+E are no shortcuts; Ctrl+L then locks once.
  press('ctrl+alt+s', 'ctrl+e', 'ctrl+l');
  await wait_for('the lock', lock_on);
  await pause(500);
  assert.equal(keys.find_windows(SAVE_TITLE).length, 0);
  press('ctrl+l');
  await wait_for('the unlock', async () => !(await lock_on()));

  await page.evaluate(() => {
    const field = Object.assign(document.createElement('input'), { type: 'text', id: 'typed', value: 'one two' });
    document.body.append(field);
    field.focus();
    field.setSelectionRange(7, 7);
  });
  press('ctrl+l', 'ctrl+Left');
  await page.waitForFunction(() => document.getElementById('typed').selectionStart === 4);
  assert.equal(await lock_on(), false);
  assert.equal(await page.evaluate(() => document.querySelector('.page-label')?.textContent), '1–4');
  press('ctrl+shift+s');
  await close_file_dialog(SAVE_TITLE, 'Escape');
  await page.evaluate(() => document.getElementById('typed').remove());
});

test('in the recording window Ctrl+4 switches the main panel and Ctrl+N asks in the main window', async () => {
  const { page } = app;
  press('ctrl+8');
  await page.waitForFunction(() => document.querySelectorAll('.rack .strip').length === 8);
  press('ctrl+shift+i');
  const recording_id = await keys.wait_for_window('Recording Settings');
  const recording = await wait_for('the recording page', () => app.pages().find((p) => p.url().endsWith('#recording')));
  await recording.waitForSelector('.rec-window');
  keys.press(recording_id, ['ctrl+4']);
  await page.waitForFunction(() => document.querySelectorAll('.rack .strip').length === 4);
  keys.press(recording_id, ['ctrl+n']);
  await page.waitForSelector('.modal-overlay');
  assert.deepEqual(await dialog(page), { title: 'Start a new show?', text: NEW_SHOW_DIRTY, buttons: ['Cancel', 'New Show'] });
  assert.equal(await recording.locator('.modal-overlay').count(), 0);
  await close_dialog(page, 'Cancel');
});
