// Leaving the application while NDI recording runs: File > Exit ends the
// process with code 0 only after every recording program has finished its
// file. The real application is copied beside the stand-in recording program
// (it looks for the program in its own folder) and runs over the stand-in NDI
// runtime, under an X server of its own for the menu.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { EXECUTABLE, make_home, remove_home, start_app, start_xvfb, wait_for, write_desk_json } from './harness.mjs';
import { pause, settle, within } from './page_tools.mjs';

const STAND_INS = path.join(path.dirname(EXECUTABLE), 'ndi-stand-in');

let x;

before(async () => {
  x = await start_xvfb();
});
after(() => x?.stop());

// What the stand-in program's instances logged: {"output", "event", ...} each.
const program_events = (log) =>
  existsSync(log)
    ? readFileSync(log, 'utf8')
        .split('\n')
        .filter(Boolean)
        .map((line) => JSON.parse(line))
    : [];

test('File > Exit lets both recording cameras finish their files, then ends with code 0', async () => {
  const home = make_home();
  const bin = path.join(home, 'bin');
  const folder = path.join(home, 'recordings');
  mkdirSync(bin);
  mkdirSync(folder);
  const executable = path.join(bin, 'tavrin');
  copyFileSync(EXECUTABLE, executable);
  copyFileSync(path.join(STAND_INS, 'recorder', 'ndi-record'), path.join(bin, 'ndi-record'));
  const events_log = path.join(home, 'events.log');
  writeFileSync(path.join(home, 'scenario.json'), JSON.stringify({ log: events_log, progressMs: 100 }));
  process.env.TAVRIN_RECORDER_SCENARIO = path.join(home, 'scenario.json');
  process.env.NDI_RUNTIME_DIR_V6 = path.join(STAND_INS, 'v6');

  const desk_file = write_desk_json(home, {
    channels: [
      { id: 1, name: 'Wide', isEnabled: true, ndiSource: 'CAM A (cam)' },
      { id: 2, name: 'Tele', isEnabled: true, ndiSource: 'CAM B (cam)' },
    ],
  });
  writeFileSync(path.join(path.dirname(desk_file), 'recording.json'), JSON.stringify({ folderA: folder, armed: [true, true] }));

  const app = await start_app({ home, executable, display: x.display });
  try {
    await app.page.waitForSelector('.rack .strip');
    assert.deepEqual(await settle(app.page, "window.__TAVRIN__.invoke('rec_start')"), { value: null });
    await wait_for('both programs recording', () => program_events(events_log).filter((e) => e.event === 'started').length === 2);

    const [main_id] = x.tool('xdotool', ['search', '--onlyvisible', '--name', '^Tavrin$']).split('\n');
    x.tool('xdotool', ['windowfocus', '--sync', main_id]);
    // "File" is the first title of the bar; "Exit" the last item of its menu.
    x.tool('xdotool', ['mousemove', '--window', main_id, '12', '10', 'click', '1']);
    await pause(500);
    x.tool('xdotool', ['key', 'Up', 'Return']);
    const result = await within(app.exited, 60000, 'still running');
    assert.deepEqual(result, { code: 0, signal: null }, app.output());

    // Both were told to quit and finished before the process ended.
    const exits = program_events(events_log).filter((e) => e.event === 'exit');
    assert.deepEqual(exits.map((e) => e.code), [0, 0]);
    assert.deepEqual(readdirSync(folder).filter((name) => name.endsWith('.mov')).length, 2);
  } finally {
    await app.stop();
    remove_home(home);
  }
});
