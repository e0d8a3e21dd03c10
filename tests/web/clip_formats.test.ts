import { describe, expect, it } from 'vitest';
import { thumbnail_address, video_address } from '../../web/src/clips/camera_address';
import {
  card_size,
  clip_format,
  count_text,
  download_size,
  download_stem,
  duration_text,
  file_name,
  file_size,
  player_time,
  start_time,
} from '../../web/src/clips/clip_formats';
import { pick_clips } from '../../web/src/clips/clip_picking';

const GIB = 1024 ** 3;

describe('formats', () => {
  it.each([
    [2 * GIB, '2.0 GB'],
    [12 * GIB, '12 GB'],
    [10 * GIB - 1, '10.0 GB'],
    [200, '1 MB'],
    [0, '1 MB'],
    [1.5 * 1024 ** 2, '2 MB'],
    [GIB - 1, '1024 MB'],
  ])('file size of %d bytes is %s', (bytes, text) => {
    expect(file_size(bytes)).toBe(text);
  });

  it('card sizes keep one decimal below 10 GB only, even for small cards', () => {
    expect([card_size(0), card_size(GIB / 2), card_size(64 * GIB)]).toEqual(['0.0 GB', '0.5 GB', '64 GB']);
  });

  it.each([
    [3_725_000, '1:02:05'],
    [59_400, '0:59'],
    [59_500, '1:00'],
    [3_600_000, '1:00:00'],
    [0, '0:00'],
  ])('duration of %d ms is %s', (ms, text) => {
    expect(duration_text(ms)).toBe(text);
  });

  it('player time rounds and never limits the minutes; an unknown time is 0:00', () => {
    expect([player_time(65.4), player_time(3725), player_time(Number.NaN), player_time(Infinity)]).toEqual([
      '1:05',
      '62:05',
      '0:00',
      '0:00',
    ]);
  });

  it.each([
    [{ width: 1920, height: 1080, framerate: 25, codec: 'h264' }, '1080p25 h264'],
    [{ width: 3840, height: 2160, framerate: 30, codec: 'h265' }, '4K30 h265'],
    [{ width: 1080, height: 1920, framerate: 0, codec: 'h264' }, '1080p h264'],
    [{ width: 0, height: 720, framerate: 50, codec: '' }, '720p50'],
  ])('clip format of %o is %s', (clip, text) => {
    expect(clip_format(clip)).toBe(text);
  });

  it('counts, file names, download stems and sizes', () => {
    expect([count_text(1), count_text(0), count_text(45)]).toEqual(['1 clip', '0 clips', '45 clips']);
    expect([file_name('100MEDIA/VID_0001.MP4'), file_name('VID.MP4')]).toEqual(['VID_0001.MP4', 'VID.MP4']);
    expect(download_stem(new Date(2026, 2, 5, 9, 7, 3).getTime() / 1000)).toBe('2026-03-05 09.07.03');
    expect(start_time(0)).toBe('');
    expect(start_time(new Date(2026, 2, 5, 9, 7).getTime() / 1000, 'en-GB')).toBe('5 Mar, 09:07');
    const clip = { size: 900, previewSize: 100 };
    expect([download_size(clip, true), download_size(clip, false), download_size({ size: 900, previewSize: 0 }, true)]).toEqual([
      100, 900, 900,
    ]);
  });
});

describe('camera addresses', () => {
  it('builds thumbnails and clip files on the camera host, folders left plain', () => {
    expect(thumbnail_address('127.0.0.1:8081', '100MEDIA/VID_0001.MP4')).toBe(
      'http://127.0.0.1:8081/camera/album/thumbnail?path=100MEDIA/VID_0001.MP4',
    );
    expect(thumbnail_address('cam.local', '100MEDIA/A B&C#1.MP4')).toBe(
      'http://cam.local/camera/album/thumbnail?path=100MEDIA/A%20B%26C%231.MP4',
    );
    expect(video_address('[fe80::1]:81', '100MEDIA/VID 1.MP4', true)).toBe('http://[fe80::1]:81/camera/album/SD/0/LRV/100MEDIA/VID%201.MP4');
    expect(video_address('10.0.0.5', '100MEDIA/VID_0001.MP4', false)).toBe('http://10.0.0.5/camera/album/SD/0/100MEDIA/VID_0001.MP4');
  });

  it.each(['10.0.0.5/x?', 'user@host', 'host#x', '', ' cam', 'cam:port', 'cam:99999', 'fe80::1', '[cam]', 'a\\b'])(
    'host %j builds no address',
    (host) => {
      expect(thumbnail_address(host, '100MEDIA/VID_0001.MP4')).toBeNull();
      expect(video_address(host, '100MEDIA/VID_0001.MP4', true)).toBeNull();
    },
  );
});

describe('picking', () => {
  const paths = ['c1', 'c2', 'c3', 'c4', 'c5', 'c6'];
  const sorted = (set: Set<string>) => [...set].sort();

  it('a Shift-click gives the range from the anchor the clicked clip’s opposite state', () => {
    const two = pick_clips(paths, new Set(), null, 'c2', false);
    const range = pick_clips(paths, two, 'c2', 'c5', true);
    expect(sorted(range)).toEqual(['c2', 'c3', 'c4', 'c5']);
    expect(sorted(pick_clips(paths, range, 'c5', 'c3', true))).toEqual(['c2']);
    // Backwards, and from an anchor no longer listed: the clip alone.
    expect(sorted(pick_clips(paths, new Set(), 'c6', 'c4', true))).toEqual(['c4', 'c5', 'c6']);
    expect(sorted(pick_clips(paths, new Set(['c1']), 'gone', 'c3', true))).toEqual(['c1', 'c3']);
    expect(sorted(pick_clips(paths, new Set(['c1', 'c3']), 'c1', 'c3', false))).toEqual(['c1']);
  });
});
