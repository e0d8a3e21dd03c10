// The clips window's keys: what a key press asks of the player.

export type ClipKey =
  | { kind: 'leave-full-screen' }
  | { kind: 'full-screen' }
  | { kind: 'play' }
  | { kind: 'seek'; seconds: number }
  | { kind: 'mute' };

type KeyPress = Pick<KeyboardEvent, 'key' | 'shiftKey' | 'ctrlKey' | 'metaKey'>;

/** The player action of a key, or null for a key the player leaves alone. */
export function clip_key(press: KeyPress): ClipKey | null {
  switch (press.key) {
    case 'Escape':
      return { kind: 'leave-full-screen' };
    case 'f':
    case 'F':
      return press.ctrlKey || press.metaKey ? null : { kind: 'full-screen' };
    case ' ':
      return { kind: 'play' };
    case 'ArrowRight':
    case 'ArrowLeft': {
      const seconds = press.shiftKey ? 30 : 5;
      return { kind: 'seek', seconds: press.key === 'ArrowRight' ? seconds : -seconds };
    }
    case 'm':
    case 'M':
      return { kind: 'mute' };
    default:
      return null;
  }
}

const NOT_TEXT = new Set(['checkbox', 'radio', 'range', 'button', 'submit', 'reset', 'color', 'file', 'image']);

/** Whether typing in `target` writes text, where the player's keys keep out. */
export function is_text_field(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return !NOT_TEXT.has(target.type);
  return target instanceof HTMLElement && target.isContentEditable;
}
