// The settings dialog's tally and remote-control sections in the
// application's web view over the stand-in core: each change is sent at once,
// and the core's events rewrite what the sections show.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app, wait_for } from './harness.mjs';
import { emit_native, inject_page_modules, recorded_calls, script_stand_in_core } from './page_tools.mjs';

const TALLY = { kind: 'relvo', host: '', port: 0, password: 'pw' };
const stopped = { listening: false, port: 0, clients: 0, error: null, addresses: [] };
const listening = (clients) => ({ listening: true, port: 9110, clients, error: null, addresses: [] });

let app;
before(async () => {
  app = await start_app({ executable: STAND_IN_APP });
  await app.page.waitForSelector('.rack .strip');
  await inject_page_modules(app.page, {
    initial_desk: ['store/initial', 'initial_desk'],
    initial_channel_state: ['store/initial', 'initial_channel_state'],
  });
  const load_replies = await app.page.evaluate((tally) => {
    const desk = window.initial_desk();
    return { get_desk: { ...desk, tally }, snapshot_all: desk.channels.map(() => window.initial_channel_state()) };
  }, TALLY);
  await script_stand_in_core(app.page, {
    ...load_replies,
    get_tally: { config: TALLY, snapshot: { status: 'Relvo: connected', states: {}, discoveredRelvo: ['Studio A', 'Studio B'] } },
    apply_tally: null,
    reconnect_tally: null,
    control_status: listening(0),
    set_control: stopped,
  });
  // The store reads the desk and the tally settings as it loads.
  await app.page.reload();
  await app.page.waitForSelector('.rack .strip');
  await app.page.locator('.toolbar button', { hasText: 'Settings' }).click();
  await app.page.waitForSelector('.tally-row');
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

async function sent(command) {
  return wait_for(`${command} sent`, async () => (await recorded_calls(app.page, [command])).map(([, args]) => args));
}

test('Relvo offers both instances; a choice and then "vMix" are sent with host and password kept', async () => {
  const { page } = app;
  const tally = page.locator('.settings-section', { has: page.locator('.tally-instance') });
  assert.equal(await tally.locator('.tally-found').isHidden(), true);
  const instance = tally.locator('.tally-instance');
  assert.deepEqual(await instance.locator('option').allTextContents(), ['First found', 'Studio A', 'Studio B']);
  await instance.selectOption('Studio B');
  assert.deepEqual(await sent('apply_tally'), [{ config: { ...TALLY, host: 'Studio B' } }]);

  await tally.locator('button', { hasText: 'vMix' }).click();
  assert.deepEqual(await sent('apply_tally'), [{ config: { kind: 'vMix', host: 'Studio B', port: 8099, password: 'pw' } }]);
  assert.equal(await tally.locator('.tally-host').inputValue(), 'Studio B');
  assert.equal(await tally.locator('.tally-group', { has: page.locator('.tally-instance') }).isHidden(), true);
});

test('the control port: off disables the port; "control-status" counts the clients', async () => {
  const { page } = app;
  const control = page.locator('.settings-section', { hasText: 'Remote Control (Companion)' });
  const status = control.locator('.tally-status-text');
  assert.equal(await status.textContent(), 'Listening · 0 clients connected');
  assert.match(await control.locator('.settings-intro').textContent(), /point it at this PC, port 9110 \(or 127\.0\.0\.1/);

  await control.locator('.switch').click();
  assert.deepEqual(await sent('set_control'), [{ config: { enabled: false, port: 9110 } }]);
  await wait_for('the port off', async () => (await status.textContent()) === 'Off');
  assert.equal(await control.locator('.tally-port').isDisabled(), true);

  await control.locator('.switch').click();
  assert.deepEqual(await sent('set_control'), [{ config: { enabled: true, port: 9110 } }]);
  for (const [clients, text] of [[1, 'Listening · 1 client connected'], [2, 'Listening · 2 clients connected']]) {
    await emit_native(app.page, 'control-status', listening(clients));
    await wait_for(text, async () => (await status.textContent()) === text);
  }
});
