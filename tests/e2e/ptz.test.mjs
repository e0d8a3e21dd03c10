// The PTZ bar in the application's own web view over the stand-in core, with
// real pointer and key input: the core answers the page's commands from a
// script and records the camera actions it is sent.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app, wait_for } from './harness.mjs';
import { emit_native, inject_page_modules, recorded_calls, script_stand_in_core } from './page_tools.mjs';

let app;
before(async () => {
  app = await start_app({ executable: STAND_IN_APP });
  await app.page.waitForSelector('.ptz-bar');
  await inject_page_modules(app.page, {
    initial_desk: ['store/initial', 'initial_desk'],
    initial_channel_state: ['store/initial', 'initial_channel_state'],
  });
  await script_stand_in_core(app.page, await app.page.evaluate(desk_replies));
  // The panel subscribes after it has drawn: the event is sent until it is heard.
  await wait_for('the scripted desk', async () => {
    await emit('desk-reloaded', null);
    return (await app.page.locator('.selected-name').textContent()) === '01  Pulpit';
  });
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

// Runs in the page: the replies for a desk whose eight channels are online
// VISCA cameras, the first named "Pulpit" with preset 3 stored.
function desk_replies() {
  const desk = window.initial_desk();
  for (const channel of desk.channels) Object.assign(channel, { protocolKind: 'genericVisca', host: `10.0.0.${channel.id}`, isEnabled: true });
  desk.channels[0].name = 'Pulpit';
  desk.channels[0].presetStored = [3];
  return {
    get_desk: desk,
    snapshot_all: desk.channels.map(() => ({ ...window.initial_channel_state(), status: 'online' })),
    act: null,
    set_selected: null,
    set_preset_tracking_delay: 1.25,
  };
}

const emit = (event, payload) => emit_native(app.page, event, payload);
const recorded = (commands) => recorded_calls(app.page, commands);
/** The camera actions sent since the last look, as [index, type, value]. */
const actions = async () =>
  (await recorded(['act'])).map(([, { index, action }]) => [index, action.type, action.value]);
/** Waits until `count` camera actions have been sent since the last look. */
async function actions_until(count) {
  const seen = [];
  await wait_for(`${count} camera actions`, async () => {
    seen.push(...(await actions()));
    return seen.length >= count;
  }, 10000);
  return seen;
}
const select = async (index) => {
  await emit('selected', index);
  await app.page.waitForFunction((n) => document.querySelector('.selected-name')?.textContent.startsWith(n), `0${index + 1}`);
};
const centre = async (selector) => {
  const box = await app.page.locator(selector).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
};
const stop = { direction: 'stop', pan: 12, tilt: 10 };

beforeEach(async () => {
  await select(0);
  await app.page.mouse.click(5, 5);
  await recorded();
});

test('holding ↑ drives up 12/10; letting go stops the channel it started on twice, after another was selected', async () => {
  const { mouse } = app.page;
  await mouse.move(...(await centre('.pad-button[data-direction="up"]')));
  await mouse.down();
  assert.deepEqual(await actions_until(1), [[0, 'drivePanTilt', { direction: 'up', pan: 12, tilt: 10 }]]);
  await select(4);
  await mouse.up();
  assert.deepEqual(await actions_until(2), [
    [0, 'drivePanTilt', stop],
    [0, 'drivePanTilt', stop],
  ]);
});

test('a pad press holds while a text field had the focus', async () => {
  await app.page.evaluate(() => {
    const field = document.createElement('input');
    field.id = 'typing';
    field.style.cssText = 'position: fixed; left: 10px; top: 10px; z-index: 20';
    document.body.append(field);
  });
  await app.page.focus('#typing');
  const { mouse } = app.page;
  await mouse.move(...(await centre('.pad-button[data-direction="left"]')));
  await mouse.down();
  // Calls reach the core in the order the page makes them: a stop made with
  // the drive would be recorded by now.
  assert.deepEqual(await actions_until(1), [[0, 'drivePanTilt', { direction: 'left', pan: 12, tilt: 10 }]]);
  assert.deepEqual(await actions(), []);
  await mouse.up();
  assert.equal((await actions_until(2)).length, 2);
  await app.page.evaluate(() => document.getElementById('typing').remove());
});

test('ArrowUp with ArrowLeft drives upLeft, letting go of ArrowUp turns it to left; arrows in a text field move nothing', async () => {
  const { keyboard } = app.page;
  await keyboard.down('ArrowUp');
  await keyboard.down('ArrowLeft');
  assert.equal(await app.page.locator('.pad-button.pressed').getAttribute('data-direction'), 'upLeft');
  await keyboard.up('ArrowUp');
  await keyboard.up('ArrowLeft');
  const drive = (direction) => [0, 'drivePanTilt', { direction, pan: 12, tilt: 10 }];
  assert.deepEqual(await actions_until(5), [drive('up'), drive('upLeft'), drive('left'), [0, 'drivePanTilt', stop], [0, 'drivePanTilt', stop]]);

  await app.page.evaluate(() => {
    const field = document.createElement('textarea');
    field.id = 'typing';
    field.style.cssText = 'position: fixed; left: 10px; top: 10px; z-index: 20';
    field.value = 'ab';
    document.body.append(field);
  });
  await app.page.focus('#typing');
  await keyboard.press('ArrowLeft');
  await keyboard.press('ArrowUp');
  assert.equal(await app.page.evaluate(() => document.getElementById('typing').selectionStart), 0);
  assert.deepEqual(await actions(), []);
  await app.page.evaluate(() => document.getElementById('typing').remove());
});

test('Alt+click on preset 5 stores it; a click recalls it', async () => {
  const preset = app.page.locator('.presets-group button', { hasText: /^5$/ });
  await preset.click({ modifiers: ['Alt'] });
  await preset.click();
  assert.deepEqual(await actions_until(2), [
    [0, 'storePreset', 5],
    [0, 'recallPreset', 5],
  ]);
});

test('Shift+click on preset 3 asks "Delete Preset"; OK clears it on that channel', async () => {
  await app.page.locator('.presets-group button', { hasText: /^3$/ }).click({ modifiers: ['Shift'] });
  await app.page.waitForSelector('.dialog.warning .dialog-title');
  assert.equal(await app.page.locator('.dialog-title').textContent(), 'Delete Preset');
  assert.equal(
    await app.page.locator('.dialog-text').textContent(),
    'Delete preset 3 on Pulpit? Its saved position and what Tavrin stored with it (tracking, focus, exposure) will be removed. This cannot be undone.',
  );
  assert.equal(await app.page.locator('.dialog-ok.danger').textContent(), 'Delete');
  await app.page.click('.dialog-ok');
  assert.deepEqual(await actions_until(1), [[0, 'clearPreset', 3]]);
});

test('Track Delay "+" from 1.00s shows 1.25s and sends it', async () => {
  const value = app.page.locator('.track-delay-value');
  assert.equal(await value.textContent(), '1.00s');
  await app.page.locator('.track-delay-row button >> nth=1').click();
  assert.equal(await value.textContent(), '1.25s');
  const sent = [];
  await wait_for('the delay', async () => {
    sent.push(...(await recorded(['set_preset_tracking_delay'])));
    return sent.length > 0;
  });
  assert.deepEqual(sent, [['set_preset_tracking_delay', { seconds: 1.25 }]]);
});
