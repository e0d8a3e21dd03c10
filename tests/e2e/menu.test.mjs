// The native menu and the page's shortcut keys under an X server of its own,
// over the stand-in core: keys reach the page in every window, picked items
// arrive as "menu", the recording-settings window, and the application's end
// by File > Exit or with its last window.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app, start_xvfb, wait_for } from './harness.mjs';
import { x_keys } from './x_keys.mjs';
import { pause, recorded_calls, script_stand_in_core, settle, within } from './page_tools.mjs';

let x;
let app;
let x_tool;
let find_windows;
let wait_for_window;
let focus;
let press;

// Collects the page's "menu" events and the Ctrl key presses that reach it.
function watch(page) {
  return page.evaluate(async () => {
    window.menu_events = [];
    window.ctrl_keys = [];
    addEventListener(
      'keydown',
      (event) => event.ctrlKey && !['Control', 'Shift'].includes(event.key) && window.ctrl_keys.push(event.key),
      true,
    );
    const shell = window.__TAVRIN__;
    await shell.event.listen('menu', shell.registerCallback((message) => window.menu_events.push(message.payload), false));
  });
}
const seen = (page) => page.evaluate(() => ({ menu: window.menu_events, keys: window.ctrl_keys }));

before(async () => {
  x = await start_xvfb();
  ({ x_tool, find_windows, wait_for_window, focus, press } = x_keys(x));
});
after(() => x?.stop());

// Picks an item of the View menu by counting up from its last one.
const pick_view_item = async (main_id, steps_from_end) => {
  focus(main_id);
  // "File" is the first title of the bar; Right moves on to "View".
  x_tool('xdotool', ['mousemove', '--window', main_id, '12', '10', 'click', '1']);
  await pause(500);
  x_tool('xdotool', ['key', 'Right']);
  await pause(500);
  x_tool('xdotool', ['key', ...Array(steps_from_end).fill('Up'), 'Return']);
};

test('shortcut keys reach the page, which runs them; other windows hand them to the main panel; picked items arrive as "menu"', async () => {
  app = await start_app({ executable: STAND_IN_APP, display: x.display });
  try {
    const main = app.page;
    await main.waitForSelector('.rack .strip');
    await script_stand_in_core(main, { set_view_mode: null, set_locked: null });
    await watch(main);
    const [main_id] = find_windows('Tavrin');
    press(main_id, ['ctrl+4', 'ctrl+Right', 'ctrl+l']);
    await main.waitForFunction(() => document.querySelector('.page-label')?.textContent === '5–8');
    await main.waitForSelector('.lock-group button.active');
    press(main_id, ['ctrl+8']);
    await main.waitForFunction(() => document.querySelectorAll('.rack .strip').length === 8);
    await pause(300);
    assert.deepEqual(await seen(main), { menu: [], keys: ['4', 'ArrowRight', 'l', '8'] });
    assert.deepEqual(await recorded_calls(main, ['set_view_mode', 'set_locked']), [
      ['set_view_mode', { mode: 'four' }],
      ['set_locked', { locked: true }],
      ['set_view_mode', { mode: 'eight' }],
    ]);

    // A picked item still arrives as "menu": "Recall Camera State…", the last of View.
    await pick_view_item(main_id, 1);
    await wait_for('the picked item', async () => (await seen(main)).menu.length >= 1);
    assert.deepEqual((await seen(main)).menu, ['recall-state']);

    // "Recording Settings…" opens its window natively, without a "menu" event.
    await pick_view_item(main_id, 4);
    const recording_id = await wait_for_window('Recording Settings');
    const recording = await wait_for('the recording page', () => app.pages().find((page) => page.url().endsWith('#recording')));
    await recording.waitForSelector('.rec-window');
    assert.deepEqual(await recording.evaluate(() => [innerWidth, innerHeight]), [640, 640]);
    assert.match(x_tool('xprop', ['-id', recording_id, 'WM_NORMAL_HINTS']), /minimum size: 560 by 520/);
    await watch(recording);

    // Its shortcut there goes to the shell, which focuses the one window.
    press(recording_id, ['ctrl+shift+i']);
    await pause(800);
    assert.equal(find_windows('Recording Settings').length, 1);

    // Ctrl+4 there switches the main panel, once; every window hears the event.
    press(recording_id, ['ctrl+4']);
    await wait_for('the event in the recording window', async () => (await seen(recording)).menu.length >= 1);
    await main.waitForFunction(() => document.querySelectorAll('.rack .strip').length === 4);
    await pause(300);
    assert.deepEqual(await seen(recording), { menu: ['show-four'], keys: ['I', '4'] });
    assert.deepEqual((await seen(main)).menu, ['recall-state', 'show-four']);
    assert.deepEqual(await recorded_calls(main, ['set_view_mode']), [['set_view_mode', { mode: 'four' }]]);

    // The shell takes only the ids that have a shortcut.
    const run = (id) => settle(recording, `window.__TAVRIN__.menu.run(${JSON.stringify(id)})`);
    assert.deepEqual(await run('exit'), { error: 'menu:run: exit is no menu item with a shortcut' });
    assert.deepEqual(await run('store-state'), { error: 'menu:run: store-state is no menu item with a shortcut' });
    assert.deepEqual(await run('quit'), { error: 'menu:run: quit is no menu item with a shortcut' });
    assert.deepEqual(await settle(recording, 'window.__TAVRIN__.call("menu:run", {})'), {
      error: 'menu:run: the argument id is missing or of the wrong type',
    });
    assert.equal(await within(app.exited.then(() => 'ended'), 500, 'running'), 'running');

    // Closing the main window leaves the process running with the recording window.
    assert.deepEqual(await settle(recording, "window.__TAVRIN__.invoke('close_window', {label: 'main'})"), { value: null });
    await pause(1500);
    assert.equal(find_windows('Tavrin').length, 0);
    assert.equal(await within(app.exited.then(() => 'ended'), 500, 'running'), 'running');
    press(recording_id, ['ctrl+8']);
    await wait_for('the event without the main window', async () => (await seen(recording)).menu.length >= 2);

    // ...until that window closes too.
    void settle(recording, "window.__TAVRIN__.invoke('close_window', {label: 'recording'})").catch(() => {});
    const result = await within(app.exited, 20000, 'still running');
    assert.deepEqual(result, { code: 0, signal: null });
    assert.match(app.output(), /exit handling ran/);
  } finally {
    await app.stop();
    remove_home(app.home);
  }
});

test('File > Exit ends the process with code 0 after the exit handling', async () => {
  app = await start_app({ executable: STAND_IN_APP, display: x.display });
  try {
    await app.page.waitForSelector('.rack .strip');
    const [main_id] = find_windows('Tavrin');
    focus(main_id);
    // "File" is the first title of the bar; "Exit" the last item of its menu.
    x_tool('xdotool', ['mousemove', '--window', main_id, '12', '10', 'click', '1']);
    await pause(500);
    x_tool('xdotool', ['key', 'Up', 'Return']);
    const result = await within(app.exited, 20000, 'still running');
    assert.deepEqual(result, { code: 0, signal: null }, app.output());
    assert.match(app.output(), /exit handling ran/);
  } finally {
    await app.stop();
    remove_home(app.home);
  }
});
