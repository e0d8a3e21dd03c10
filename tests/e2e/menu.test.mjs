// The native menu under an X server of its own, over the stand-in core: its
// accelerators in every window, the recording-settings window, and the
// application's end by File > Exit or with its last window.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app, start_xvfb, wait_for } from './harness.mjs';
import { pause, settle } from './page_tools.mjs';

let x;
let app;
const find_windows = (title) => {
  try {
    return x.tool('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).split('\n').filter(Boolean);
  } catch {
    return [];
  }
};
// There is no window manager: focus the window, then type as the keyboard would.
const focus = (window_id) => x.tool('xdotool', ['windowfocus', '--sync', window_id]);
const press = (window_id, keys) => {
  focus(window_id);
  x.tool('xdotool', ['key', ...keys]);
};

// Collects the page's "menu" events and the Ctrl key presses its own handlers see.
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
});
after(() => x?.stop());

test('accelerators reach every window once as "menu"; the recording window opens once, and the process outlives the main window', async () => {
  app = await start_app({ executable: STAND_IN_APP, display: x.display });
  try {
    const main = app.page;
    await main.waitForSelector('.rack .strip');
    await watch(main);
    const [main_id] = find_windows('Tavrin');
    press(main_id, ['ctrl+4', 'ctrl+Right', 'ctrl+shift+s']);
    await wait_for('three menu events', async () => (await seen(main)).menu.length >= 3);
    await pause(300);
    assert.deepEqual(await seen(main), { menu: ['show-four', 'next-page', 'save-show-as'], keys: [] });

    // Recording Settings… twice: one window, and no "menu" event.
    press(main_id, ['ctrl+shift+i']);
    const [recording_id] = await wait_for('the recording window', async () => find_windows('Recording Settings'));
    press(main_id, ['ctrl+shift+i']);
    await pause(800);
    assert.equal(find_windows('Recording Settings').length, 1);
    const recording = await wait_for('the recording page', () => app.pages().find((page) => page.url().endsWith('#recording')));
    await recording.waitForSelector('.rec-window');
    assert.deepEqual(await recording.evaluate(() => [innerWidth, innerHeight]), [640, 640]);
    assert.match(x.tool('xprop', ['-id', recording_id, 'WM_NORMAL_HINTS']), /minimum size: 560 by 520/);
    assert.deepEqual((await seen(main)).menu, ['show-four', 'next-page', 'save-show-as']);

    // The accelerators work in the recording window too; every window hears the event.
    await watch(recording);
    press(recording_id, ['ctrl+8']);
    await wait_for('the event in the recording window', async () => (await seen(recording)).menu.length >= 1);
    await pause(300);
    assert.deepEqual(await seen(recording), { menu: ['show-eight'], keys: [] });
    assert.deepEqual((await seen(main)).menu.at(-1), 'show-eight');
    assert.equal((await seen(main)).menu.length, 4);

    // Closing the main window leaves the process running with the recording window.
    assert.deepEqual(await settle(recording, "window.__TAVRIN__.invoke('close_window', {label: 'main'})"), { value: null });
    await pause(1500);
    assert.equal(find_windows('Tavrin').length, 0);
    assert.equal(await Promise.race([app.exited.then(() => 'ended'), pause(500).then(() => 'running')]), 'running');
    press(recording_id, ['ctrl+4']);
    await wait_for('the event without the main window', async () => (await seen(recording)).menu.length >= 2);

    // ...until that window closes too.
    void settle(recording, "window.__TAVRIN__.invoke('close_window', {label: 'recording'})").catch(() => {});
    const result = await Promise.race([app.exited, pause(20000).then(() => 'still running')]);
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
    x.tool('xdotool', ['mousemove', '--window', main_id, '12', '10', 'click', '1']);
    await pause(500);
    x.tool('xdotool', ['key', 'Up', 'Return']);
    const result = await Promise.race([app.exited, pause(20000).then(() => 'still running')]);
    assert.deepEqual(result, { code: 0, signal: null }, app.output());
    assert.match(app.output(), /exit handling ran/);
  } finally {
    await app.stop();
    remove_home(app.home);
  }
});
