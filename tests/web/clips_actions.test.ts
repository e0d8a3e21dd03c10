// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { copy_name, delete_label, delete_question, download_label, format_question, progress_text } from '../../web/src/clips/card_texts';
import { clip_key } from '../../web/src/clips/clip_keys';
import type { ClipsShell } from '../../web/src/clips/clips_model';
import type { ModalDialogOptions } from '../../web/src/modal_dialog';
import { build_clips_window, shell_clips } from '../../web/src/views/clips_window';
import { card, clip as base_clip, GIB, MIB } from './support/clips_fixture';
import { FakeNative, MemoryStorage, settle } from './support/fake_native';

const STARTED = new Date(2026, 4, 6, 14, 3, 9).getTime() / 1000;
const clip = (n: number) => base_clip(n, { started: STARTED });

describe('texts', () => {
  it.each([
    [0, 0, 'Download…', 'Delete…'],
    [1, 10 * MIB, 'Download…', 'Delete…'],
    [2, 20 * MIB, 'Download 2 clips (20 MB)…', 'Delete (2)…'],
    [12, 12 * GIB, 'Download 12 clips (12 GB)…', 'Delete (12)…'],
  ])('%d targets of %d bytes: %s and %s', (count, bytes, download, remove) => {
    expect([download_label(count, bytes), delete_label(count)]).toEqual([download, remove]);
  });

  it.each([
    ['Copying 1 of 2: VID_0001.MP4…', 50, 200, 'Copying 1 of 2: VID_0001.MP4 25%'],
    ['Copying 2 of 2: VID_0002.MP4…', 1, 3, 'Copying 2 of 2: VID_0002.MP4 33%'],
    ['Copying 1 of 1: A.MP4…', 5, 0, null],
  ])('progress of %s at %d of %d', (busy, done, total, text) => {
    expect(progress_text(busy, done, total)).toBe(text);
  });

  it('copy names, and the delete and format questions', () => {
    expect([copy_name(clip(1), 'Stage Left', true), copy_name(clip(1), 'Stage Left', false), copy_name(base_clip(1, { started: 0 }), 'X', true)]).toEqual([
      '2026-05-06 14.03.09 Stage Left 720p',
      '2026-05-06 14.03.09 Stage Left',
      null,
    ]);
    const eight = Array.from({ length: 8 }, (_, n) => clip(n + 1));
    expect(delete_question(eight, 'Stage Left').split('\n')).toEqual([
      "Delete 8 clips (800 MB) from Stage Left's SD card?",
      '',
      ...[1, 2, 3, 4, 5, 6].map((n) => `VID_000${n}.MP4`),
      '…and 2 more',
      '',
      'This cannot be undone.',
    ]);
    expect(delete_question([clip(1)], 'A').split('\n').slice(0, 3)).toEqual(["Delete 1 clip (100 MB) from A's SD card?", '', 'VID_0001.MP4']);
    const info = card({ clipCount: 3, freeBytes: 52 * GIB });
    expect(format_question('A', info)).toBe("Format A's SD card?\n\nEverything on it will be erased — 3 clips, 12 GB used. This cannot be undone.");
    expect(format_question('A', null)).toBe("Format A's SD card?\n\nEverything on it will be erased — 0 clips. This cannot be undone.");
  });

  it.each([
    [{ key: 'Escape' }, { kind: 'leave-full-screen' }],
    [{ key: 'f' }, { kind: 'full-screen' }],
    [{ key: 'F', shiftKey: true }, { kind: 'full-screen' }],
    [{ key: 'f', ctrlKey: true }, null],
    [{ key: 'F', metaKey: true }, null],
    [{ key: ' ' }, { kind: 'play' }],
    [{ key: 'ArrowRight' }, { kind: 'seek', seconds: 5 }],
    [{ key: 'ArrowLeft', shiftKey: true }, { kind: 'seek', seconds: -30 }],
    [{ key: 'M' }, { kind: 'mute' }],
    [{ key: 'k' }, null],
  ])('key %o', (press, action) => {
    expect(clip_key({ shiftKey: false, ctrlKey: false, metaKey: false, ...press })).toEqual(action);
  });
});

// The shell as a test plays it: a scripted folder dialog and confirmations,
// with every question kept.
class FakeShell implements ClipsShell {
  folders: (string | null | Error)[] = [];
  answers: boolean[] = [];
  asked: { text: string; options: ModalDialogOptions }[] = [];
  started: (string | null)[] = [];
  full = false;

