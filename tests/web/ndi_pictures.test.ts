// The NDI pictures and levels as pure steps: reading the frame channel's
// messages, one decode per stream with the newest picture winning and at
// most one draw of a canvas per display frame, the picture's size and the
// size it is shown at, the I420 to RGBA conversion, the timing report, the VU
// meter and the wheel zoom.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { frame_line, levels_line, read_ndi_message } from '../../web/src/ndi/ndi_messages';
import { NewestWins } from '../../web/src/ndi/newest_wins';
import { i420_to_rgba } from '../../web/src/ndi/i420_to_rgba';
import { fit_within, jpeg_size } from '../../web/src/ndi/picture_size';
import { new_timing, note_draw, percentile, timing_line } from '../../web/src/ndi/ndi_timing';
import { new_vu_shown, new_vu_target, vu_step } from '../../web/src/ndi/vu_meter';
import { wheel_drive, wheel_pixels, WheelZoom } from '../../web/src/ndi/wheel_zoom';

afterEach(() => vi.useRealTimers());

describe('frame channel messages', () => {
  const buffer = (bytes: number[]) => new Uint8Array(bytes).buffer;
  it.each([
    ['one byte', buffer([8]), null],
    ['levels of 6 bytes', buffer([9, 0, 2, 1, 2, 3]), null],
    [
      'levels',
      buffer([9, 2, 1, 255, 128, 64, 0]),
      { type: 'levels', slot: 2, channels: 1, peak: [255, 128], rms: [64, 0] },
    ],
    ['a picture', buffer([8, 0xff, 0xd8]), { type: 'frame', stream: 8, length: 3, kind: 'ArrayBuffer' }],
    ['stream 10', buffer([10, 1, 2, 3]), { type: 'frame', stream: 10, length: 4, kind: 'ArrayBuffer' }],
    ['a plain array', [3, 1], { type: 'frame', stream: 3, length: 2, kind: '[object Array]' }],
  ])('%s', (_, message, expected) => {
    const read = read_ndi_message(message);
    if (expected === null) return expect(read).toBeNull();
    expect(read).toMatchObject(expected);
  });

  it('reads a typed view over its own bytes only', () => {
    const whole = new Uint8Array([99, 99, 4, 7, 7, 99]);
    const read = read_ndi_message(whole.subarray(2, 5));
    expect(read).toMatchObject({ type: 'frame', stream: 4, length: 3, kind: '[object Uint8Array]' });
    expect(read?.type === 'frame' && [...read.bytes]).toEqual([4, 7, 7]);
  });

  it('says what came first in the lines written once', () => {
    const levels = read_ndi_message([9, 0, 2, 200, 190, 100, 90]);
    expect(levels?.type === 'levels' && levels_line(levels)).toBe(
      'first audio levels: camera 1, 2 channel(s), peak 200/190, average 100/90 (of 255, 255 = 0 dBFS)',
    );
    expect(frame_line(10, 4, 'ArrayBuffer')).toBe('first frame for stream 10: 4 bytes (ArrayBuffer)');
  });
});

