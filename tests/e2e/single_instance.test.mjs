// One instance per user: a later launch hands its working folder and
// arguments to the running instance over the stand-in core and ends at once.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { make_home, remove_home, spawn_app, STAND_IN_APP, start_app, wait_for } from './harness.mjs';
import { pause } from './page_tools.mjs';

let app;
before(async () => {
  app = await start_app({ executable: STAND_IN_APP });
  await app.page.evaluate(async () => {
    window.opened = [];
    const shell = window.__TAVRIN__;
    await shell.event.listen('opened-show', shell.registerCallback((message) => window.opened.push(message.payload), false));
  });
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

// Launches the program again; asserts that it ended by itself with code 0
// (in about half a second on an idle machine; a second desk starting up would
// run until the generous limit here kills it), and returns the shows the
// running instance was asked to open since.
async function launch_again(args, cwd) {
  const before_count = await app.page.evaluate(() => window.opened.length);
  const launch = app.launch_again(args, { cwd });
  const timer = setTimeout(() => launch.child.kill('SIGKILL'), 60000);
  const result = await launch.exited;
  clearTimeout(timer);
  assert.deepEqual(result, { code: 0, signal: null }, launch.output());
  await pause(300);
  return app.page.evaluate((count) => window.opened.slice(count), before_count);
}

test('a later launch hands its show over, resolved against its own working folder, and ends with code 0', async () => {
  const folder = path.join(app.home, 'launcher');
  mkdirSync(path.join(folder, 'shows'), { recursive: true });
  assert.deepEqual(await launch_again(['notes.txt', 'shows/Gig.QX', 'b.qx'], folder), [path.join(folder, 'shows/Gig.QX')]);
  assert.deepEqual(await launch_again(['/srv/shows/a.qx'], folder), ['/srv/shows/a.qx']);
  // "|" and quotes inside an argument are part of it.
  assert.deepEqual(await launch_again(['say "a|b".qx'], folder), [path.join(folder, 'say "a|b".qx')]);
});

test('a later launch without a show opens nothing, and the running instance keeps its one window', async () => {
  assert.deepEqual(await launch_again([], app.home), []);
  assert.deepEqual(await launch_again(['.qx', 'show.qxx', 'showqx'], app.home), []);
  assert.equal(app.pages().length, 1);
});

test('a launch whose message is too long to hand over ends with code 1 and starts no second desk', async () => {
  const long = 'x'.repeat(100 * 1024);
  const launch = app.launch_again([long, long, long], { cwd: app.home });
  const timer = setTimeout(() => launch.child.kill('SIGKILL'), 20000);
  assert.deepEqual(await launch.exited, { code: 1, signal: null }, launch.output());
  clearTimeout(timer);
  assert.match(launch.output(), /too long to hand over/);
  assert.equal(app.child_running(), true);
});

test('the lock and the socket live in the runtime folder, open to the user only', async () => {
  const runtime = path.join(app.home, 'runtime');
  assert.deepEqual(readdirSync(runtime).sort(), ['com.kelmworks.tavrin2.lock', 'com.kelmworks.tavrin2.socket']);
  assert.equal(statSync(runtime).mode & 0o077, 0);
  assert.equal(statSync(path.join(runtime, 'com.kelmworks.tavrin2.lock')).mode & 0o077, 0);
});

test('the application as shipped opens the show a later launch names, from that launch\'s folder', async () => {
  const shipped = await start_app({ playwright: false });
  try {
    const folder = path.join(shipped.home, 'launcher');
    mkdirSync(path.join(folder, 'shows'), { recursive: true });
    const show = {
      version: 1,
      savedAt: '2025-03-01T18:04:09Z',
      appVersion: '0.8.6',
      channels: [{ id: 2, name: 'Stage Left', host: '', port: 1259, isEnabled: false }],
      tally: { kind: 'none', host: '', port: 8099 },
      viewMode: 'eight',
      speeds: { pan: 12, tilt: 10, zoom: 5 },
    };
    writeFileSync(path.join(folder, 'shows', 'Gig.qx'), JSON.stringify(show));
    const launch = shipped.launch_again(['shows/Gig.qx'], { cwd: folder });
    const timer = setTimeout(() => launch.child.kill('SIGKILL'), 20000);
    assert.deepEqual(await launch.exited, { code: 0, signal: null }, launch.output());
    clearTimeout(timer);
    assert.equal(shipped.child_running(), true);
    const desk_json = path.join(shipped.home, 'config', 'com.kelmworks.tavrin2', 'desk.json');
    const names = await wait_for('the show in desk.json', () => {
      const saved = JSON.parse(readFileSync(desk_json, 'utf8')).channels.map((c) => c.name);
      return saved[1] === 'Stage Left' && saved;
    }).catch(() => []);
    assert.equal(names[1], 'Stage Left');
  } finally {
    await shipped.stop();
    remove_home(shipped.home);
  }
});

test('of two launches at the same moment exactly one keeps running', async () => {
  const home = make_home();
  const launches = [spawn_app(home, [], { executable: STAND_IN_APP }), spawn_app(home, [], { executable: STAND_IN_APP })];
  try {
    const first = await Promise.race(launches.map((launch, index) => launch.exited.then((result) => ({ index, result }))));
    assert.deepEqual(first.result, { code: 0, signal: null });
    await pause(3000);
    assert.equal(launches[1 - first.index].child.exitCode, null, 'the other one still runs');
  } finally {
    for (const launch of launches) if (launch.child.exitCode === null) launch.child.kill('SIGTERM');
    await Promise.all(launches.map((launch) => launch.exited));
    remove_home(home);
  }
});