  async pick_folder(start: string | null) {
    this.started.push(start);
    const next = this.folders.shift() ?? null;
    if (next instanceof Error) throw next;
    return next;
  }
  async confirm(text: string, options: ModalDialogOptions) {
    this.asked.push({ text, options });
    return this.answers.shift() ?? false;
  }
  async set_fullscreen(on: boolean) {
    this.full = on;
  }
  async is_fullscreen() {
    return this.full;
  }
}

// jsdom loads no media: the player's video plays and pauses as told.
beforeEach(() => {
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue();
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockReturnValue();
  vi.spyOn(HTMLMediaElement.prototype, 'load').mockReturnValue();
});
afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

async function open(count: number) {
  const clips = Array.from({ length: count }, (_, n) => clip(n + 1));
  const native = new FakeNative()
    .answer('album_target', { host: '127.0.0.1:8081', name: 'Stage Left' })
    .answer('album_info', card({ clipCount: count }))
    .answer('album_list', clips)
    .answer('snapshot_all', [])
    .answer('album_delete', null)
    .answer('album_format', null)
    .hold('album_download');
  const shell = new FakeShell();
  const storage = new MemoryStorage();
  const root = document.createElement('div');
  document.body.append(root);
  const model = await build_clips_window(root, native, 0, { storage, shell });
  await settle();
  const find = (selector: string) => root.querySelector<HTMLElement>(selector)!;
  const all = (selector: string) => [...root.querySelectorAll<HTMLElement>(selector)];
  const button = (label: string) => all('button').find((b) => b.textContent === label) as HTMLButtonElement;
  const check = (n: number) => all('.clips-check')[n - 1].click();
  const status = () => [find('.clips-status').textContent, find('.clips-status').classList.contains('error')];
  return { native, shell, storage, model, find, all, button, check, status };
}

