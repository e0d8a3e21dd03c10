// A scripted gamepad for the application's page: an init script puts a
// `navigator.getGamepads` of our own in place before the page's script runs
// (the test machines have no pad), and the test moves its stick and buttons.
// The page notes when a poll first reads each change (`window.scripted_pad.read_at`,
// on the clock of performance.timeOrigin + performance.now()).

export const PAD_ID = 'Scripted Pad (STANDARD GAMEPAD Vendor: 054c)';

function install(id) {
  const pad = {
    id,
    index: 0,
    mapping: 'standard',
    connected: true,
    timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  const scripted = { pad, changed: false, read_at: null, reads: [] };
  window.scripted_pad = scripted;
  navigator.getGamepads = () => {
    const now = performance.timeOrigin + performance.now();
    scripted.reads.push(now);
    if (scripted.reads.length > 1000) scripted.reads.shift();
    if (scripted.changed) {
      scripted.changed = false;
      scripted.read_at = now;
    }
    return [pad, null, null, null];
  };
}

/** Installs the pad for every later load of `page`, reloads it and says that the pad is connected. */
export async function install_scripted_gamepad(page) {
  await page.addInitScript(install, PAD_ID);
  await page.reload();
  await page.waitForFunction(() => window.scripted_pad !== undefined);
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
}

/** Sets the pad's axes (and the buttons pressed, by number); the next poll reads them. */
export const move_pad = (page, axes, pressed = []) =>
  page.evaluate(
    ([axes, pressed]) => {
      const scripted = window.scripted_pad;
      scripted.pad.axes = axes;
      scripted.pad.buttons.forEach((button, n) => {
        button.pressed = pressed.includes(n);
        button.value = button.pressed ? 1 : 0;
      });
      scripted.changed = true;
      scripted.read_at = null;
    },
    [axes, pressed],
  );
