// A button that acts while it is held: onPress when pressed, onRelease exactly
// once when let go, however the press ends.
import { el, type RedrawList } from './dom';
import { capture_pointer, ReleaseGuard } from './release_guard';

/**
 * The held state of a press-and-hold control: pressed with the primary
 * button, released once by the element's own pointer events, the loss of
 * capture, a context menu or the release guard.
 */
export class HoldState {
  private held = false;
  private readonly guard = new ReleaseGuard(() => this.release());

  constructor(
    private readonly element: HTMLButtonElement,
    private readonly on_press: (event: PointerEvent) => void,
    private readonly on_release: () => void,
  ) {
    element.addEventListener('pointerdown', (event) => {
      if (this.held || event.button !== 0 || element.disabled) return;
      capture_pointer(element, event);
      this.held = true;
      element.classList.add('pressed');
      this.guard.arm();
      this.on_press(event);
    });
    for (const name of ['pointerup', 'pointercancel', 'lostpointercapture'] as const) {
      element.addEventListener(name, () => this.release());
    }
    element.addEventListener('contextmenu', (event) => {
      event.preventDefault();
      this.release();
    });
  }

  get pressed(): boolean {
    return this.held;
  }

  release(): void {
    if (!this.held) return;
    this.held = false;
    this.element.classList.remove('pressed');
    this.guard.disarm();
    this.on_release();
  }
}

export interface HoldButtonOptions {
  text: string;
  enabled: () => boolean;
  onPress: () => void;
  onRelease: () => void;
  extraClass?: string;
}

export function HoldButton(redraw: RedrawList, options: HoldButtonOptions): HTMLButtonElement {
  const button = el('button', options.extraClass ? `console hold ${options.extraClass}` : 'console hold', options.text);
  button.type = 'button';
  const hold = new HoldState(button, () => options.onPress(), () => options.onRelease());
  const update = (): void => {
    button.disabled = !options.enabled();
    if (button.disabled) hold.release();
  };
  update();
  redraw.push(update);
  return button;
}