describe('newest wins', () => {
  const FRAME = 16;
  // Decodes finish when the test says so; the clock moves when the test says so.
  function pipeline() {
    const drawn: string[] = [];
    const discarded: string[] = [];
    const decoding: { picture: string; finish: (ok?: boolean) => void }[] = [];
    let time = 1000;
    let waits: { at: number; callback: () => void }[] = [];
    const pictures = new NewestWins<string, string>(
      {
        decode: (_, picture) => new Promise((done) => decoding.push({ picture, finish: (ok = true) => done(ok ? picture : null) })),
        draw: (stream, image) => drawn.push(`${stream}:${image}@${time}`),
        discard: (image) => discarded.push(image),
        now: () => time,
        wait: (ms, callback) => waits.push({ at: time + ms, callback }),
      },
      FRAME,
    );
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
    const finish = async (ok = true) => {
      decoding.shift()!.finish(ok);
      await settle();
    };
    const advance = async (ms: number) => {
      time += ms;
      const due = waits.filter(({ at }) => at <= time);
      waits = waits.filter(({ at }) => at > time);
      due.forEach(({ callback }) => callback());
      await settle();
    };
    return { pictures, drawn, discarded, decoding, finish, advance, waiting: () => waits.length };
  }

  it('three pictures during one decode give one further draw, of the third', async () => {
    const { pictures, drawn, decoding, finish, advance } = pipeline();
    pictures.push(8, 'a');
    ['b', 'c', 'd'].forEach((picture) => pictures.push(8, picture));
    pictures.push(0, 'x');
    expect(decoding.map(({ picture }) => picture)).toEqual(['a', 'x']);
    await finish();
    await finish();
    expect(drawn).toEqual(['8:a@1000', '0:x@1000']);
    expect(decoding.map(({ picture }) => picture)).toEqual(['d']);
    await advance(FRAME);
    await finish();
    expect(drawn).toEqual(['8:a@1000', '0:x@1000', '8:d@1016']);
    expect(decoding).toHaveLength(0);
  });

  it('draws a canvas at most once a frame, each stream at its own pace', async () => {
    const { pictures, drawn, decoding, finish, advance, waiting } = pipeline();
    pictures.push(1, 'a');
    await finish();
    pictures.push(1, 'b');
    pictures.push(1, 'c');
    await advance(5);
    await finish();
    // 'b' waits for its canvas's frame; nothing more of stream 1 decodes meanwhile.
    pictures.push(1, 'd');
    expect(drawn).toEqual(['1:a@1000']);
    expect(decoding).toHaveLength(0);
    // Another stream decoded meanwhile is drawn at once: stream 1's wait holds it not.
    pictures.push(2, 'k');
    await finish();
    expect(drawn).toEqual(['1:a@1000', '2:k@1005']);
    await advance(10);
    expect(drawn).toHaveLength(2);
    await advance(1);
    expect(drawn).toEqual(['1:a@1000', '2:k@1005', '1:b@1016']);
    expect(decoding.map(({ picture }) => picture)).toEqual(['d']);
    expect(waiting()).toBe(0);
  });

  it('keeps a hidden stream\'s newest picture undecoded until it is shown', async () => {
    const { pictures, drawn, discarded, decoding, finish, advance } = pipeline();
    pictures.push(3, 'a');
    await finish();
    pictures.push(3, 'b');
    await finish();
    // 'b' waits for its frame when the canvas is hidden.
    pictures.show(3, false);
    expect(discarded).toEqual(['b']);
    pictures.push(3, 'c');
    pictures.push(3, 'd');
    await advance(FRAME);
    expect(decoding).toHaveLength(0);
    pictures.show(3, true);
    expect(decoding.map(({ picture }) => picture)).toEqual(['d']);
    // Hidden during its decode: not drawn.
    pictures.show(3, false);
    await finish();
    await advance(FRAME);
    expect(drawn).toEqual(['3:a@1000']);
    expect(discarded).toEqual(['b', 'd']);
  });

  it('drops what waits and what decodes, skips a failed decode, and starts again on the next picture', async () => {
    const { pictures, drawn, discarded, decoding, finish, advance } = pipeline();
    pictures.push(1, 'a');
    pictures.push(1, 'b');
    pictures.push(2, 'k');
    await finish();
    // 'a' is drawn and 'b' decodes when the drop comes.
    pictures.drop();
    await finish();
    await finish();
    expect(discarded).toEqual(['k', 'b']);
    pictures.push(1, 'c');
    pictures.push(1, 'd');
    await finish(false);
    expect(decoding.map(({ picture }) => picture)).toEqual(['d']);
    await finish();
    await advance(FRAME);
    expect(drawn).toEqual(['1:a@1000', '1:d@1016']);
  });
});

