// The recording texts: elapsed time, free space and file sizes, the format
// labels and the split hint.
import type { RecordFormat, RecordingChannelStatus } from '../store/native_types';
import { two_digits } from '../widgets/values';

/** "hh:mm:ss"; the hours may have more digits. */
export function format_hms(seconds: number): string {
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor(seconds / 60) % 60;
  return [hours, minutes, seconds % 60].map(two_digits).join(':');
}

/** Free space: "250 GB" from 100 GB up, "12.3 GB" below, "—" when unknown. */
export function format_gigabytes(bytes: number | null): string {
  if (bytes === null) return '—';
  const gigabytes = bytes / 1_000_000_000;
  return `${gigabytes >= 100 ? Math.round(gigabytes) : gigabytes.toFixed(1)} GB`;
}

/** A file's size: "999 MB" below 1000 MB, "1.50 GB" from there. */
export function format_file_bytes(bytes: number): string {
  const megabytes = bytes / 1_000_000;
  return megabytes >= 1000 ? `${(megabytes / 1000).toFixed(2)} GB` : `${Math.round(megabytes)} MB`;
}

export const RECORDING_FORMATS: readonly { value: RecordFormat; label: string }[] = [
  { value: 'ndiPassthrough', label: 'NDI pass-through (.mov, lossless)' },
  { value: 'proResProxy', label: 'ProRes 422 Proxy' },
  { value: 'proResLT', label: 'ProRes 422 LT' },
  { value: 'proRes422', label: 'ProRes 422' },
  { value: 'proResHQ', label: 'ProRes 422 HQ' },
  { value: 'proRes4444', label: 'ProRes 4444' },
  { value: 'h264', label: 'H.264 (MP4)' },
  { value: 'h265', label: 'H.265 (MP4)' },
];

export const FRAME_RATES: readonly number[] = [25, 30, 50, 60];

/** The label of a stored format; a value the table does not know shows as it is. */
export function format_label(format: string): string {
  return RECORDING_FORMATS.find((entry) => entry.value === format)?.label ?? format;
}

/** "New file every" as typed: a whole number of minutes in 0..1440, 0 for anything else. */
export function split_minutes_from_text(text: string): number {
  const value = text.trim() === '' ? 0 : Number(text);
  if (!Number.isFinite(value)) return 0;
  return Math.min(1440, Math.max(0, Math.round(value)));
}

export function split_hint(minutes: number): string {
  if (minutes === 0) return '0 = one continuous file per camera, no splitting.';
  return `A new file starts every ${minutes} minute${minutes === 1 ? '' : 's'}, named “part 2”, “part 3”…`;
}

/** One armed camera's line: its number, then its recording parts or "armed". */
export function camera_line(position: number, channel: RecordingChannelStatus, recording: boolean): string {
  const parts = recording
    ? [
        channel.state,
        channel.file,
        format_file_bytes(channel.bytes),
        channel.audio ? 'audio' : 'no audio',
        channel.dropped !== 0 ? `${channel.dropped} dropped` : '',
      ]
    : ['armed'];
  return `${two_digits(position + 1)}  ${parts.filter((part) => part !== '').join(' · ')}`;
}
