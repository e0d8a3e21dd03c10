// The control kit and the dialogs in the application's own web view, driven
// with real pointer and key input. No view mounts these controls yet, so the
// test bundles their modules and builds them in the running main page.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { remove_home, start_app } from './harness.mjs';
import { inject_page_modules } from './page_tools.mjs';

let app;
before(async () => {
  app = await start_app();
  await app.page.waitForSelector('.rack .strip');
  await inject_page_modules(app.page, {
    HoldButton: ['widgets/hold_button', 'HoldButton'],
    Slider: ['widgets/slider', 'Slider'],
    ModalDialog: ['modal_dialog', 'ModalDialog'],
  });
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

// A fixed test area over the panel, with the page's redraw list, an event
// log and a lock flag the controls read.
beforeEach(async () => {
  await app.page.evaluate(() => {
    document.getElementById('test-area')?.remove();
    const area = document.createElement('div');
    area.id = 'test-area';
    area.style.cssText = 'position: fixed; left: 40px; top: 40px; width: 230px; z-index: 20; background: #000';
    document.body.append(area);
    window.redraw = [];
    window.log = [];
    window.locked = false;
  });
});

const log = () => app.page.evaluate(() => window.log);
const redraw = () => app.page.evaluate(() => window.redraw.forEach((update) => update()));

async function mount_hold_button() {
  await app.page.evaluate(() => {
    const button = window.HoldButton(window.redraw, {
      text: 'FOCUS NEAR',
      enabled: () => !window.locked,
      onPress: () => window.log.push('press'),
      onRelease: () => window.log.push('release'),
    });
    button.id = 'hold';
    document.getElementById('test-area').append(button);
  });
  const box = await app.page.locator('#hold').boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

test('a hold button pressed and released outside the window releases once', async () => {
  const { mouse } = app.page;
  const centre = await mount_hold_button();
  await mouse.move(centre.x, centre.y);
  await mouse.down();
  await mouse.move(-40, -40);
  await mouse.up();
  assert.deepEqual(await log(), ['press', 'release']);
  assert.equal(await app.page.locator('#hold.pressed').count(), 0);
});

test('locking the panel while a hold button is held releases it', async () => {
  const { mouse } = app.page;
  const centre = await mount_hold_button();
  await mouse.move(centre.x, centre.y);
  await mouse.down();
  assert.equal(await app.page.locator('#hold.pressed').count(), 1);
  await app.page.evaluate(() => (window.locked = true));
  await redraw();
  assert.deepEqual(await log(), ['press', 'release']);
  await mouse.up();
  assert.deepEqual(await log(), ['press', 'release']);
  assert.equal(await app.page.locator('#hold').isDisabled(), true);
});

// Asks for a confirm; its answer lands in the log.
function confirm(text, options = {}) {
  return app.page.evaluate(
    ([text, options]) => {
      window.ModalDialog.confirm(text, options).then((answer) => window.log.push([text, answer]));
    },
    [text, options],
  );
}

async function wait_for_answers(count) {
  await app.page.waitForFunction((n) => window.log.length === n, count);
  return log();
}

test('two confirms requested together appear one after the other', async () => {
  const { page } = app;
  await confirm('Delete preset 2?');
  await confirm('Start a new show?');
  await page.waitForSelector('.modal-overlay');
  assert.equal(await page.locator('.modal-overlay').count(), 1);
  assert.equal(await page.locator('.dialog-text').textContent(), 'Delete preset 2?');
  await page.click('.dialog-ok');
  await page.waitForFunction(() => document.querySelector('.dialog-text')?.textContent === 'Start a new show?');
  assert.equal(await page.locator('.modal-overlay').count(), 1);
  await page.keyboard.press('Escape');
  assert.deepEqual(await wait_for_answers(2), [
    ['Delete preset 2?', true],
    ['Start a new show?', false],
  ]);
  assert.equal(await page.locator('.modal-overlay').count(), 0);
});

test('a typed-word confirm enables OK only for the word in capitals, trimmed', async () => {
  const { page } = app;
  await confirm('Format the card?', { requireText: 'FORMAT', danger: true });
  await page.waitForSelector('.dialog-confirm-input:focus');
  await page.keyboard.type('format');
  assert.equal(await page.locator('.dialog-ok').isDisabled(), true);
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('.modal-overlay').count(), 1);
  await page.fill('.dialog-confirm-input', '  FORMAT ');
  assert.equal(await page.locator('.dialog-ok').isDisabled(), false);
  await page.keyboard.press('Enter');
  assert.deepEqual(await wait_for_answers(1), [['Format the card?', true]]);
});

test('Enter answers Cancel when Cancel has the focus, OK otherwise', async () => {
  const { page } = app;
  await confirm('Replace the camera state?');
  await page.waitForSelector('.dialog-ok:focus');
  await page.keyboard.press('Shift+Tab');
  await page.waitForSelector('.dialog-cancel:focus');
  await page.keyboard.press('Enter');
  await confirm('Delete the preset?');
  await page.waitForSelector('.dialog-ok:focus');
  await page.keyboard.press('Enter');
  assert.deepEqual(await wait_for_answers(2), [
    ['Replace the camera state?', false],
    ['Delete the preset?', true],
  ]);
});

// A slider of 1..24 in a strip of its own; the native value is window.value.
async function mount_slider() {
  await app.page.evaluate(() => {
    window.value = 12;
    const strip = document.createElement('section');
    strip.id = 'strip';
    const slider = window.Slider(window.redraw, {
      min: 1,
      max: 24,
      value: () => window.value,
      enabled: () => !window.locked,
      onChange: (value) => window.log.push(value),
      onGesture: (on) => window.log.push(on ? 'start' : 'end'),
    });
    slider.id = 'slider';
    strip.append(slider);
    document.getElementById('test-area').append(strip);
    window.redraw.forEach((update) => update());
  });
  return app.page.locator('#slider').boundingBox();
}

const handle_left = () => app.page.locator('#slider .cslider-handle').evaluate((handle) => handle.style.left);

test('a slider stays under the pointer while native values arrive', async () => {
  const { mouse } = app.page;
  const box = await mount_slider();
  const at = (fraction) => box.x + fraction * box.width;
  const y = box.y + box.height / 2;
  await mouse.move(at(0.5), y);
  await mouse.down();
  await mouse.move(at(0.25), y);
  const dragged_to = await handle_left();
  await app.page.evaluate(() => (window.value = 20));
  await redraw();
  assert.equal(await handle_left(), dragged_to);
  await mouse.move(at(-0.2), y);
  await mouse.move(at(-0.5), y);
  await mouse.up();
  assert.deepEqual(await log(), ['start', 13, 7, 1, 'end']);
  await redraw();
  assert.notEqual(await handle_left(), dragged_to);
});

test('a drag whose strip is removed still ends its gesture, once', async () => {
  const { mouse } = app.page;
  const box = await mount_slider();
  const y = box.y + box.height / 2;
  await mouse.move(box.x + box.width / 2, y);
  await mouse.down();
  await app.page.evaluate(() => document.getElementById('strip').remove());
  await mouse.move(box.x, y);
  await mouse.up();
  assert.deepEqual(await log(), ['start', 13, 'end']);
});
