// The application as shipped, offscreen: the page it serves, the bridge with
// no commands behind it yet, routing, and the safety rules of the web view.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { APP_ORIGIN, free_port, make_home, remove_home, spawn_app, start_app, wait_for } from './harness.mjs';
import { load_fragment, pause, plain_page_session, read_with_xhr, settle, start_counting_server } from './page_tools.mjs';

let app;
before(async () => {
  app = await start_app();
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

test('the main panel builds its rack from the desk, four strips a page', async () => {
  const { page } = app;
  const warnings = [];
  page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()));
  await load_fragment(page, '', '.rack .strip');
  assert.equal(await page.locator('.rack .strip').count(), 4);
  assert.deepEqual(await page.locator('.channel-name').allTextContents(), [1, 2, 3, 4].map((n) => `CAM ${n}`));
  assert.ok(!warnings.some((text) => text.startsWith('no backend:')), warnings.join('\n'));
});

test('an unknown command rejects with "Command foo not found"', async () => {
  assert.deepEqual(await settle(app.page, "window.__TAVRIN__.invoke('foo', {})"), { error: 'Command foo not found' });
});

test('without a MIDI system the application starts with no MIDI sources', {
  skip: existsSync('/dev/snd/seq') && 'this machine has an ALSA sequencer',
}, async () => {
  const reply = await settle(app.page, "window.__TAVRIN__.invoke('get_midi', {})");
  assert.deepEqual(reply.value.status.sources, []);
});

test('the page learns the application name and version', async () => {
  assert.deepEqual(await settle(app.page, 'window.__TAVRIN__.app.getName()'), { value: 'Tavrin' });
  assert.deepEqual(await settle(app.page, 'window.__TAVRIN__.app.getVersion()'), { value: '0.8.6' });
});

test('opening a file address is refused with a text naming it', async () => {
  const result = await settle(app.page, "window.__TAVRIN__.opener.openUrl('file:///etc/hostname')");
  assert.match(result.error, /file:\/\/\/etc\/hostname/);
});

test('shell operations that are not offered are refused by name', async () => {
  for (const operation of ['window:close', 'window:minimize', 'window:set_title']) {
    const result = await settle(app.page, `window.__TAVRIN__.call('${operation}', {})`);
    assert.match(result.error, new RegExp(`^${operation} not allowed`));
  }
});

test('any path names the page; the assets come with their content types', async () => {
  const { page } = app;
  const [script, style] = await page.evaluate(() => [
    new URL(document.querySelector('script[type=module]').src).pathname,
    new URL(document.querySelector('link[rel=stylesheet]').href).pathname,
  ]);
  const replies = await read_with_xhr(page, ['/index.html', '/', '/recording', '/no/such/file.js', script, style]);
  const [index, ...others] = replies;
  assert.equal(index.status, 200);
  assert.equal(index.type, 'text/html');
  assert.match(index.body, /<title>Tavrin<\/title>/);
  for (const reply of others.slice(0, 3)) {
    assert.equal(reply.type, 'text/html', reply.path);
    assert.equal(reply.body, index.body, reply.path);
  }
  assert.equal(replies[4].type, 'text/javascript');
  assert.equal(replies[5].type, 'text/css');
});

test('the fragment picks the view', async () => {
  const { page } = app;
  // No camera answers for the channel here: the clips window says why.
  await load_fragment(page, '#clips=3', '.clips-app > .clips-empty');
  assert.equal(await page.title(), 'Clips');
  await load_fragment(page, '#recording', '.rec-window');
  await load_fragment(page, '#clips=3a', '.rack .strip');
  assert.equal(await page.locator('.clips-app').count(), 0);
});

test('the view never leaves the application origin', async () => {
  const { page } = app;
  const outside = await start_counting_server();
  try {
    await page.evaluate((url) => {
      const frame = document.createElement('iframe');
      frame.src = url;
      document.body.append(frame);
      const link = document.createElement('a');
      link.href = url;
      document.body.append(link);
      link.click();
    }, outside.url);
    await settle(page, `location.href = '${outside.url}'`);
    await pause(1500);
    assert.equal(outside.requests(), 0);
    assert.ok(page.url().startsWith(APP_ORIGIN), page.url());
  } finally {
    await outside.close();
  }
});

test('a file dropped on the rack leaves the page where it was and never reaches it', async () => {
  const { page } = app;
  await load_fragment(page, '', '.rack .strip');
  const file = path.join(app.home, 'dropped.qx');
  writeFileSync(file, '{"channels": []}');
  const look = () =>
    page.evaluate(async () => ({
      url: location.href,
      strips: document.querySelectorAll('.rack .strip').length,
      show: await window.__TAVRIN__.invoke('show_state', {}),
    }));
  await page.evaluate(() => {
    window.drag_events_seen = [];
    for (const type of ['dragenter', 'dragover', 'dragleave', 'drop'])
      for (const target of [window, document, document.querySelector('.rack')])
        target.addEventListener(type, (event) => window.drag_events_seen.push(event.type), true);
  });
  const before_drop = await look();

  const box = await page.locator('.rack .strip').first().boundingBox();
  const at = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  const data = { items: [], files: [file], dragOperationsMask: 1 | 2 | 16 };
  const cdp = await page.context().newCDPSession(page);
  for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
  await cdp.detach();

  // The bridge still answers on the same document, and no show was opened.
  assert.deepEqual(await look(), before_drop);
  assert.deepEqual(await page.evaluate(() => window.drag_events_seen), []);
  assert.equal(page.url(), before_drop.url);
});

test('page script opens no windows', async () => {
  const plain = await start_app({ playwright: false });
  const outside = await start_counting_server();
  try {
    const session = await plain_page_session(plain.debug_port);
    await wait_for('the page to load', async () => (await session.evaluate('document.readyState')) === 'complete');
    assert.equal(await session.evaluate(`window.open(${JSON.stringify(outside.url)}) === null`), true);
    await pause(1000);
    assert.equal(await session.evaluate('location.origin'), APP_ORIGIN);
    assert.equal((await session.targets()).filter((target) => target.type === 'page').length, 1);
    assert.equal(outside.requests(), 0);
    session.close();
  } finally {
    await outside.close();
    await plain.stop();
    remove_home(plain.home);
  }
});

test('arguments cannot open a debugging port', async () => {
  const home = make_home();
  const port = await free_port();
  // Qt WebEngine takes Chromium switches from the arguments after --webEngineArgs.
  const { child, exited } = spawn_app(home, ['--webEngineArgs', `--remote-debugging-port=${port}`]);
  try {
    // The profile's folder appears once the web engine runs.
    const profile = path.join(home, 'data', 'com.kelmworks.tavrin2', 'webview');
    await wait_for('the application to start', () => existsSync(profile));
    await pause(3000);
    assert.equal(child.exitCode, null, 'the application still runs');
    await assert.rejects(fetch(`http://127.0.0.1:${port}/json/version`));
  } finally {
    child.kill('SIGTERM');
    await exited;
    remove_home(home);
  }
});
