// The recording window's settings fields: format, frame rate and file split.
// Each is a row of label, control and hint; its redraw sets them from the
// store, and a change sends the whole config with one field replaced.
import type { RecordingStore } from './recording_store';
import { FRAME_RATES, RECORDING_FORMATS, format_label, split_hint, split_minutes_from_text } from './recording_texts';
import { has_focus, option } from '../settings/builders';
import type { RecordingConfig } from '../store/native_types';
import { ConsoleButton } from '../widgets/buttons';
import { el, type RedrawList } from '../widgets/dom';

const PASSTHROUGH = 'ndiPassthrough';

/** What the fields need of the window. */
export interface FieldContext {
  store: RecordingStore;
  redraw: RedrawList;
  /** Sends the stored config with `change` applied. */
  update(change: Partial<RecordingConfig>): void;
  /** The macOS form: drop-downs for format and frame rate. */
  mac: boolean;
}

function field(label: string, control: HTMLElement, hint?: HTMLElement): HTMLDivElement {
  const row = el('div', 'rec-field');
  row.append(el('span', 'rec-label', label), control);
  if (hint) row.append(hint);
  return row;
}

export function format_field(context: FieldContext): HTMLDivElement {
  const { store, redraw } = context;
  const hint = el('div', 'rec-hint');
  const recording = (): boolean => store.status.recording;
  if (context.mac) {
    const choice = el('select');
    for (const { value, label } of RECORDING_FORMATS) choice.append(option(value, label));
    choice.addEventListener('change', () => context.update({ format: choice.value as RecordingConfig['format'] }));
    redraw.push(() => {
      choice.value = store.config.format;
      choice.disabled = recording();
      hint.textContent =
        store.config.format === PASSTHROUGH
          ? "the camera's own frames, untouched — no re-encode. .mov (SpeedHQ), plays in VLC and ffmpeg, not in QuickTime"
          : "ProRes is .mov, H.264 and H.265 are .mp4 — encoded again from the camera's picture";
    });
    return field('Format', choice, hint);
  }
  // Elsewhere only pass-through records. A format stored on a Mac shows as
  // itself, with the way back to pass-through next to it.
  const control = el('div', 'rec-format');
  const fixed = el('span', 'rec-fixed');
  const passthrough = ConsoleButton(redraw, {
    label: 'Use NDI pass-through',
    compact: false,
    disabled: recording,
    onClick: () => context.update({ format: PASSTHROUGH }),
  });
  control.append(fixed, passthrough);
  hint.textContent = "the camera's own frames, kept as they are — lossless, and nothing to choose";
  redraw.push(() => {
    const stored = store.config.format === PASSTHROUGH;
    fixed.textContent = stored ? 'NDI pass-through (.mov)' : format_label(store.config.format);
    passthrough.hidden = stored;
    hint.hidden = !stored;
  });
  return field('Format', control, hint);
}

export function frame_rate_field(context: FieldContext): HTMLDivElement {
  const { store, redraw } = context;
  if (!context.mac) {
    return field(
      'Frame rate',
      el('span', 'rec-fixed', "The camera's own rate"),
      el('div', 'rec-hint', "NDI's recorder writes the frames as they come, so the file follows the camera"),
    );
  }
  const choice = el('select');
  for (const rate of FRAME_RATES) choice.append(option(String(rate), `${rate} fps`));
  choice.addEventListener('change', () => context.update({ frameRate: Number(choice.value) }));
  const hint = el('div', 'rec-hint');
  redraw.push(() => {
    const passthrough = store.config.format === PASSTHROUGH;
    choice.value = String(store.config.frameRate);
    choice.disabled = store.status.recording || passthrough;
    hint.textContent = passthrough
      ? "the file follows the camera's own rate"
      : 'every file is written at this rate, whatever the camera sends';
  });
  return field('Frame rate', choice, hint);
}

/** "New file every": committed text becomes whole minutes in 0..1440. */
export function split_field(context: FieldContext): HTMLDivElement {
  const { store, redraw } = context;
  const input = el('input');
  input.type = 'number';
  input.min = '0';
  input.max = '1440';
  input.step = '1';
  // Text being typed is left alone; once committed the stored value shows again.
  let editing = false;
  input.addEventListener('input', () => (editing = true));
  input.addEventListener('change', () => {
    editing = false;
    context.update({ splitMinutes: split_minutes_from_text(input.value) });
  });
  const control = el('div', 'rec-split');
  control.append(input, el('span', 'rec-unit', 'minutes'));
  const hint = el('div', 'rec-hint');
  redraw.push(() => {
    if (!(editing && has_focus(input))) input.value = String(store.config.splitMinutes);
    input.disabled = store.status.recording;
    hint.textContent = split_hint(store.config.splitMinutes);
  });
  return field('New file every', control, hint);
}
