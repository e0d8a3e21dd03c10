// Read-only cells: readouts, steppers, feedback rows and captions that
// shorten in the 1080 layout.
import { column, el, fixed_width, read, row, section_caption, set_text, type Live, type RedrawList } from './dom';
import { IconButton } from './buttons';

export interface ReadoutCellOptions {
  value: () => string;
  caption?: string;
  /** Width in pixels; the cell sizes itself when absent. */
  width?: number;
  /** Font size of the readout in pixels. */
  fontSize?: number;
}

export function ReadoutCell(redraw: RedrawList, options: ReadoutCellOptions): HTMLDivElement {
  const cell = column('readout-cell');
  if (options.width !== undefined) fixed_width(cell, options.width);
  if (options.caption !== undefined) cell.append(section_caption(options.caption));
  const readout = el('div', 'readout');
  readout.style.fontSize = `${options.fontSize ?? 14}px`;
  cell.append(readout);
  const update = (): void => {
    set_text(readout, options.value());
  };
  update();
  redraw.push(update);
  return cell;
}

export interface StepperCellOptions {
  caption: string;
  /** The value's colour (the style variable --tint). */
  tint?: string;
  onUp: () => void;
  onDown: () => void;
  enabled: () => boolean;
  value: () => string;
  busy?: () => boolean;
}

export function StepperCell(redraw: RedrawList, options: StepperCellOptions): HTMLDivElement {
  const cell = column('stepper-cell');
  const disabled = (): boolean => !options.enabled();
  const value = el('div', 'stepper-value');
  if (options.tint !== undefined) value.style.setProperty('--tint', options.tint);
  cell.append(
    section_caption(options.caption),
    IconButton(redraw, { symbol: '▲', size: 26, onClick: options.onUp, disabled }),
    value,
    IconButton(redraw, { symbol: '▼', size: 26, onClick: options.onDown, disabled }),
  );
  const update = (): void => {
    set_text(value, options.value());
    cell.classList.toggle('disabled', disabled());
    cell.classList.toggle('busy', options.busy?.() ?? false);
  };
  update();
  redraw.push(update);
  return cell;
}

export interface FeedbackRowOptions {
  name: Live<string>;
  value: () => string;
  unsupported?: () => boolean;
}

export function FeedbackRow(redraw: RedrawList, options: FeedbackRowOptions): HTMLDivElement {
  const line = row('feedback-row');
  const name = el('span', 'fb-name');
  const value = el('span', 'fb-value');
  line.append(name, el('span', 'fb-rule'), value);
  const update = (): void => {
    set_text(name, read(options.name));
    set_text(value, options.value());
    line.classList.toggle('unsupported', options.unsupported?.() ?? false);
  };
  update();
  redraw.push(update);
  return line;
}

export interface CompactCaptionOptions {
  full: string;
  short: string;
  /** Whether the 1080 layout is on. */
  fitScreen: () => boolean;
}

export function CompactCaption(redraw: RedrawList, options: CompactCaptionOptions): HTMLSpanElement {
  const caption = section_caption(options.full);
  caption.title = options.full;
  const update = (): void => {
    caption.textContent = options.fitScreen() ? options.short : options.full;
  };
  update();
  redraw.push(update);
  return caption;
}
