// The horizontal slider and its captioned form. A drag sends every new value
// and brackets itself with onGesture(true) and onGesture(false); values that
// arrive during a drag never move the handle.
import { DragGesture } from './drag_gesture';
import { clamp, column, el, read, row, set_text, type Live, type RedrawList } from './dom';

const HANDLE_WIDTH = 12;

/** Where `value` sits between `min` and `max`, 0..1; 0 when the range is empty. */
export function slider_fraction(value: number, min: number, max: number): number {
  return max > min ? clamp((value - min) / (max - min), 0, 1) : 0;
}

function decimals(step: number): number {
  const text = String(step);
  const point = text.indexOf('.');
  return point < 0 ? 0 : text.length - point - 1;
}

/** The value at `fraction` of the range, rounded to a multiple of `step` and kept within the range. */
export function slider_value(fraction: number, min: number, max: number, step: number): number {
  const raw = min + clamp(fraction, 0, 1) * (max - min);
  const stepped = Number((Math.round(raw / step) * step).toFixed(decimals(step)));
  return clamp(stepped, min, max);
}

export interface SliderOptions {
  min: Live<number>;
  max: Live<number>;
  step?: number;
  /** The slider's colour (the style variable --tint). */
  tint?: string;
  value: () => number;
  enabled: () => boolean;
  onChange: (value: number) => void;
  /** true when a drag starts, false when it ends. */
  onGesture?: (on: boolean) => void;
}

export function Slider(redraw: RedrawList, options: SliderOptions): HTMLDivElement {
  const slider = el('div', 'cslider');
  if (options.tint !== undefined) slider.style.setProperty('--tint', options.tint);
  const fill = el('div', 'cslider-fill');
  const handle = el('div', 'cslider-handle');
  slider.append(el('div', 'cslider-track'), fill, handle);
  const step = options.step ?? 1;

  // What the last draw placed, so that a redraw that moves nothing writes nothing.
  let placed = { fraction: Number.NaN, width: Number.NaN };
  const draw = (value: number): void => {
    const fraction = slider_fraction(value, read(options.min), read(options.max));
    const width = slider.clientWidth;
    if (fraction === placed.fraction && width === placed.width) return;
    placed = { fraction, width };
    fill.style.width = `${fraction * width}px`;
    handle.style.left = `${Math.max(0, Math.min(width - HANDLE_WIDTH, fraction * width - HANDLE_WIDTH / 2))}px`;
  };

  let last: number | undefined;
  const drag = new DragGesture(
    slider,
    (event) => {
      const rect = slider.getBoundingClientRect();
      const fraction = rect.width > 0 ? (event.clientX - rect.left) / rect.width : 0;
      const value = slider_value(fraction, read(options.min), read(options.max), step);
      if (value === last) return;
      last = value;
      draw(value);
      options.onChange(value);
    },
    () => options.onGesture?.(false),
  );
  slider.addEventListener('pointerdown', (event) => {
    if (slider.classList.contains('disabled') || !drag.begin(event)) return;
    options.onGesture?.(true);
    last = undefined;
    drag.move(event);
  });

  const update = (): void => {
    slider.classList.toggle('disabled', !options.enabled());
    if (!drag.dragging) draw(options.value());
  };
  update();
  redraw.push(update);
  return slider;
}

export interface LabeledSliderOptions extends SliderOptions {
  caption: Live<string>;
  valueText: () => string;
}

export function LabeledSlider(redraw: RedrawList, options: LabeledSliderOptions): HTMLDivElement {
  const caption = el('span', 'section-caption');
  const value = el('span', 'slider-value');
  const head = row('slider-head');
  const gap = el('span');
  gap.style.flex = '1 1 auto';
  head.append(caption, gap, value);
  const update = (): void => {
    set_text(caption, read(options.caption));
    set_text(value, options.valueText());
    value.classList.toggle('disabled', !options.enabled());
  };
  update();
  redraw.push(update);
  const labeled = column('labeled-slider');
  labeled.append(head, Slider(redraw, options));
  return labeled;
}
