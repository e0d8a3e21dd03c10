// Clip and card records for the clips window's tests.
import type { AlbumInfo, ClipEntry } from '../../../web/src/store/native_types';

export const MIB = 1024 ** 2;
export const GIB = 1024 ** 3;

/** Clip n: 100 MB with a 10 MB preview, 1080p25 H.264, started n minutes before the first. */
export const clip = (n: number, change: Partial<ClipEntry> = {}): ClipEntry => ({
  path: `100MEDIA/VID_${String(n).padStart(4, '0')}.MP4`,
  durationMs: 61_000,
  started: 1_780_000_000 - n * 60,
  size: 100 * MIB,
  previewSize: 10 * MIB,
  width: 1920,
  height: 1080,
  framerate: 25,
  codec: 'h264',
  ...change,
});

/** A 64 GB card with 12 GB free and 45 clips. */
export const card = (change: Partial<AlbumInfo> = {}): AlbumInfo => ({
  present: true,
  clipCount: 45,
  pictureCount: 0,
  totalBytes: 64 * GIB,
  freeBytes: 12 * GIB,
  secondsLeft: 0,
  ...change,
});
