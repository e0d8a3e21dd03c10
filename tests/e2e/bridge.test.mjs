// The page bridge over a stand-in core: replies and events that come from
// other threads, events to every window, and the window permission gate.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app, wait_for } from './harness.mjs';
import { settle } from './page_tools.mjs';

let app;
before(async () => {
  app = await start_app({ executable: STAND_IN_APP });
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

// Opens a window of the application through the stand-in core and returns its page.
async function open_window(label, fragment) {
  const result = await settle(app.page, `window.__TAVRIN__.invoke('open_window', ${JSON.stringify({ label, fragment })})`);
  assert.deepEqual(result, { value: null });
  const found = await wait_for(`window ${label}`, () => app.pages().find((page) => page.url().endsWith(`#${fragment}`)));
  await found.waitForFunction(() => window.__TAVRIN__ !== undefined);
  return found;
}

// Subscribes the page to an event; the messages collect in window.received.
function listen(page, event) {
  return page.evaluate(async (name) => {
    window.received = window.received ?? [];
    const shell = window.__TAVRIN__;
    const handler = shell.registerCallback((message) => window.received.push(message), false);
    const id = await shell.event.listen(name, handler);
    window.stop_listening = () => {
      shell.unregisterCallback(handler);
      return shell.event.unlisten(name, id);
    };
    return id;
  }, event);
}

const received = (page) => page.evaluate(() => window.received ?? []);

test('replies resolve and reject whichever thread gives them', async () => {
  const { page } = app;
  const args = { index: 3, name: 'CAM 4 — ünïcode', nested: { list: [1, 2.5, null, true] } };
  assert.deepEqual(await settle(page, `window.__TAVRIN__.invoke('echo', ${JSON.stringify(args)})`), { value: args });
  assert.deepEqual(await settle(page, `window.__TAVRIN__.invoke('echo_later', ${JSON.stringify(args)})`), { value: args });
  assert.deepEqual(await settle(page, "window.__TAVRIN__.invoke('fail_later', {text: 'Camera refused: busy'})"), {
    error: 'Camera refused: busy',
  });
  assert.deepEqual(await settle(page, "window.__TAVRIN__.invoke('foo')"), { error: 'Command foo not found' });
});

test('concurrent calls each get their own reply', async () => {
  const replies = await settle(
    app.page,
    "Promise.all(Array.from({length: 50}, (_, i) => window.__TAVRIN__.invoke(i % 2 ? 'echo_later' : 'echo', {i})))",
  );
  assert.deepEqual(replies.value, Array.from({ length: 50 }, (_, i) => ({ i })));
});

test('events emitted from another thread reach every listening window, until it unlistens', async () => {
  const main = app.page;
  const recording = await open_window('recording', 'recording');
  await listen(main, 'tally');
  await listen(recording, 'tally');
  const snapshot = { status: 'Connected', states: { 3: 'program' }, discoveredRelvo: [] };
  await settle(main, `window.__TAVRIN__.invoke('emit', ${JSON.stringify({ event: 'tally', payload: snapshot })})`);
  await settle(main, "window.__TAVRIN__.invoke('emit', {event: 'other-event', payload: 1})");
  for (const page of [main, recording]) {
    await page.waitForFunction(() => (window.received ?? []).length > 0);
    const [message, ...rest] = await received(page);
    assert.equal(message.event, 'tally');
    assert.deepEqual(message.payload, snapshot);
    assert.equal(typeof message.id, 'number');
    assert.deepEqual(rest, []);
  }
  await recording.evaluate(() => window.stop_listening());
  await settle(main, "window.__TAVRIN__.invoke('emit', {event: 'tally', payload: {status: 'Off'}})");
  await main.waitForFunction(() => window.received.length === 2);
  assert.equal((await received(recording)).length, 1);
});

test('windows outside the grant get no shell operation, but every command', async () => {
  const other = await open_window('other', 'other');
  assert.deepEqual(await settle(other, 'window.__TAVRIN__.app.getVersion()'), {
    error: 'app:version not allowed on window other',
  });
  assert.deepEqual(await settle(other, "window.__TAVRIN__.event.listen('tally', 1)"), {
    error: 'event:listen not allowed on window other',
  });
  assert.deepEqual(await settle(other, "window.__TAVRIN__.invoke('echo', {ok: true})"), { value: { ok: true } });
});

test('a clips window may put itself into full screen and back', async () => {
  const clips = await open_window('clips7', 'clips=7');
  assert.deepEqual(await settle(clips, 'window.__TAVRIN__.window.setFullscreen(true)'), { value: null });
  assert.deepEqual(await settle(clips, 'window.__TAVRIN__.window.isFullscreen()'), { value: true });
  assert.deepEqual(await settle(clips, 'window.__TAVRIN__.window.setFullscreen(false)'), { value: null });
  assert.deepEqual(await settle(clips, 'window.__TAVRIN__.window.isFullscreen()'), { value: false });
});

test('a new document gets no events meant for the one before it; a fragment change keeps them', async () => {
  const main = app.page;
  await main.evaluate(() => (window.received = []));
  await listen(main, 'show-state');
  await main.evaluate(() => (location.hash = 'elsewhere'));
  await settle(main, "window.__TAVRIN__.invoke('emit', {event: 'show-state', payload: 1})");
  await main.waitForFunction(() => window.received.some((message) => message.event === 'show-state'));

  await main.reload();
  await main.waitForFunction(() => window.__TAVRIN__ !== undefined);
  // The new document's first callbacks reuse the old document's ids.
  await main.evaluate(() => {
    window.stray = [];
    for (let i = 0; i < 20; i += 1) window.__TAVRIN__.registerCallback((message) => window.stray.push(message), false);
  });
  await settle(main, "window.__TAVRIN__.invoke('emit', {event: 'show-state', payload: 2})");
  await settle(main, "window.__TAVRIN__.invoke('echo_later', {})");
  assert.deepEqual(await main.evaluate(() => window.stray), []);
});
