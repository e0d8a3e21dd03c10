// The texts of the clips window's card actions: button labels, the delete and
// format questions, copy names and the copy progress.
import type { AlbumInfo, ClipEntry } from '../store/native_types';
import { count_text, download_stem, file_name, file_size } from './clip_formats';

const LISTED_NAMES = 6;

/** "Download {k} clips ({size})…" for more than one target, else "Download…". */
export function download_label(count: number, bytes: number): string {
  return count > 1 ? `Download ${count} clips (${file_size(bytes)})…` : 'Download…';
}

/** "Delete ({k})…" for more than one target, else "Delete…". */
export function delete_label(count: number): string {
  return count > 1 ? `Delete (${count})…` : 'Delete…';
}

/** The copy's name: the start time, the camera and " 720p" for a preview; null when the start is unknown. */
export function copy_name(clip: ClipEntry, camera: string, preview: boolean): string | null {
  if (!clip.started) return null;
  return `${download_stem(clip.started)} ${camera}${preview ? ' 720p' : ''}`;
}

/** The busy text without its closing "…" and the percentage; null while the total is unknown. */
export function progress_text(busy: string, done: number, total: number): string | null {
  if (total === 0) return null;
  return `${busy.replace(/…$/, '')} ${Math.round((done / total) * 100)}%`;
}

export function delete_question(clips: readonly ClipEntry[], camera: string): string {
  const bytes = clips.reduce((sum, clip) => sum + clip.size, 0);
  const names = clips.slice(0, LISTED_NAMES).map((clip) => file_name(clip.path));
  if (clips.length > LISTED_NAMES) names.push(`…and ${clips.length - LISTED_NAMES} more`);
  return [
    `Delete ${count_text(clips.length)} (${file_size(bytes)}) from ${camera}'s SD card?`,
    '',
    ...names,
    '',
    'This cannot be undone.',
  ].join('\n');
}

export function format_question(camera: string, info: AlbumInfo | null): string {
  const used = info ? `, ${file_size(info.totalBytes - info.freeBytes)} used` : '';
  return `Format ${camera}'s SD card?\n\nEverything on it will be erased — ${count_text(info?.clipCount ?? 0)}${used}. This cannot be undone.`;
}

export const format_last_check = (camera: string): string => `Last check: this erases the whole card in ${camera}.`;
