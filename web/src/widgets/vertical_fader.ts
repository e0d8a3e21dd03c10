// The vertical fader: position 0 at the bottom to 1 at the top. Every pointer
// move of a drag is sent, with the preview text in a bubble above the handle.
import { DragGesture } from './drag_gesture';
import { clamp, el, type RedrawList } from './dom';

const HANDLE_HEIGHT = 26;
const BUBBLE_RISE = 24;
const TICKS = 11;
const MAJOR_TICKS = new Set([0, 5, 10]);

/** Handle top, fill height and bubble top for position `p` in a fader `height` pixels high. */
export function fader_geometry(p: number, height: number): { handleTop: number; fillHeight: number; bubbleTop: number } {
  const usable = Math.max(1, height - HANDLE_HEIGHT);
  const handleTop = (1 - p) * usable;
  return { handleTop, fillHeight: Math.max(0, usable * p + HANDLE_HEIGHT / 2), bubbleTop: Math.max(0, handleTop - BUBBLE_RISE) };
}

/** The position of a pointer at `y` over a fader whose rectangle starts at `top` and is `height` high. */
export function fader_position(y: number, top: number, height: number): number {
  return clamp(1 - (y - top - HANDLE_HEIGHT / 2) / Math.max(1, height - HANDLE_HEIGHT), 0, 1);
}

export interface VerticalFaderOptions {
  /** The fader's colour (the style variable --tint). */
  tint?: string;
  topLabel: () => string;
  bottomLabel: () => string;
  /** The bubble's text for a position during a drag. */
  preview: (position: number) => string;
  onChange: (position: number) => void;
  /** true when a drag starts, false when it ends. */
  onGesture?: (on: boolean) => void;
  enabled: () => boolean;
  position: () => number;
}

export function VerticalFader(redraw: RedrawList, options: VerticalFaderOptions): HTMLDivElement {
  const fader = el('div', 'vfader');
  if (options.tint !== undefined) fader.style.setProperty('--tint', options.tint);
  const ticks = el('div', 'vfader-ticks');
  const tick_labels: HTMLSpanElement[] = [];
  for (let index = 0; index < TICKS; index += 1) {
    const tick = el('div', MAJOR_TICKS.has(index) ? 'vfader-tick major' : 'vfader-tick');
    if (index === 0 || index === TICKS - 1) {
      const label = el('span', 'vfader-tick-label');
      tick.append(label);
      tick_labels.push(label);
    }
    ticks.append(tick);
  }
  const [top_label, bottom_label] = tick_labels;
  const track = el('div', 'vfader-track');
  const fill = el('div', 'vfader-fill');
  track.append(fill);
  const handle = el('div', 'vfader-handle');
  const bubble = el('div', 'vfader-bubble');
  fader.append(ticks, track, handle, bubble);

  const draw = (p: number): void => {
    const geometry = fader_geometry(p, fader.clientHeight);
    handle.style.top = `${geometry.handleTop}px`;
    fill.style.height = `${geometry.fillHeight}px`;
    bubble.style.top = `${geometry.bubbleTop}px`;
  };

  const drag = new DragGesture(
    fader,
    (event) => {
      const rect = fader.getBoundingClientRect();
      const p = fader_position(event.clientY, rect.top, rect.height);
      draw(p);
      bubble.textContent = options.preview(p);
      options.onChange(p);
    },
    () => {
      fader.classList.remove('dragging');
      options.onGesture?.(false);
    },
  );
  fader.addEventListener('pointerdown', (event) => {
    if (fader.classList.contains('disabled') || !drag.begin(event)) return;
    options.onGesture?.(true);
    fader.classList.add('dragging');
    drag.move(event);
  });

  const update = (): void => {
    top_label.textContent = options.topLabel();
    bottom_label.textContent = options.bottomLabel();
    fader.classList.toggle('disabled', !options.enabled());
    if (!drag.dragging) draw(options.position());
  };
  update();
  redraw.push(update);
  return fader;
}
