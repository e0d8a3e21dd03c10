// Windows and keys on a test's own X server, through xdotool: there is no
// window manager, so a window is focused before the keys are typed.
import { execFileSync } from 'node:child_process';

export function x_keys(display) {
  const x_tool = (command, args) =>
    execFileSync(command, args, { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'ignore'] })
      .toString()
      .trim();
  /** The visible windows whose whole title is `title`. */
  const find_windows = (title) => {
    try {
      return x_tool('xdotool', ['search', '--onlyvisible', '--name', `^${title.replace(/[()]/g, '\\$&')}$`]).split('\n').filter(Boolean);
    } catch {
      return [];
    }
  };
  const focus = (window_id) => x_tool('xdotool', ['windowfocus', '--sync', window_id]);
  /** Focuses the window, then presses each of `keys` ("ctrl+shift+s") as the keyboard would. */
  const press = (window_id, keys) => {
    focus(window_id);
    x_tool('xdotool', ['key', ...keys]);
  };
  return { x_tool, find_windows, focus, press };
}