describe('card actions', () => {
  it('copies the picked clips into the chosen folder with their progress, and starts there next time', async () => {
    const { native, shell, storage, button, check, status } = await open(3);
    check(1);
    check(3);
    shell.folders = ['/home/op/Clips', '/home/op/Clips'];
    button('Download 2 clips (20 MB)…').click();
    await settle();
    expect(shell.started).toEqual([null]);
    expect(storage.getItem('tavrin.clips.folder')).toBe('/home/op/Clips');
    expect(status()).toEqual(['Copying 1 of 2: VID_0001.MP4…', false]);
    expect(button('Download 2 clips (20 MB)…').disabled).toBe(true);
    native.emit('album-progress', { path: '100MEDIA/VID_0001.MP4', done: 0, total: 0 });
    native.emit('album-progress', { path: '100MEDIA/VID_0001.MP4', done: 3, total: 10 });
    expect(status()).toEqual(['Copying 1 of 2: VID_0001.MP4 30%', false]);
    // Another window's copy is not ours.
    native.emit('album-progress', { path: '100MEDIA/VID_0002.MP4', done: 9, total: 10 });
    expect(status()).toEqual(['Copying 1 of 2: VID_0001.MP4 30%', false]);
    const first = native.next_held('album_download');
    expect(first.args).toEqual({ index: 0, path: '100MEDIA/VID_0001.MP4', preview: true, dir: '/home/op/Clips', name: '2026-05-06 14.03.09 Stage Left 720p' });
    await first.resolve(null);
    expect(status()).toEqual(['Copying 2 of 2: VID_0003.MP4…', false]);
    await native.next_held('album_download').resolve(null);
    expect(status()).toEqual(['Saved 2 clips to /home/op/Clips', false]);

    button('Full quality').click();
    button('Download 2 clips (200 MB)…').click();
    await settle();
    expect(shell.started).toEqual([null, '/home/op/Clips']);
    const full = native.next_held('album_download');
    expect([full.args.preview, full.args.name]).toEqual([false, '2026-05-06 14.03.09 Stage Left']);
    await full.reject('Cannot reach 127.0.0.1:8081');
    expect(status()).toEqual(['Cannot reach 127.0.0.1:8081', true]);
    expect(native.in_flight('album_download')).toBe(0);
    expect(native.calls_of('album_download')).toHaveLength(3);
  });

  it('a cancelled or failing folder dialog copies nothing', async () => {
    const { native, shell, button, check, status } = await open(1);
    check(1);
    shell.folders = [null, new Error('no portal')];
    button('Download…').click();
    await settle();
    expect(status()).toEqual(['', false]);
    button('Download…').click();
    await settle();
    expect(status()).toEqual(['Could not open the folder picker (no portal).', true]);
    expect(native.calls_of('album_download')).toEqual([]);
  });

  it('with nothing picked the playing clip is the target; deleting asks, sends once and reads the card', async () => {
    const { native, shell, model, button, all, check, status } = await open(8);
    expect([button('Download…').disabled, button('Delete…').disabled]).toEqual([true, true]);
    all('.clips-row')[1].click();
    expect(model.playing?.path).toBe('100MEDIA/VID_0002.MP4');
    expect(all('.clips-row')[1].classList.contains('playing')).toBe(true);
    expect([button('Download…').disabled, button('Delete…').disabled]).toEqual([false, false]);
    shell.folders = ['/media/clips'];
    button('Download…').click();
    await settle();
    await native.next_held('album_download').resolve(null);
    expect(native.calls_of('album_download').map((args) => args.path)).toEqual(['100MEDIA/VID_0002.MP4']);
    expect(status()).toEqual(['Saved 1 clip to /media/clips', false]);

    for (let n = 1; n <= 8; n += 1) check(n);
    shell.answers = [true];
    button('Delete (8)…').click();
    await settle();
    expect(shell.asked[0].options).toEqual({ title: 'Delete from the camera', kind: 'warning', okLabel: 'Delete', danger: true });
    expect(shell.asked[0].text).toContain('…and 2 more');
    expect(native.calls_of('album_delete')).toEqual([{ index: 0, paths: Array.from({ length: 8 }, (_, n) => clip(n + 1).path) }]);
    expect(native.calls_of('album_info')).toHaveLength(2);
    expect(status()).toEqual(['Deleted 8 clips.', false]);
  });

  it('formats after "Continue" and the typed word, stopping the player; recording locks Format and Delete', async () => {
    const { native, shell, model, button, all, status } = await open(2);
    all('.clips-row')[0].click();
    shell.answers = [true, false];
    button('Format card…').click();
    await settle();
    expect(native.calls_of('album_format')).toEqual([]);
    shell.answers = [true, true];
    button('Format card…').click();
    await settle();
    expect(shell.asked.map(({ options }) => [options.okLabel, options.requireText])).toEqual([
      ['Continue', undefined],
      ['Format Card', 'FORMAT'],
      ['Continue', undefined],
      ['Format Card', 'FORMAT'],
    ]);
    expect(shell.asked[1].text).toBe('Last check: this erases the whole card in Stage Left.');
    expect(native.calls_of('album_format')).toEqual([{ index: 0 }]);
    expect(model.playing).toBeNull();
    expect(status()).toEqual(['The card was formatted.', false]);

    all('.clips-row')[0].click();
    native.answer('snapshot_all', [{ isRecording: true }]);
    await model.poll_recording();
    expect([button('Format card…').disabled, button('Delete…').disabled, button('Download…').disabled]).toEqual([true, true, false]);
  });

  it('the folder dialog of the shell asks for one folder, starting in the stored one', async () => {
    const open = vi.fn(async () => '/media/clips');
    Object.defineProperty(window, '__TAVRIN__', { value: { dialog: { open } }, configurable: true });
    expect([await shell_clips.pick_folder(null), await shell_clips.pick_folder('/media/a')]).toEqual(['/media/clips', '/media/clips']);
    const dialog = { title: 'Save clips to…', directory: true, multiple: false };
    expect(open.mock.calls).toEqual([[dialog], [{ ...dialog, defaultPath: '/media/a' }]]);
    delete window.__TAVRIN__;
  });

  it('full screen sets the theater layout and leaves it when a resize finds the window back', async () => {
    const { shell, model, all, find } = await open(1);
    all('.clips-row')[0].click();
    await model.set_full_screen(true);
    const app = find('.clips-header').parentElement!;
    expect([shell.full, app.classList.contains('theater')]).toEqual([true, true]);
    shell.full = false;
    await model.window_resized();
    expect([model.full_screen, app.classList.contains('theater')]).toEqual([false, false]);
    shell.set_fullscreen = () => Promise.reject(new Error('not allowed'));
    await model.set_full_screen(true);
    expect(app.classList.contains('theater')).toBe(true);
    expect(find('.clips-status').textContent).toBe('Full screen failed (not allowed).');
  });
});
