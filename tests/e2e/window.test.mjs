// The main window as the window system sees it, under an X server of its own:
// title, size, minimum size, and no zoom from the keyboard or the wheel.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { remove_home, start_app, start_xvfb } from './harness.mjs';
import { pause } from './page_tools.mjs';

let x;
let app;
let window_id;

before(async () => {
  x = await start_xvfb();
  app = await start_app({ display: x.display });
  await app.page.waitForSelector('.rack .strip');
  window_id = x.tool('xdotool', ['search', '--name', '^Tavrin$']).split('\n')[0];
});
after(async () => {
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  x?.stop();
});

test('the main window is titled "Tavrin", its page opens at 1440 x 1000 and keeps at least 1100 x 760', async () => {
  const properties = x.tool('xprop', ['-id', window_id, '_NET_WM_NAME', 'WM_NORMAL_HINTS']);
  assert.match(properties, /_NET_WM_NAME\(UTF8_STRING\) = "Tavrin"/);
  assert.deepEqual(await app.page.evaluate(() => [innerWidth, innerHeight]), [1440, 1000]);
  // The menu bar sits above the page: the window is taller by its height.
  const window_height = Number(x.tool('xwininfo', ['-id', window_id]).match(/Height: (\d+)/)[1]);
  const bar = window_height - 1000;
  assert.ok(bar > 0 && bar < 100, `menu bar ${bar} px`);
  assert.match(properties, new RegExp(`minimum size: 1100 by ${760 + bar}`));
});

test('Ctrl with the wheel, plus or minus does not zoom the page', async () => {
  const { page } = app;
  await page.evaluate(() => {
    window.wheel_seen = 0;
    addEventListener('wheel', () => (window.wheel_seen += 1));
  });
  x.tool('xdotool', ['mousemove', '--window', window_id, '700', '500', 'click', '1']);
  x.tool('xdotool', ['keydown', 'ctrl', 'click', '--repeat', '4', '4', 'click', '5', 'keyup', 'ctrl']);
  x.tool('xdotool', ['key', 'ctrl+plus', 'ctrl+equal', 'ctrl+KP_Add', 'ctrl+minus']);
  await pause(800);
  assert.ok((await page.evaluate(() => window.wheel_seen)) > 0, 'the page still receives the wheel');
  assert.deepEqual(await page.evaluate(() => [devicePixelRatio, innerWidth, innerHeight]), [1, 1440, 1000]);
});
