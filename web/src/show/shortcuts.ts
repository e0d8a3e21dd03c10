// The page's keyboard shortcuts: Ctrl (Cmd on a Mac) with a key runs the menu
// command of the same id as the native menu's item. In a text field only the
// two save commands run; every other key stays with the field.
import { takes_text } from '../text_fields';

const SHORTCUTS: ReadonlyMap<string, string> = new Map(Object.entries({
  n: 'new-show',
  o: 'open-show',
  s: 'save-show',
  S: 'save-show-as',
  '4': 'show-four',
  '8': 'show-eight',
  '9': 'show-ndi',
  '6': 'show-ndi-grid-1',
  '7': 'show-ndi-grid-2',
  ArrowRight: 'next-page',
  ArrowLeft: 'previous-page',
  l: 'lock',
  r: 'reconnect',
  E: 'record-armed',
  R: 'record-ndi',
  I: 'recording-settings',
  K: 'camera-clips',
}));

const RUN_IN_TEXT_FIELDS = new Set(['save-show', 'save-show-as']);

/** The parts of a key press the lookup reads. */
export type ShortcutKey = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>;

/** The menu command id of a key press, or null when it is no shortcut. */
export function shortcut_command(press: ShortcutKey): string | null {
  if (!(press.ctrlKey || press.metaKey) || press.altKey) return null;
  const key = press.shiftKey && press.key.length === 1 ? press.key.toUpperCase() : press.key;
  return SHORTCUTS.get(key) ?? null;
}

/** Runs `run` with the command of every shortcut pressed in `target`, before any element sees the key. */
export function install_shortcut_handler(target: Window, run: (id: string) => void): void {
  target.addEventListener(
    'keydown',
    (event) => {
      const id = shortcut_command(event);
      if (id === null) return;
      if (takes_text(event.target) && !RUN_IN_TEXT_FIELDS.has(id)) return;
      event.preventDefault();
      run(id);
    },
    { capture: true },
  );
}
