// The Setup tab of a channel strip: the camera's audio input, its network
// output and its own card recording, and its clips. Built once into the
// strip's pane; every redraw re-reads the channel through setup_rules.ts.
// Audio changes go through the store's audio queue, output and recording
// changes through its stream change; what shows is what the camera reports.
import type { AudioChange, StreamChange } from '../store/native_types';
import { ConsoleButton, SegmentedControl } from '../widgets/buttons';
import { divider, el, row, section_caption, type RedrawList } from '../widgets/dom';
import { ReadoutCell } from '../widgets/readouts';
import { LabeledSlider } from '../widgets/slider';
import * as rules from './setup_rules';
import type { StripStore } from './strip_types';
import { read_each_redraw, TINTS, type TabReading } from './tab_parts';

const OUTPUT_HINT =
  "A size or rate change switches the output off for a few seconds. This is the NDI picture only — the camera's own " +
  'recording has its own settings, below. 23.98 / 29.97 / 59.94 are not accepted by the camera from outside.';
const RECORDING_HINT =
  "Quality (HD or 4K), codec and bitrate are set on every Tail 2 together, so the files of a multi-camera take match; the frame rate stays each camera's own. " +
  'Choosing a quality also sets the highest bitrate the camera takes for it. Files are MP4. H.265 is smaller or sharper at the same bitrate, ' +
  'but plays on fewer computers. Not while a camera is recording.';

interface SetupContext extends TabReading<rules.SetupChannel> {
  audio(change: AudioChange): void;
  stream(change: StreamChange): void;
}

// A note that shows `text()` and hides while it is null.
function note(scope: RedrawList, text: () => string | null, className = 'audio-note'): HTMLElement {
  const element = el('div', className);
  scope.push(() => {
    const shown = text();
    element.textContent = shown ?? '';
    element.hidden = shown === null;
  });
  return element;
}

function segments<T>(tab: SetupContext, options: readonly { value: T; label: string }[], current: () => T, enabled: () => boolean, send: (value: T) => void): HTMLElement {
  return SegmentedControl<T>(tab.scope, { options, current, enabled, onSelect: send, tint: () => TINTS.teal });
}

function audio_section(tab: SetupContext): HTMLElement[] {
  const usable = (): boolean => rules.audio_usable(tab.channel());
  const audio = () => tab.channel().audio;
  const buttons = row('setup-buttons');
  buttons.append(...mute_and_gain(tab, usable));
  return [
    note(tab.scope, () => rules.audio_note(tab.channel())),
    section_caption('Input'),
    segments(
      tab,
      [
        { value: 'micIn', label: 'MIC' },
        { value: 'LineIn', label: 'LINE' },
      ] as const,
      () => (audio()?.source ?? 'micIn') as 'micIn' | 'LineIn',
      usable,
      (source) => tab.audio({ type: 'source', source }),
    ),
    divider(),
    LabeledSlider(tab.scope, {
      caption: 'Volume',
      min: 0,
      max: 100,
      step: 1,
      tint: TINTS.teal,
      valueText: () => String(audio()?.volume ?? '—'),
      value: () => audio()?.volume ?? 0,
      enabled: usable,
      onChange: (value) => tab.audio({ type: 'volume', value }),
    }),
    buttons,
    divider(),
    section_caption('Noise reduction'),
    segments(
      tab,
      [
        { value: 'off', label: 'OFF' },
        { value: 'weak', label: 'WEAK' },
        { value: 'medium', label: 'MED' },
        { value: 'strong', label: 'STRONG' },
      ],
      () => rules.noise_choice(audio()),
      usable,
      (choice) => tab.audio(rules.noise_change(audio(), choice)),
    ),
  ];
}

function mute_and_gain(tab: SetupContext, usable: () => boolean): HTMLButtonElement[] {
  const audio = () => tab.channel().audio;
  return [
    ConsoleButton(tab.scope, {
      label: 'Mute',
      tint: 'var(--live-red)',
      active: () => audio()?.mute ?? false,
      disabled: () => !usable(),
      onClick: () => tab.audio({ type: 'mute', on: !(audio()?.mute ?? false) }),
    }),
    ConsoleButton(tab.scope, {
      label: 'Auto gain',
      tint: TINTS.amber,
      active: () => audio()?.agc ?? false,
      disabled: () => !usable(),
      onClick: () => tab.audio({ type: 'agc', on: !(audio()?.agc ?? false) }),
    }),
  ];
}

