// The Data tab of the real application against a VISCA camera stand-in on
// channel 01 that answers only the exposure-mode inquiry and refuses every
// other with a syntax error, as a camera does an inquiry it lacks.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, start_app, wait_for } from './harness.mjs';
import { home_with_visca_channel, start_visca_stand_in } from './visca_stand_in.mjs';

let camera;
let app;
before(async () => {
  camera = await start_visca_stand_in();
  app = await start_app({ home: home_with_visca_channel(camera.port) });
  await app.page.waitForSelector('.rack .strip');
});
after(async () => {
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  await camera?.close();
});

const strip = '.strip[data-index="0"]';

// The Data tab's rows: name → {value, unsupported}.
const rows = () =>
  app.page.evaluate(
    (strip) =>
      Object.fromEntries(
        [...document.querySelectorAll(`${strip} .pane-data .feedback-row`)].map((row) => [
          row.querySelector('.fb-name').textContent,
          { value: row.querySelector('.fb-value').textContent, unsupported: row.classList.contains('unsupported') },
        ]),
      ),
    strip,
  );

test('a refused inquiry is struck through, the answered one reads its text, and Replies grows with each poll', async () => {
  const { page } = app;
  await page.waitForFunction((s) => document.querySelector(`${s} .status-dot`)?.dataset.status === 'online', strip, { timeout: 30000 });
  await page.click(`${strip} .tab-data`);
  await wait_for('a refused reading', async () => (await rows()).Backlight?.unsupported);
  const first = await rows();
  assert.equal(first.Exposure.unsupported, false);
  assert.notEqual(first.Exposure.value, '—');
  const replies = Number(first.Replies.value);
  await wait_for('more replies', async () => Number((await rows()).Replies.value) > replies);
  assert.match((await rows()).RTT.value, /^\d+\.\d ms$/);
});
