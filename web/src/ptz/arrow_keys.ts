// The bare arrow keys drive the selected camera: the held keys make one of
// eight directions, opposite keys cancel each other, and losing the window's
// focus or the page being hidden lets go of them all.
import type { PanTiltDirection, PtzDrive } from './ptz_drive';

export type ArrowDirection = 'up' | 'down' | 'left' | 'right';
export type KeyDirection = Exclude<PanTiltDirection, 'stop'> | null;

const ARROWS: Readonly<Record<string, ArrowDirection>> = {
  ArrowUp: 'up',
  ArrowDown: 'down',
  ArrowLeft: 'left',
  ArrowRight: 'right',
};

/** The direction of a set of held arrows; none when nothing (or only opposites) is held. */
export function key_direction(held: ReadonlySet<ArrowDirection>): KeyDirection {
  const vertical = held.has('up') !== held.has('down') ? (held.has('up') ? 'up' : 'down') : '';
  const horizontal = held.has('left') !== held.has('right') ? (held.has('left') ? 'Left' : 'Right') : '';
  if (vertical === '' && horizontal === '') return null;
  if (vertical !== '') return `${vertical}${horizontal}` as KeyDirection;
  return horizontal.toLowerCase() as KeyDirection;
}

// Input types that do not take typed text: the arrows drive over them.
const NON_TEXT_INPUTS = new Set(['button', 'checkbox', 'color', 'file', 'image', 'radio', 'reset', 'submit']);

/** The element takes typed text, so arrows keep their ordinary effect there. */
export function takes_text(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(target.type);
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}

export interface ArrowKeysOptions {
  drive: PtzDrive;
  selected: () => number;
  /** Whether the selected channel can move now. */
  canMove: () => boolean;
  /** Shows the pad button of a direction as pressed (none: all released). */
  showPressed: (direction: KeyDirection) => void;
}

export class ArrowKeys {
  readonly #held = new Set<ArrowDirection>();
  #current: KeyDirection = null;

  constructor(private readonly options: ArrowKeysOptions) {}

  get direction(): KeyDirection {
    return this.#current;
  }

  /** Listens on `target` in the capture phase, before any element hears the keys. */
  install(target: Window): void {
    target.addEventListener('keydown', (event) => this.key_down(event), { capture: true });
    target.addEventListener('keyup', (event) => this.key_up(event), { capture: true });
    target.addEventListener('blur', () => this.release_all());
    target.document.addEventListener('visibilitychange', () => {
      if (target.document.visibilityState === 'hidden') this.release_all();
    });
  }

  key_down(event: KeyboardEvent): void {
    const direction = ARROWS[event.key];
    if (direction === undefined) return;
    if (event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
    if (takes_text(event.target) || document.querySelector('.modal-overlay') !== null) return;
    if (!this.options.canMove()) return;
    event.preventDefault();
    if (event.repeat || this.#held.has(direction)) return;
    this.#held.add(direction);
    this.#update();
  }

  key_up(event: KeyboardEvent): void {
    const direction = ARROWS[event.key];
    if (direction === undefined || !this.#held.delete(direction)) return;
    this.#update();
  }

  /** After each render: a key drive whose channel can no longer move is let go. */
  redraw(): void {
    if (this.#current !== null && !this.options.canMove()) this.release_all();
  }

  release_all(): void {
    this.#held.clear();
    this.#update();
  }

  #update(): void {
    const direction = key_direction(this.#held);
    if (direction === this.#current) return;
    const { drive } = this.options;
    const target = drive.panTiltTarget;
    if (target !== null && target !== this.options.selected()) drive.stop();
    this.#current = direction;
    if (direction === null) drive.stop();
    else drive.start(direction);
    this.options.showPressed(direction);
  }
}