function output_section(tab: SetupContext): HTMLElement[] {
  const changeable = (): boolean => rules.output_changeable(tab.channel());
  const stream = () => tab.channel().stream;
  const status = rules.output_status;
  const status_note = note(tab.scope, () => status(tab.channel())?.text ?? null);
  tab.scope.push(() => status_note.classList.toggle('error', status(tab.channel())?.error ?? false));
  return [
    section_caption('NDI output'),
    segments(
      tab,
      [
        { value: 'ndi', label: 'NDI' },
        { value: 'off', label: 'OFF' },
        { value: 'rtsp', label: 'RTSP' },
        { value: 'srt', label: 'SRT' },
      ] as const,
      () => (stream()?.output ?? 'off') as 'ndi' | 'off' | 'rtsp' | 'srt',
      changeable,
      (value) => tab.stream({ type: 'output', value }),
    ),
    section_caption('Picture size'),
    segments(
      tab,
      [
        { value: 720, label: '720p' },
        { value: 1080, label: '1080p' },
        { value: 2160, label: '4K' },
      ] as const,
      () => (stream()?.height ?? 0) as 720 | 1080 | 2160,
      changeable,
      (value) => tab.stream({ type: 'height', value }),
    ),
    section_caption('Frame rate'),
    segments(
      tab,
      ([25, 30, 48, 50, 60] as const).map((value) => ({ value, label: String(value) })),
      () => (stream()?.fps ?? 0) as 25 | 30 | 48 | 50 | 60,
      changeable,
      (value) => tab.stream({ type: 'frameRate', value }),
    ),
    note(tab.scope, () => rules.unknown_format_note(stream())),
    status_note,
    el('div', 'audio-hint', OUTPUT_HINT),
  ];
}

function card_recording_section(tab: SetupContext): HTMLElement[] {
  const changeable = (): boolean => rules.output_changeable(tab.channel());
  const stream = () => tab.channel().stream;
  const buttons = row('setup-buttons');
  buttons.append(
    ConsoleButton(tab.scope, {
      label: 'Best bitrate',
      tooltip: 'Set the highest bitrate the camera takes at this recording size, on every Tail 2',
      compact: false,
      tint: TINTS.teal,
      active: () => rules.best_bitrate_lit(stream()),
      disabled: () => !changeable(),
      onClick: () => tab.stream({ type: 'recordBest' }),
    }),
    ConsoleButton(tab.scope, {
      label: 'Match all',
      tooltip: "Give every Tail 2 this camera's recording size and its highest bitrate",
      compact: false,
      disabled: () => !changeable(),
      onClick: () => tab.stream({ type: 'recordMatchAll' }),
    }),
  );
  return [
    section_caption('SD card recording'),
    section_caption('Quality'),
    segments(
      tab,
      [
        { value: 1080, label: 'HD' },
        { value: 2160, label: '4K' },
      ] as const,
      () => (stream()?.recordHeight ?? 0) as 1080 | 2160,
      changeable,
      (height) => tab.stream({ type: 'recordQuality', height }),
    ),
    section_caption('Codec'),
    segments(
      tab,
      [
        { value: 'h264', label: 'H.264' },
        { value: 'h265', label: 'H.265' },
      ] as const,
      () => (stream()?.recordEncoder ?? '') as 'h264' | 'h265',
      changeable,
      (value) => tab.stream({ type: 'recordCodec', value }),
    ),
    ReadoutCell(tab.scope, { caption: 'Bitrate', fontSize: 13, value: () => rules.bitrate_text(stream()) }),
    buttons,
    el('div', 'audio-hint', RECORDING_HINT),
  ];
}

/** Builds the Setup tab into `pane`; its updates join the strip's redraw list. */
export function build_setup_tab(pane: HTMLElement, store: StripStore, index: number, scope: RedrawList, recording?: rules.StripRecording): void {
  const tab: SetupContext = {
    ...read_each_redraw(scope, () => rules.setup_channel(store, index, recording)),
    audio: (change) => store.audio_change(index, change),
    stream: (change) => void store.stream_change(index, change),
  };
  const clips = ConsoleButton(scope, {
    label: 'Clips…',
    tooltip: "Play back, copy, delete the camera's recordings, or format its card",
    compact: false,
    disabled: () => !tab.channel().controllable,
    onClick: () => store.open_clips(index),
  });
  pane.append(
    ...audio_section(tab),
    divider(),
    ...output_section(tab),
    divider(),
    ...card_recording_section(tab),
    divider(),
    section_caption('SD card'),
    clips,
  );
}
