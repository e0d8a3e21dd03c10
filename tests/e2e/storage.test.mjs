// The page's local storage survives a restart of the application, and the
// system's request to end it is a clean exit.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { make_home, remove_home, start_app } from './harness.mjs';

test("localStorage['tavrin.fitScreen'] survives a restart", async () => {
  const home = make_home();
  try {
    const first = await start_app({ home });
    await first.page.evaluate(() => localStorage.setItem('tavrin.fitScreen', '1'));
    assert.deepEqual(await first.stop(), { code: 0, signal: null });

    const second = await start_app({ home });
    try {
      assert.equal(await second.page.evaluate(() => localStorage.getItem('tavrin.fitScreen')), '1');
    } finally {
      await second.stop();
    }
  } finally {
    remove_home(home);
  }
});