describe('picture size', () => {
  // Segments after the start marker: [marker, ...body]; the length is filled in.
  const jpeg = (...segments: number[][]) =>
    new Uint8Array([
      0xff,
      0xd8,
      ...segments.flatMap(([marker, ...body]) => (marker === 0xd0 ? [0xff, marker] : [0xff, marker, (body.length + 2) >> 8, (body.length + 2) & 0xff, ...body])),
    ]);
  const frame_header = (marker: number, width: number, height: number) => [marker, 8, height >> 8, height & 0xff, width >> 8, width & 0xff, 3];
  const app0 = [0xe0, ...Array(14).fill(0x4a)];
  const tables = [0xc4, 0, 1, 2, 3];
  it.each([
    ['baseline after other segments', jpeg(app0, tables, [0xd0], frame_header(0xc0, 1280, 720)), { width: 1280, height: 720 }],
    ['progressive', jpeg(frame_header(0xc2, 384, 216)), { width: 384, height: 216 }],
    ['fill bytes before a marker', new Uint8Array([0xff, 0xd8, 0xff, 0xff, ...jpeg(frame_header(0xc1, 2, 2)).subarray(3)]), { width: 2, height: 2 }],
    ['a scan before any frame header', jpeg(app0, [0xda, 0, 0]), null],
    ['ending inside the header', jpeg(frame_header(0xc0, 1280, 720)).subarray(0, 9), null],
    ['a zero height', jpeg(frame_header(0xc0, 1280, 0)), null],
    ['not a JPEG', new Uint8Array([0x89, 0x50, 0x4e, 0x47]), null],
    ['a segment shorter than its length field', jpeg([0xe1]).map((byte, at) => (at === 5 ? 1 : byte)), null],
  ])('%s', (_, bytes, size) => {
    expect(jpeg_size(bytes)).toEqual(size);
  });

  it.each([
    [{ width: 1280, height: 720 }, { width: 640, height: 480 }, { width: 640, height: 360 }],
    [{ width: 1280, height: 720 }, { width: 1920, height: 300 }, { width: 533, height: 300 }],
    [{ width: 960, height: 540 }, { width: 960, height: 540 }, null],
    [{ width: 384, height: 216 }, { width: 1000, height: 800 }, null],
    [{ width: 1280, height: 720 }, { width: 0, height: 0 }, null],
    [{ width: 1280, height: 2 }, { width: 100, height: 100 }, { width: 100, height: 1 }],
  ])('%j fits %j as %j', (picture, box, size) => {
    expect(fit_within(picture, box)).toEqual(size);
  });
});

describe('timing', () => {
  it.each([
    [[], 0.5, 0],
    [[5], 0.95, 5],
    [[4, 1, 3, 2], 0.5, 3],
    [[4, 1, 3, 2], 0.95, 4],
    [Array.from({ length: 20 }, (_, i) => 20 - i), 0.95, 20],
  ])('percentile of %j at %f is %f', (list, q, value) => {
    expect(percentile(list, q)).toBe(value);
  });

  it('writes a line from five gaps on and starts the lists again', () => {
    const timing = new_timing();
    [0, 40, 80, 120, 160].forEach((at) => note_draw(timing, at, 2.25));
    expect(timing_line(8, timing)).toBeNull();
    note_draw(timing, 210, 4);
    expect(timing.gaps).toEqual([40, 40, 40, 40, 50]);
    expect(timing_line(8, timing)).toBe(
      'timing stream 8: 23.8 fps drawn, gap p50 40 ms, p95 50 ms, max 50 ms; decode p50 2.3 ms, p95 4.0 ms',
    );
    expect(timing).toMatchObject({ gaps: [], decodes: [], last_draw: 210 });
  });
});

describe('VU meter', () => {
  it('follows the levels, holds the peak and falls back, then goes silent', () => {
    const target = new_vu_target();
    const shown = new_vu_shown();
    Object.assign(target, { rms: [0.5, 0.4], peak: [0.8, 0.6], at: 1000, channels: 2 });
    expect(vu_step(shown, target, 1000)).toEqual({
      label: 'AUDIO',
      silent: false,
      right_hidden: false,
      fill_cut: [50, 60],
      hold: [80, 60],
    });
    target.rms = [0, 0];
    target.peak = [0.1, 0.1];
    // 0.1 s later: rms falls by 0.05; the peak is held for 1.2 s.
    const later = vu_step(shown, target, 1100);
    expect(later.fill_cut[0]).toBeCloseTo(55);
    expect(later.hold[0]).toBeCloseTo(80);
    // Past the hold (and a step of at most 0.2 s) the peak falls by 0.05.
    target.at = 2400;
    const after_hold = vu_step(shown, target, 2400);
    expect(after_hold.hold[0]).toBeCloseTo(75);
    expect(after_hold.fill_cut[0]).toBeCloseTo(65);
    // A second without levels: nothing to follow.
    const stale = vu_step(shown, target, 3401);
    expect(stale).toMatchObject({ label: 'NO AUDIO', silent: true });
    expect(target).toMatchObject({ rms: [0, 0], peak: [0, 0] });
  });

  it('hides the right bar for mono and a hold mark at 0.004 or less', () => {
    const target = Object.assign(new_vu_target(), { rms: [0.2, 0], peak: [0.004, 0.5], at: 0, channels: 1 });
    expect(vu_step(new_vu_shown(), target, 0)).toMatchObject({ right_hidden: true, hold: [null, 50] });
  });
});

