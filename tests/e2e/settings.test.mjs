// The settings dialog in the application: a channel set up in the table and
// applied reaches desk.json, and its strip goes online at a loopback stand-in
// Panasonic camera without a restart.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { after, before, test } from 'node:test';
import { make_home, remove_home, start_app, wait_for, write_desk_json } from './harness.mjs';

// Channel 1 has a tally key of spaces to be dropped; channel 2 a stored preset no edit may lose.
const DESK = {
  channels: [
    { id: 1, name: 'Jib', tallyKey: '   ' },
    { id: 2, name: 'Wide', host: '10.255.255.1', presetStored: [3] },
  ],
};

// Answers every CGI query as a powered Panasonic AW camera would answer the power query.
function start_aw_stand_in() {
  const server = http.createServer((request, response) => response.end('p1'));
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let app;
let camera;
let desk_file;
before(async () => {
  camera = await start_aw_stand_in();
  const home = make_home();
  desk_file = write_desk_json(home, DESK);
  app = await start_app({ home });
  await app.page.waitForSelector('.rack .strip');
});
after(async () => {
  await new Promise((resolve) => camera?.close(resolve));
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

test('Apply sends the table to the desk: desk.json holds it and the channel goes online', async () => {
  const { page } = app;
  await page.locator('.toolbar button', { hasText: 'Settings' }).click();
  const row = page.locator('.settings-row[data-channel="1"]');
  await row.locator('.settings-name').fill('  ');
  await row.locator('.settings-host').fill('127.0.0.1');
  await row.locator('.protocol-select').selectOption('panasonicAW');
  assert.equal(await row.locator('.settings-port').inputValue(), '80');
  assert.equal(await row.locator('.protocol-row').isHidden(), true);
  await row.locator('.settings-port').fill(String(camera.address().port));
  await row.locator('.switch').click();
  await page.locator('.settings-actions button', { hasText: 'Apply' }).click();
  await page.waitForSelector('.modal-overlay', { state: 'detached' });

  const saved = await wait_for('the applied desk in desk.json', () => {
    const desk = JSON.parse(readFileSync(desk_file, 'utf8'));
    return desk.channels[0].host === '127.0.0.1' && desk;
  });
  assert.deepEqual(
    (({ name, host, port, isEnabled, protocolKind, tallyKey }) => ({ name, host, port, isEnabled, protocolKind, tallyKey }))(saved.channels[0]),
    { name: 'CAM 1', host: '127.0.0.1', port: camera.address().port, isEnabled: true, protocolKind: 'panasonicAW', tallyKey: null },
  );
  assert.deepEqual([saved.channels[1].name, saved.channels[1].presetStored], ['Wide', [3]]);
  await page.waitForSelector('.strip[data-index="0"] .status-dot[data-status="online"]');
});
