// The channel strips of the main panel over the stand-in core: the core
// answers the page's commands from a script (and records them), and the
// channel states arrive as real "channel-state" events from the native side.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, STAND_IN_APP, start_app, wait_for } from './harness.mjs';
import { desk_replies, emit_native, pause, recorded_calls, script_stand_in_core } from './page_tools.mjs';

let app;
before(async () => {
  app = await start_app({ executable: STAND_IN_APP });
  await app.page.waitForSelector('.rack .strip');
  await script_stand_in_core(app.page, await app.page.evaluate(desk_replies));
  // The panel subscribes after it has drawn: the event is sent until it is heard.
  await wait_for('the scripted desk', async () => {
    await emit('desk-reloaded', null);
    return (await app.page.locator('.strip[data-index="0"] .channel-host').textContent()) === '10.0.0.1';
  });
  await sent();
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

const emit = (event, payload) => emit_native(app.page, event, payload);

/** Sends "channel-state" for `index` from the native side and waits for the strip to draw it. */
async function channel_state(index, change, drawn) {
  await app.page.evaluate(([index, change]) => window.emit_native('channel-state', { index, state: window.make_state(change) }), [index, change]);
  await app.page.waitForFunction(drawn);
}

const strip = (index) => `.rack .strip[data-index="${index}"]`;
// The camera commands the page sent since the last look.
const CAMERA_COMMANDS = ['act', 'connect_channel', 'disconnect_channel', 'set_selected'];
const sent = () => recorded_calls(app.page, CAMERA_COMMANDS);
const text = (selector) => app.page.locator(selector).textContent();

test('an online channel with a status detail shows it in amber, and "Online"', async () => {
  await channel_state(0, { status: 'online', statusDetail: '2 late replies' }, () =>
    document.querySelector('.strip[data-index="0"] .status-label')?.textContent === '2 late replies',
  );
  const label = app.page.locator(`${strip(0)} .status-label`);
  assert.equal(await label.evaluate((e) => getComputedStyle(e).color), 'rgb(232, 168, 51)');
  assert.equal(await label.getAttribute('title'), '2 late replies');
  assert.equal(await text(`${strip(0)} .strip-modes button >> nth=0`), 'Online');
});

test('a failed channel shows "ERROR" with its detail as tooltip', async () => {
  await channel_state(4, { status: 'failed', statusDetail: 'Cannot reach 10.0.0.5' }, () =>
    document.querySelector('.strip[data-index="4"] .status-label')?.textContent === 'ERROR',
  );
  assert.equal(await app.page.locator(`${strip(4)} .status-label`).getAttribute('title'), 'Cannot reach 10.0.0.5');
  assert.equal(await app.page.locator(`${strip(4)} .status-label`).evaluate((e) => getComputedStyle(e).color), 'rgb(219, 51, 61)');
});

test('the eight-strip view gives the rack the compact look', async () => {
  assert.match(await app.page.locator('.rack').getAttribute('class'), /\bcompact\b/);
  assert.equal(await app.page.locator(`${strip(0)} .channel-number`).evaluate((e) => getComputedStyle(e).fontSize), '24px');
});

test('a channel without a host shows "no address" and a disabled Connect', async () => {
  assert.equal(await text(`${strip(1)} .channel-host`), 'no address');
  assert.equal(await app.page.locator(`${strip(1)} .strip-modes button >> nth=0`).isDisabled(), true);
});

test('dragging an AW fader to the top sends setIris 4095 between the gesture start and end', async () => {
  await channel_state(0, { status: 'online', exposureAuto: false, iris: 2000 }, () =>
    !document.querySelector('.strip[data-index="0"] .vfader').classList.contains('disabled'),
  );
  await sent();
  const handle = await app.page.locator(`${strip(0)} .vfader-handle`).boundingBox();
  const fader = await app.page.locator(`${strip(0)} .vfader`).boundingBox();
  const { mouse } = app.page;
  await mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
  await mouse.down();
  await mouse.move(handle.x + handle.width / 2, fader.y + fader.height / 3);
  await mouse.move(handle.x + handle.width / 2, fader.y - 40);
  await mouse.up();
  const actions = (await sent()).filter(([command]) => command === 'act').map(([, args]) => [args.index, args.action]);
  assert.deepEqual(actions[0], [0, { type: 'setInteracting', value: true }]);
  assert.deepEqual(actions.at(-1), [0, { type: 'setInteracting', value: false }]);
  assert.deepEqual(actions.at(-2), [0, { type: 'setIris', value: 4095 }]);
  assert.ok(actions.slice(1, -1).every(([, action]) => action.type === 'setIris'));
});

test('with the panel locked an online strip can still be disconnected, its controls disabled', async () => {
  await emit('locked', true);
  await app.page.waitForFunction(() => document.querySelector('.strip[data-index="0"] .vfader').classList.contains('disabled'));
  const buttons = app.page.locator(`${strip(0)} .strip-modes button`);
  assert.deepEqual(await buttons.evaluateAll((all) => all.map((b) => b.disabled)), [false, true, true]);
  assert.equal(await app.page.locator(`${strip(0)} .fader-stepper button >> nth=1`).isDisabled(), true);
  await buttons.nth(0).click();
  assert.deepEqual((await sent()).filter(([command]) => command !== 'set_selected'), [['disconnect_channel', { index: 0 }]]);
  await emit('locked', false);
});

test('a Tail 2 strip copies only to Tail 2 channels, after the "Copy Settings" confirm, in order', async () => {
  const menu = app.page.locator(`${strip(2)} .copy-menu`);
  const listed = () => menu.evaluate((select) => [...select.options].filter((o) => o.value !== '' && !o.hidden).map((o) => o.value));
  assert.deepEqual(await listed(), ['1', '3', '7']);
  await channel_state(2, { status: 'online', hue: 61, exposureAuto: true }, () =>
    document.querySelector('.strip[data-index="2"] .status-label')?.textContent === 'ONLINE',
  );
  assert.equal(await menu.evaluate((select) => select.options[0].textContent), 'No camera online');
  assert.equal(await menu.isDisabled(), true);

  // The target already shows the source's settings: the first look confirms all.
  // A channel's state redraws only its own strip; the next full render (here
  // the lock) brings the other strips' menus up to date.
  await channel_state(3, { status: 'online', hue: 61, exposureAuto: true }, () =>
    document.querySelector('.strip[data-index="3"] .status-label')?.textContent === 'ONLINE',
  );
  await emit('locked', false);
  await app.page.waitForFunction(() => document.querySelector('.strip[data-index="2"] .copy-menu')?.disabled === false);
  assert.equal(await menu.evaluate((select) => select.options[0].textContent), 'Copy to…');
  await sent();
  await menu.selectOption('3');
  await app.page.waitForSelector('.dialog.warning .dialog-title');
  assert.equal(await text('.dialog-title'), 'Copy Settings');
  assert.match(await text('.dialog-text'), /^Copy CAM 3's exposure, white balance and paint settings to CAM 4\?/);
  assert.equal(await text('.dialog-ok'), 'Copy');
  await app.page.click('.dialog-ok');
  const copied = [];
  await wait_for('the eleven copy actions', async () => {
    copied.push(...(await sent()).filter(([command]) => command === 'act'));
    return copied.length === 11;
  });
  const actions = copied;
  assert.ok(actions.every(([, args]) => args.index === 3));
  assert.deepEqual(
    actions.map(([, args]) => args.action.type),
    ['setExposureAuto', 'setExposureCompensation', 'setBacklight', 'setFlicker', 'setWbMode', 'setImageStyle', 'setBrightness', 'setContrast', 'setSaturation', 'setSharpness', 'setHue'],
  );
  assert.deepEqual(actions.at(-1)[1].action, { type: 'setHue', value: 61 });
  assert.equal(await menu.inputValue(), '');
});

// The page's clock as the meters read it (performance.now() and the display
// frames' time): 'hold' stops it, 'advance' moves a held clock on by `ms`,
// 'run' lets it run on from where it stands.
const page_clock = (operation, ms = 0) =>
  app.page.evaluate(
    ([operation, ms]) => {
      if (!window.page_clock) {
        const real_now = performance.now.bind(performance);
        const real_frame = requestAnimationFrame.bind(window);
        const clock = { held: null, offset: 0 };
        const now = () => (clock.held === null ? real_now() + clock.offset : clock.held);
        performance.now = now;
        window.requestAnimationFrame = (callback) => real_frame(() => callback(now()));
        window.page_clock = {
          hold: () => (clock.held = now()),
          advance: (by) => (clock.held += by),
          run: () => {
            clock.offset = now() - real_now();
            clock.held = null;
          },
        };
      }
      window.page_clock[operation](ms);
    },
    [operation, ms],
  );

// Sends "ndi-levels" with `entries` (channel index → entry) and null elsewhere.
const levels = (entries) => emit('ndi-levels', Array.from({ length: 8 }, (_, index) => entries[index] ?? null));

// How a strip's meter is drawn now: its classes, and per lane the fill's width and
// class and the tick's place (widths and places in percent).
const meter = (index) =>
  app.page.evaluate((index) => {
    // Kept, so that a meter stays readable while its strip is out of the rack.
    window.meters ??= new Map();
    if (!window.meters.has(index)) window.meters.set(index, document.querySelector(`.strip[data-index="${index}"] .strip-meter`));
    const element = window.meters.get(index);
    const lanes = [...element.querySelectorAll('.meter-lane')].map((lane) => {
      const fill = lane.querySelector('.meter-fill');
      const tick = lane.querySelector('.meter-tick');
      return {
        fill: Number.parseFloat(fill.style.width || '0'),
        hot: fill.classList.contains('hot'),
        tick: tick.style.visibility === 'visible' ? Number.parseFloat(tick.style.left) : null,
        drawn: getComputedStyle(lane).display !== 'none',
      };
    });
    return {
      quiet: element.classList.contains('quiet'),
      mono: element.classList.contains('mono'),
      lanes,
      connected: element.isConnected,
    };
  }, index);

test('"ndi-levels" draws strip 03\'s meter, a null entry keeps it, and a second later it is quiet and falling', async () => {
  await page_clock('hold');
  await levels({ 2: { channels: 2, peak: [255, 128], rms: [230, 100] } });
  const drawn = await wait_for('the drawn levels', async () => {
    const reading = await meter(2);
    return reading.lanes[0].fill > 0 && reading;
  });
  assert.equal(await app.page.locator(`${strip(2)} .strip-meter`).getAttribute('title'), "Audio in this camera's NDI stream");
  // The clock stands still: the levels are drawn as they came.
  assert.ok(Math.abs(drawn.lanes[0].fill - 90.2) < 1, `left fill ${drawn.lanes[0].fill}`);
  assert.ok(Math.abs(drawn.lanes[1].fill - 39.2) < 1, `right fill ${drawn.lanes[1].fill}`);
  assert.deepEqual([drawn.lanes[0].hot, drawn.lanes[1].hot], [true, false]);
  assert.equal(drawn.lanes[0].tick, 100);
  assert.equal(drawn.quiet, false);

  // Half a second later an event with null for camera 3, heard once strip 01
  // draws its entry: strip 03 still draws its levels.
  await page_clock('advance', 500);
  await levels({ 0: { channels: 2, peak: [10, 10], rms: [10, 10] } });
  await wait_for('strip 01 drawn', async () => (await meter(0)).lanes[0].fill > 0);
  const kept = await meter(2);
  assert.equal(kept.quiet, false);
  assert.equal(kept.lanes[0].fill, drawn.lanes[0].fill);

  await page_clock('run');
  await app.page.waitForFunction(() => document.querySelector('.strip[data-index="2"] .strip-meter').classList.contains('quiet'));
  await wait_for('the falling bar', async () => (await meter(2)).lanes[0].fill < drawn.lanes[0].fill);
});

test('a one-channel stream draws one lane until it goes stale', async () => {
  await page_clock('hold');
  await levels({ 7: { channels: 1, peak: [200, 0], rms: [150, 0] } });
  const mono = await wait_for('the mono meter', async () => {
    const reading = await meter(7);
    return reading.mono && reading;
  });
  assert.deepEqual(mono.lanes.map((lane) => lane.drawn), [true, false]);
  await page_clock('run');
  await wait_for('the stale meter', async () => (await meter(7)).quiet);
  const stale = await meter(7);
  assert.equal(stale.mono, false);
  assert.deepEqual(stale.lanes.map((lane) => lane.drawn), [true, true]);
});

test('strip 06\'s meter draws nothing in the 1–4 view and does not jump when back in view', async () => {
  await page_clock('hold');
  await levels({ 5: { channels: 2, peak: [200, 200], rms: [200, 200] } });
  await wait_for('strip 06 drawn', async () => (await meter(5)).lanes[0].fill > 0);
  // Leaves the view in the same task as the reading, so no frame comes between.
  const left_at = await app.page.evaluate(() => {
    const fill = document.querySelector('.strip[data-index="5"] .meter-fill');
    document.querySelector('.view-group [data-mode="four"]').click();
    return Number.parseFloat(fill.style.width);
  });
  await page_clock('run');
  assert.equal((await meter(5)).connected, false);
  // Well past stale: a meter that kept stepping would have fallen.
  await pause(1500);
  assert.equal((await meter(5)).lanes[0].fill, left_at);

  // Back in view, the first frame steps by nothing; later ones fall as usual.
  const first_frame = await app.page.evaluate(async () => {
    document.querySelector('.view-group [data-mode="eight"]').click();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    return Number.parseFloat(document.querySelector('.strip[data-index="5"] .meter-fill').style.width);
  });
  assert.equal(first_frame, left_at);
  await wait_for('the falling bar', async () => (await meter(5)).lanes[0].fill < left_at);
});

test('a click on the selected strip sends nothing; a click on another sends one set_selected', async () => {
  await sent();
  const selected = Number(await app.page.locator('.rack .strip.selected').getAttribute('data-index'));
  const other = Number(await app.page.locator('.rack .strip:not(.selected) >> nth=0').getAttribute('data-index'));
  await app.page.locator(`${strip(selected)} .channel-number`).click();
  await app.page.locator(`${strip(other)} .channel-number`).click();
  // The calls arrive in order: a command from the first click would come first.
  const calls = await wait_for('the selection of the other strip', async () => {
    const seen = (await sent()).filter(([command]) => command === 'set_selected');
    return seen.length > 0 && seen;
  });
  assert.deepEqual(calls, [['set_selected', { index: other }]]);
  assert.equal(await app.page.locator('.rack .strip.selected').getAttribute('data-index'), String(other));
});
