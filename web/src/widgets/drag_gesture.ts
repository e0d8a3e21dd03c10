// One pointer drag on a slider or fader, from pointer-down to its end. The
// drag ends on pointer-up or pointer-cancel on the element, on the loss of
// its pointer capture, and through the release guard (released outside the
// window, focus lost, page hidden, or the element taken out of the page
// mid-drag). Every start is matched by exactly one end.
import { capture_pointer, ReleaseGuard } from './release_guard';

export class DragGesture {
  private active = false;
  private readonly guard = new ReleaseGuard(() => this.end());

  /** `on_move` runs for pointer moves during the drag; `on_end` once when it ends. */
  constructor(
    private readonly element: HTMLElement,
    private readonly on_move: (event: PointerEvent) => void,
    private readonly on_end: () => void,
  ) {
    element.addEventListener('pointermove', (event) => {
      if (this.active) on_move(event);
    });
    for (const name of ['pointerup', 'pointercancel', 'lostpointercapture'] as const) {
      element.addEventListener(name, () => this.end());
    }
  }

  get dragging(): boolean {
    return this.active;
  }

  /** Starts a drag with the pressed pointer; false when one is already under way. */
  begin(event: PointerEvent): boolean {
    if (this.active) return false;
    this.active = true;
    this.guard.arm();
    capture_pointer(this.element, event);
    return true;
  }

  /** Handles the pointer of a started drag as a move. */
  move(event: PointerEvent): void {
    if (this.active) this.on_move(event);
  }

  end(): void {
    if (!this.active) return;
    this.active = false;
    this.guard.disarm();
    this.on_end();
  }
}
