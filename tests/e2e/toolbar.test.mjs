// The toolbar of the application: version and show, the view modes and
// pages (the mode kept across a restart), and the tally status of a real
// OBS source pointed at a loopback listener that never answers.
import assert from 'node:assert/strict';
import net from 'node:net';
import { after, before, test } from 'node:test';
import { remove_home, start_app, wait_for } from './harness.mjs';
import { load_fragment, settle } from './page_tools.mjs';

let app;
before(async () => {
  app = await start_app();
  await app.page.waitForSelector('.toolbar .view-group');
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

const invoke = (command, args = {}) => settle(app.page, `window.__TAVRIN__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})`);
const text = (selector) => app.page.locator(selector).textContent();
const view_button = (mode) => app.page.locator(`.view-group [data-mode="${mode}"]`);
const shown_strips = () => app.page.locator('.rack > .strip').evaluateAll((strips) => strips.map((strip) => Number(strip.dataset.index)));
const page_buttons = () => app.page.locator('.page-group button').evaluateAll((buttons) => buttons.map((b) => b.disabled));

test('the wordmark shows the version; a new show reads "Untitled" with the not-saved tooltip, then "Untitled •" once changed', async () => {
  await wait_for('the version', async () => (await text('.app-version')) === 'v0.8.6');
  assert.equal(await text('.wordmark'), 'TAVRIN');
  const name = app.page.locator('.show-name');
  assert.equal(await name.textContent(), 'Untitled');
  assert.equal(await name.getAttribute('title'), 'Not saved yet — File ▸ Save Show As…');
  assert.ok((await invoke('set_speeds', { speeds: { pan: 13, tilt: 10, zoom: 4 } })).value);
  await wait_for('the dirty mark', async () => (await name.textContent()) === 'Untitled •');
  assert.match(await name.getAttribute('class'), /\bdirty\b/);
  assert.equal(await name.evaluate((e) => getComputedStyle(e).color), 'rgb(232, 168, 51)');
});

test('the view buttons switch the rack and the pages; the page group shows in 1–4 only', async () => {
  assert.deepEqual(await shown_strips(), [0, 1, 2, 3]);
  assert.equal(await text('.page-label'), '1–4');
  assert.deepEqual(await page_buttons(), [true, false]);
  await app.page.click('.page-group button >> nth=1');
  assert.equal(await text('.page-label'), '5–8');
  assert.deepEqual(await page_buttons(), [false, true]);
  assert.deepEqual(await shown_strips(), [4, 5, 6, 7]);

  await view_button('eight').click();
  assert.deepEqual(await shown_strips(), [0, 1, 2, 3, 4, 5, 6, 7]);
  assert.equal(await app.page.locator('.page-group').isHidden(), true);
  assert.match(await app.page.locator('.rack').getAttribute('class'), /\bcompact\b/);
  await wait_for('the stored view mode', async () => (await invoke('get_desk')).value?.viewMode === 'eight');

  await view_button('ndiGrid1').click();
  assert.match(await app.page.locator('.rack').getAttribute('class'), /\bndi-grid-mode\b/);
  assert.deepEqual(await shown_strips(), [0]);
  await view_button('eight').click();
  await wait_for('the stored view mode', async () => (await invoke('get_desk')).value?.viewMode === 'eight');
});

test('the tally group: hidden while off; "OBS connecting…" lights its dot, a failure shows it bad', async () => {
  assert.equal(await app.page.locator('.tally-group').isHidden(), true);
  // Takes the connection and never answers the WebSocket opening.
  const sockets = new Set();
  const silent = net.createServer((socket) => sockets.add(socket));
  await new Promise((resolve) => silent.listen(0, '127.0.0.1', resolve));
  try {
    const config = { kind: 'obs', host: '127.0.0.1', port: silent.address().port, password: '' };
    assert.deepEqual(await invoke('apply_tally', { config }), { value: null });
    await load_fragment(app.page, '', '.toolbar .tally-group');
    const dot = app.page.locator('.tally-group .dot');
    await wait_for('"OBS connecting…"', async () => (await text('.tally-status')) === 'OBS connecting…');
    assert.equal(await dot.getAttribute('class'), 'dot lit');
    assert.equal(await app.page.locator('.tally-group').isVisible(), true);
    await wait_for('the failure', async () => (await text('.tally-status')).startsWith('OBS: '));
    assert.equal(await dot.getAttribute('class'), 'dot bad');
    assert.equal(await dot.evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(219, 51, 61)');
  } finally {
    await invoke('apply_tally', { config: { kind: 'none', host: '', port: 8099, password: '' } });
    for (const socket of sockets) socket.destroy();
    silent.close();
  }
});

test('the view mode survives a restart', async () => {
  const { home } = app;
  await app.stop();
  app = await start_app({ home });
  await app.page.waitForSelector('.rack > .strip');
  await wait_for('the eight strips', async () => (await shown_strips()).length === 8);
  assert.match(await view_button('eight').getAttribute('class'), /\bactive\b/);
  assert.equal(await app.page.locator('.page-group').isHidden(), true);
});
