// Console buttons, square icon buttons and rows of segmented choices.
import { el, read, row, set_text, type Live, type RedrawList } from './dom';

export interface ConsoleButtonOptions {
  label: Live<string>;
  icon?: string;
  tooltip?: string;
  /** The colour the button lights up in (the style variable --lit). */
  tint?: Live<string>;
  active?: () => boolean;
  justTriggered?: () => boolean;
  disabled?: () => boolean;
  /** Gets the click so that callers can read Shift and Alt. */
  onClick: (event: MouseEvent) => void;
  compact?: boolean;
}

export function ConsoleButton(redraw: RedrawList, options: ConsoleButtonOptions): HTMLButtonElement {
  const button = el('button', options.compact === false ? 'console' : 'console compact');
  button.type = 'button';
  if (options.tooltip) button.title = options.tooltip;
  if (options.icon !== undefined) button.append(el('span', 'icon', options.icon));
  const label = el('span', 'label');
  button.append(label);
  button.addEventListener('click', (event) => {
    if (!button.disabled) options.onClick(event);
  });
  // The tint is set only when it changes: each redraw runs every update, and
  // setting an inline style, even to the same value, costs the page's thread.
  let tint: string | undefined;
  const update = (): void => {
    set_text(label, read(options.label));
    const next = options.tint === undefined ? undefined : read(options.tint);
    if (next !== undefined && next !== tint) button.style.setProperty('--lit', next);
    tint = next;
    button.classList.toggle('active', options.active?.() ?? false);
    button.classList.toggle('just-triggered', options.justTriggered?.() ?? false);
    button.disabled = options.disabled?.() ?? false;
  };
  update();
  redraw.push(update);
  return button;
}

export interface IconButtonOptions {
  symbol: string;
  onClick: () => void;
  disabled?: () => boolean;
  /** Width and height in pixels. */
  size?: number;
  tooltip?: string;
}

export function IconButton(redraw: RedrawList, options: IconButtonOptions): HTMLButtonElement {
  const button = el('button', 'console icon-button', options.symbol);
  button.type = 'button';
  const size = `${options.size ?? 26}px`;
  button.style.width = size;
  button.style.height = size;
  if (options.tooltip) button.title = options.tooltip;
  button.addEventListener('click', () => {
    if (!button.disabled) options.onClick();
  });
  const update = (): void => {
    button.disabled = options.disabled?.() ?? false;
  };
  update();
  redraw.push(update);
  return button;
}

export interface SegmentedControlOptions<T> {
  options: readonly { value: T; label: string }[];
  current: () => T;
  enabled: () => boolean;
  onSelect: (value: T) => void;
  /** The lit colour of a value; the accent colour when absent. */
  tint?: (value: T) => string;
}

export function SegmentedControl<T>(redraw: RedrawList, options: SegmentedControlOptions<T>): HTMLDivElement {
  const segments = row('mode-row');
  const tint = options.tint;
  for (const { value, label } of options.options) {
    segments.append(
      ConsoleButton(redraw, {
        label,
        tint: tint && (() => tint(value)),
        active: () => options.current() === value,
        disabled: () => !options.enabled(),
        onClick: () => options.onSelect(value),
      }),
    );
  }
  return segments;
}
