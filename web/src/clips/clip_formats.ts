// The clips window's texts for counts, sizes, durations, times, names and
// clip formats: pure functions of the card's numbers.
import type { ClipEntry } from '../store/native_types';

const GIB = 1024 ** 3;
const MIB = 1024 ** 2;

const two = (value: number): string => String(value).padStart(2, '0');

/** "1 clip", else "{n} clips". */
export function count_text(count: number): string {
  return count === 1 ? '1 clip' : `${count} clips`;
}

/** Gigabytes of 1024³ bytes: one decimal below 10 GB, none from there on. */
export function card_size(bytes: number): string {
  const gigabytes = bytes / GIB;
  return bytes < 10 * GIB ? `${gigabytes.toFixed(1)} GB` : `${Math.round(gigabytes)} GB`;
}

/** The card size from 1 GB on, else whole megabytes of 1024² bytes, at least 1. */
export function file_size(bytes: number): string {
  if (bytes >= GIB) return card_size(bytes);
  return `${Math.max(1, Math.round(bytes / MIB))} MB`;
}

/** Milliseconds as "{h}:{mm}:{ss}" from an hour on, else "{m}:{ss}". */
export function duration_text(ms: number): string {
  const total = Math.round(ms / 1000);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = total % 60;
  return hours > 0 ? `${hours}:${two(minutes)}:${two(seconds)}` : `${minutes}:${two(seconds)}`;
}

/** Seconds as "{m}:{ss}" with the minutes unlimited; a time not known yet is 0. */
export function player_time(seconds: number): string {
  const total = Number.isFinite(seconds) ? Math.max(0, Math.round(seconds)) : 0;
  return `${Math.floor(total / 60)}:${two(total % 60)}`;
}

/** The local date and time of a start in Unix seconds; empty when unknown. */
export function start_time(started: number | undefined, locale?: string): string {
  if (!started) return '';
  return new Date(started * 1000).toLocaleString(locale, { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });
}

/** The part of a card path after its last "/". */
export function file_name(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

/** "{YYYY}-{MM}-{DD} {hh}.{mm}.{ss}" of a start in local time. */
export function download_stem(started: number): string {
  const at = new Date(started * 1000);
  const date = `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
  return `${date} ${two(at.getHours())}.${two(at.getMinutes())}.${two(at.getSeconds())}`;
}

/** "4K" or "{p}p", the frame rate when known, then the codec: "1080p25 h264". */
export function clip_format(clip: Pick<ClipEntry, 'width' | 'height' | 'framerate' | 'codec'>): string {
  const shorter = Math.min(clip.width, clip.height);
  const resolution = clip.height >= 2160 ? '4K' : `${shorter === 0 ? clip.height : shorter}p`;
  const rate = clip.framerate !== 0 ? String(clip.framerate) : '';
  return `${resolution}${rate} ${clip.codec}`.trim();
}

/** The bytes a copy takes: the low-resolution copy in preview mode when there is one. */
export function download_size(clip: Pick<ClipEntry, 'size' | 'previewSize'>, preview: boolean): number {
  return preview && clip.previewSize !== 0 ? clip.previewSize : clip.size;
}
