// Lets go of a held control however the press ends: the button released
// outside the window, the window losing focus, a context menu, or the page
// being hidden. The listeners sit on the window in the capture phase, so they
// hear the event before any element does.

const WINDOW_EVENTS = ['pointerup', 'pointercancel', 'blur', 'contextmenu'] as const;

export class ReleaseGuard {
  private armed = false;
  // Only the window's own blur counts: an element losing the focus (as one
  // does when the press moves the focus to the held button) does not.
  private readonly listener = (event: Event): void => {
    if (event.type !== 'blur' || event.target === window) this.release();
  };

  constructor(private readonly release: () => void) {}

  arm(): void {
    if (this.armed) return;
    this.armed = true;
    for (const name of WINDOW_EVENTS) window.addEventListener(name, this.listener, { capture: true });
    document.addEventListener('visibilitychange', this.listener, { capture: true });
  }

  disarm(): void {
    if (!this.armed) return;
    this.armed = false;
    for (const name of WINDOW_EVENTS) window.removeEventListener(name, this.listener, { capture: true });
    document.removeEventListener('visibilitychange', this.listener, { capture: true });
  }
}

/** Captures the pointer for `element`; a pointer that is already gone cannot be captured and is left alone. */
export function capture_pointer(element: Element, event: PointerEvent): void {
  try {
    element.setPointerCapture?.(event.pointerId);
  } catch {
    // The pointer ended before the capture: the release guard still ends the press.
  }
}
