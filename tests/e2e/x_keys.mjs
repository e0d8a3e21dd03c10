// Windows and keys on a test's own X server, through xdotool: there is no
// window manager, so a window is focused before the keys are typed.
import { wait_for } from './harness.mjs';

/** `x` is an X server from the harness's start_xvfb. */
export function x_keys(x) {
  const x_tool = x.tool;
  /** The visible windows whose whole title is `title`. */
  const find_windows = (title) => {
    try {
      return x_tool('xdotool', ['search', '--onlyvisible', '--name', `^${title.replace(/[()]/g, '\\$&')}$`]).split('\n').filter(Boolean);
    } catch {
      return [];
    }
  };
  /** The first visible window whose whole title is `title`, once there is one. */
  const wait_for_window = (title) => wait_for(`the window "${title}"`, async () => find_windows(title)[0]);
  const focus = (window_id) => x_tool('xdotool', ['windowfocus', '--sync', window_id]);
  /** Focuses the window, then presses each of `keys` ("ctrl+shift+s") as the keyboard would. */
  const press = (window_id, keys) => {
    focus(window_id);
    x_tool('xdotool', ['key', ...keys]);
  };
  return { x_tool, find_windows, wait_for_window, focus, press };
}