describe('wheel zoom', () => {
  it.each([
    // delta, mode, desk speed: direction, speed
    [48, 0, 7, { direction: -1, speed: 5 }],
    [-3, 1, 7, { direction: 1, speed: 5 }],
    [-3, 1, 4, { direction: 1, speed: 4 }],
    [1, 2, 7, { direction: -1, speed: 7 }],
    [-0.5, 0, 7, { direction: 1, speed: 1 }],
  ])('a delta of %f in mode %i with zoom speed %i', (delta, mode, speed, drive) => {
    expect(wheel_drive(wheel_pixels(delta, mode), speed)).toEqual(drive);
  });

  function zoom() {
    vi.useFakeTimers();
    const sent: [number, unknown, number][] = [];
    const wheel = new WheelZoom({ act: (index, _type, value) => sent.push([index, value, Date.now()]), now: () => Date.now() });
    return { wheel, sent, start: Date.now() };
  }

  it('sends once for like ticks, then stops twice 160 ms after the last', () => {
    const { wheel, sent, start } = zoom();
    wheel.turn(2, -48, 7);
    vi.advanceTimersByTime(100);
    wheel.turn(2, -48, 7);
    vi.advanceTimersByTime(100);
    wheel.turn(2, -30, 7);
    vi.advanceTimersByTime(1000);
    expect(sent.map(([index, value, at]) => [index, value, at - start])).toEqual([
      [2, { direction: 1, speed: 5 }, 0],
      [2, { direction: 1, speed: 3 }, 200],
      [2, { direction: 0, speed: 0 }, 360],
      [2, { direction: 0, speed: 0 }, 510],
    ]);
  });

  it('a turn over another camera stops the first one; a reversal sends at once', () => {
    const { wheel, sent } = zoom();
    wheel.turn(1, 10, 7);
    wheel.turn(1, -10, 7);
    wheel.turn(4, -10, 7);
    expect(sent.map(([index, value]) => [index, value])).toEqual([
      [1, { direction: -1, speed: 1 }],
      [1, { direction: 1, speed: 1 }],
      [1, { direction: 0, speed: 0 }],
      [4, { direction: 1, speed: 1 }],
    ]);
  });
});

describe('I420 planes to RGBA', () => {
  // A picture of 4 × 2 in one buffer: Y rows of 4, then U and V of 2 × 1.
  const planes = (luma: number[], u: number[], v: number[]) => ({
    bytes: Uint8Array.from([...luma, ...u, ...v]),
    width: 4,
    height: 2,
    layout: [
      { offset: 0, stride: 4 },
      { offset: 8, stride: 2 },
      { offset: 10, stride: 2 },
    ],
  });
  const convert = (source: ReturnType<typeof planes>, width: number, height: number) => {
    const out = { width, height, data: new Uint8ClampedArray(width * height * 4) };
    i420_to_rgba(source, out);
    return [...out.data];
  };
  const flat = (y: number, u: number, v: number) => planes(Array(8).fill(y), [u, u], [v, v]);

  it.each([
    ['grey', flat(128, 128, 128), [128, 128, 128, 255]],
    ['black', flat(0, 128, 128), [0, 0, 0, 255]],
    ['white', flat(255, 128, 128), [255, 255, 255, 255]],
    ['red, full range', flat(76, 85, 255), [254, 0, 0, 255]],
    ['blue, full range', flat(29, 255, 107), [0, 0, 254, 255]],
  ])('%s', (_, source, pixel) => {
    expect(convert(source, 4, 2)).toEqual(Array(8).fill(pixel).flat());
  });

  it('shrinks to the size drawn, each pixel from the part of the picture under it', () => {
    const halves = planes([0, 0, 255, 255, 0, 0, 255, 255], [128, 128], [128, 128]);
    expect(convert(halves, 2, 1)).toEqual([0, 0, 0, 255, 255, 255, 255, 255]);
  });
});
