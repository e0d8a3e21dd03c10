// The page store in the application: the camera feature reads right after
// start, channel states reaching the placeholder strips live, and a speed
// change sent as the page goes.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { make_home, remove_home, STAND_IN_APP, start_app, wait_for } from './harness.mjs';
import { inject_page_modules, settle } from './page_tools.mjs';

// Channel 03 is enabled on loopback: the application starts its session at
// once and publishes "connecting" for it. Nothing answers at its port, so the
// attempt soon fails and is retried: "connecting" or "failed" both show a
// running session.
const DESK = {
  channels: [{ id: 1 }, { id: 2 }, { id: 3, name: 'Wide', host: '127.0.0.1', port: 9, isEnabled: true }],
};

let app;
before(async () => {
  const home = make_home();
  const folder = path.join(home, 'config', 'com.kelmworks.tavrin2');
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, 'desk.json'), JSON.stringify(DESK));
  app = await start_app({ home });
  await app.page.waitForSelector('.rack .strip');
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

const invoke = (page, command, args = {}) => settle(page, `window.__TAVRIN__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})`);
const is_running = (status) => status === 'connecting' || status === 'failed';
const strip_status = (page, index) => page.locator(`.strip[data-index="${index}"] .status-dot`).getAttribute('data-status');

test('right after start the caches reply eight nulls and snapshot_all eight channel states', async () => {
  const nulls = Array.from({ length: 8 }, () => null);
  for (const command of ['stream_all', 'audio_all', 'link_all']) {
    assert.deepEqual(await invoke(app.page, command), { value: nulls }, command);
  }
  const { value: states } = await invoke(app.page, 'snapshot_all');
  assert.equal(states.length, 8);
  assert.deepEqual(
    states.map((state, index) => (index === 2 && is_running(state.status) ? 'running' : state.status)),
    ['offline', 'offline', 'running', 'offline', 'offline', 'offline', 'offline', 'offline'],
  );
  assert.equal(Object.keys(states[0]).length, 51);
  assert.ok(is_running(await strip_status(app.page, 2)));
});

test('a channel state the application publishes reaches its strip before any reload', async () => {
  const { page } = app;
  const show = path.join(app.home, 'loopback.qx');
  assert.equal((await invoke(page, 'save_show', { path: show })).value?.name, 'loopback');

  // A second listener notes what strip 03 shows when "desk-reloaded" arrives:
  // the reload that event starts cannot have answered yet.
  await page.evaluate(async () => {
    const shell = window.__TAVRIN__;
    window.seen_at_reload = [];
    const handler = shell.registerCallback(() => {
      window.seen_at_reload.push(document.querySelector('.strip[data-index="2"] .status-dot').dataset.status);
    }, false);
    await shell.event.listen('desk-reloaded', handler);
  });

  // A new show stops the channel: "offline" is published, then "desk-reloaded".
  await invoke(page, 'new_show');
  const seen = await wait_for('"desk-reloaded"', () => page.evaluate(() => window.seen_at_reload[0]));
  assert.equal(seen, 'offline');
  assert.equal(await strip_status(page, 2), 'offline');

  // Opening the show starts the channel again.
  await invoke(page, 'open_show', { path: show });
  await wait_for('strip 03 running', async () => is_running(await strip_status(page, 2)));
});

test('a speed change made just before the page goes is still sent', async () => {
  const { page } = app;
  await inject_page_modules(page, {
    PanelStore: ['store/index.ts', 'PanelStore'],
    shell_native: ['store/index.ts', 'shell_native'],
    flush_speeds_on_pagehide: ['store/index.ts', 'flush_speeds_on_pagehide'],
  });
  await page.evaluate(() => {
    const store = new window.PanelStore(window.shell_native);
    window.flush_speeds_on_pagehide(store, window);
    store.set_speed('pan', 21);
    location.reload();
  });
  await page.waitForSelector('.rack .strip');
  const { value: desk } = await invoke(page, 'get_desk');
  assert.deepEqual(desk.speeds, { pan: 21, tilt: 10, zoom: 4 });
});

test('a channel state from the native side shows in its strip without a reload', async () => {
  // The stand-in core has no desk to load, so only the event can change the strip.
  const stand_in = await start_app({ executable: STAND_IN_APP });
  try {
    const { page } = stand_in;
    await page.waitForFunction(() => document.querySelectorAll('.status-dot[data-status="offline"]').length === 4);
    await inject_page_modules(page, { initial_channel_state: ['store/initial.ts', 'initial_channel_state'] });
    // The panel subscribes after it has drawn: the event is sent until it is heard.
    await wait_for('strip 03 online', async () => {
      await page.evaluate(() =>
        window.__TAVRIN__.invoke('emit', {
          event: 'channel-state',
          payload: { index: 2, state: { ...window.initial_channel_state(), status: 'online' } },
        }),
      );
      return (await strip_status(page, 2)) === 'online';
    });
    // The four strips of the first page.
    assert.deepEqual(await page.locator('.status-dot').evaluateAll((dots) => dots.map((dot) => dot.dataset.status)), [
      'offline', 'offline', 'online', 'offline',
    ]);
  } finally {
    await stand_in.stop();
    remove_home(stand_in.home);
  }
});
