// The Setup tab's rules: what the camera's audio, output and card recording
// controls may do now, and the texts of its notes, read from the store on
// every strip redraw.
import type { AudioChange, CameraAudioState, CameraStreamState, NoiseLevel, RecordingConfig, RecordingStatus } from '../store/native_types';
import type { StripStore } from './strip_types';

/** What the strip reads of the window's recording store. */
export interface StripRecording {
  status: Pick<RecordingStatus, 'recording'>;
  config: Pick<RecordingConfig, 'armed'>;
}

/** One channel as the Setup tab sees it. */
export interface SetupChannel {
  audio: CameraAudioState | null;
  stream: CameraStreamState | null;
  busy: boolean;
  error: string;
  configured: boolean;
  controllable: boolean;
  /** An NDI recording runs with this channel armed. */
  ndiRecorded: boolean;
}

export function setup_channel(store: StripStore, index: number, recording?: StripRecording): SetupChannel {
  return {
    audio: store.audio[index] ?? null,
    stream: store.stream[index] ?? null,
    busy: store.streamBusy[index] ?? false,
    error: store.streamError[index] ?? '',
    configured: store.is_configured(index),
    controllable: store.is_controllable(index),
    ndiRecorded: !!recording?.status.recording && !!recording.config.armed[index],
  };
}

export const audio_usable = (c: SetupChannel): boolean => c.audio !== null && c.controllable;
export const output_usable = (c: SetupChannel): boolean => c.stream !== null && c.controllable && !c.busy;
export const output_changeable = (c: SetupChannel): boolean => output_usable(c) && !c.ndiRecorded;

/** Why there are no audio settings; null while there are. */
export function audio_note(c: SetupChannel): string | null {
  if (c.audio !== null) return null;
  return c.configured ? "This camera's audio settings are not answering." : "Give this channel the camera's address to control its audio.";
}

/** The noise-reduction choice shown: "off" unless reduction is on. */
export function noise_choice(audio: CameraAudioState | null): string {
  return audio && audio.noiseReduction ? audio.noiseLevel : 'off';
}

/** Choosing a level turns reduction on; "off" keeps the camera's level ("weak" when none is known). */
export function noise_change(audio: CameraAudioState | null, choice: string): AudioChange {
  if (choice !== 'off') return { type: 'noise', on: true, level: choice as NoiseLevel };
  const level = (audio?.noiseLevel || 'weak') as NoiseLevel;
  return { type: 'noise', on: false, level };
}

/** The note while the camera sends a size or rate none of the buttons stands for. */
export function unknown_format_note(stream: CameraStreamState | null): string | null {
  if (!stream || (stream.height !== 0 && stream.fps !== 0)) return null;
  return `The camera is sending ${stream.resolution}. Pick a size and rate below to change it.`;
}

/** The output's status note and whether it is an error. */
export function output_status(c: SetupChannel): { text: string; error: boolean } | null {
  if (c.busy) return { text: "Changing the camera's output… a few seconds.", error: false };
  if (c.error !== '') return { text: c.error, error: true };
  if (c.ndiRecorded) return { text: 'This camera is being recorded: its output cannot be changed until you stop.', error: false };
  return null;
}

export function bitrate_text(stream: CameraStreamState | null): string {
  if (!stream || !stream.recordBitrate) return '—';
  const max = stream.recordMaxBitrate ? stream.recordMaxBitrate.toFixed(0) : '?';
  return `${stream.recordBitrate.toFixed(0)} of ${max} Mbit/s`;
}

export function best_bitrate_lit(stream: CameraStreamState | null): boolean {
  return !!stream && (stream.recordMaxBitrate ?? 0) > 0 && (stream.recordBitrate ?? 0) >= (stream.recordMaxBitrate ?? 0);
}
