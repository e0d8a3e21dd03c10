// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { build_clips_window } from '../../web/src/views/clips_window';
import { card, clip } from './support/clips_fixture';
import { FakeNative, MemoryStorage, settle } from './support/fake_native';

// A camera whose card holds `count` clips; a page from `offset` starts one
// clip early, as when a clip was recorded between the two reads.
function camera(count = 45, info = card({ clipCount: count })): FakeNative {
  const clips = Array.from({ length: count }, (_, n) => clip(n + 1));
  return new FakeNative()
    .answer('album_target', { host: '127.0.0.1:8081', name: 'Stage Left' })
    .answer('album_info', info)
    .answer('snapshot_all', [])
    .answer_with('album_list', ({ offset, count: wanted }) => {
      const from = Math.max(0, (offset as number) - (offset === 0 ? 0 : 1));
      return clips.slice(from, from + (wanted as number));
    });
}

afterEach(() => {
  document.body.innerHTML = '';
  document.title = '';
});

async function open(native: FakeNative, storage = new MemoryStorage()) {
  const root = document.createElement('div');
  document.body.append(root);
  const model = await build_clips_window(root, native, 2, { storage });
  await settle();
  const find = (selector: string) => root.querySelector<HTMLElement>(selector)!;
  const all = (selector: string) => [...root.querySelectorAll<HTMLElement>(selector)];
  const button = (label: string) => all('button').find((b) => b.textContent === label) as HTMLButtonElement;
  const check = (n: number, shiftKey = false) => {
    all('.clips-check')[n - 1].dispatchEvent(new MouseEvent('click', { bubbles: true, shiftKey }));
  };
  const picked = () => all('.clips-row.selected').map((row) => all('.clips-row').indexOf(row) + 1);
  return { root, model, find, all, button, check, picked, storage };
}

describe('the card', () => {
  it('lists 30 clips, loads the rest once each, and tells the card line', async () => {
    const native = camera();
    const { find, all, button } = await open(native);
    expect(document.title).toBe('Clips — Stage Left');
    expect(find('.clips-title').textContent).toBe('Clips — Stage Left');
    expect(find('.clips-card').textContent).toBe('45 clips · 12 GB free of 64 GB');
    expect(all('.clips-row')).toHaveLength(30);
    expect(find('.clips-more').hidden).toBe(false);
    expect(find('.clips-picked').textContent).toBe('Click clips to pick them · Shift-click a range');
    const first = all('.clips-row')[0];
    expect(first.dataset.path).toBe('100MEDIA/VID_0001.MP4');
    expect([...first.querySelectorAll('.clips-row-text > *')].map((e) => e.textContent)).toEqual([
      'VID_0001.MP4',
      expect.any(String),
      '1:01 · 100 MB · 1080p25 h264',
    ]);
    const image = first.querySelector('img')!;
    expect([image.getAttribute('src'), image.alt, image.loading]).toEqual([
      'http://127.0.0.1:8081/camera/album/thumbnail?path=100MEDIA/VID_0001.MP4',
      '',
      'lazy',
    ]);

    button('Load more').click();
    expect(find('.clips-status').textContent).toBe('Loading…');
    expect(button('Load more').disabled).toBe(true);
    await settle();
    const paths = all('.clips-row').map((row) => row.dataset.path);
    expect(paths).toHaveLength(45);
    expect(new Set(paths).size).toBe(45);
    expect(find('.clips-more').hidden).toBe(true);
    expect(native.calls_of('album_list')).toEqual([
      { index: 2, offset: 0, count: 30 },
      { index: 2, offset: 30, count: 30 },
    ]);
  });

  it('shows the time left and the camera recording, and no card plainly', async () => {
    const native = camera(2, card({ clipCount: 2, secondsLeft: 3725 }));
    native.answer('snapshot_all', [{}, {}, { isRecording: true }]);
    const { find, model, button } = await open(native);
    expect(find('.clips-card').textContent).toBe('2 clips · 12 GB free of 64 GB · 1:02:05 of recording left · camera is recording');
    expect(button('Format card…').disabled).toBe(true);
    native.answer('snapshot_all', [{}, {}, {}]);
    await model.poll_recording();
    expect(button('Format card…').disabled).toBe(false);

    native.answer('album_info', card({ present: false, clipCount: 0 }));
    button('Refresh').click();
    await settle();
    expect(find('.clips-card').textContent).toBe('No SD card');
    expect(find('.clips-list .clips-empty').textContent).toBe('There is no SD card in this camera.');
    expect(find('.clips-more').hidden).toBe(true);
    expect(button('Format card…').disabled).toBe(true);
    expect(native.calls_of('album_list')).toHaveLength(1);
  });

  it('a failed reading forgets the card and shows its error in the list and the status line', async () => {
    const native = camera(3);
    const { find, all, button } = await open(native);
    native.reject('album_list', 'Cannot reach 127.0.0.1:8081');
    button('Refresh').click();
    await settle();
    expect(all('.clips-row')).toHaveLength(0);
    expect(find('.clips-card').textContent).toBe('Reading the card…');
    expect(find('.clips-empty').textContent).toBe('Cannot reach 127.0.0.1:8081');
    expect(find('.clips-status').textContent).toBe('Cannot reach 127.0.0.1:8081');
    expect(find('.clips-status').classList.contains('error')).toBe(true);
    native.answer('album_info', card({ clipCount: 0 })).answer('album_list', []);
    button('Refresh').click();
    await settle();
    expect([find('.clips-empty').textContent, find('.clips-status').textContent]).toEqual(['There are no clips on this card.', '']);
  });

  it('a camera without a card to look at shows only the reason', async () => {
    const native = new FakeNative().reject('album_target', 'This camera has no SD card to look at.');
    const { root } = await open(native);
    expect(document.title).toBe('Clips');
    expect(root.querySelector('.clips-app')!.children).toHaveLength(1);
    expect(root.querySelector('.clips-app > .clips-empty')!.textContent).toBe('This camera has no SD card to look at.');
    expect(native.commands()).toEqual(['album_target']);
  });
});

describe('picking and views', () => {
  it('Shift ranges from the anchor, Select all, None, and a new reading unpicks all', async () => {
    const { find, check, picked, button } = await open(camera(6));
    expect(button('None').disabled).toBe(true);
    check(2);
    check(5, true);
    expect(picked()).toEqual([2, 3, 4, 5]);
    expect(find('.clips-picked').textContent).toBe('4 picked · 40 MB');
    check(3, true);
    expect(picked()).toEqual([2]);
    button('Select all').click();
    expect(picked()).toEqual([1, 2, 3, 4, 5, 6]);
    button('None').click();
    expect(picked()).toEqual([]);
    // Without an anchor a Shift-click picks the clip alone.
    check(4, true);
    expect(picked()).toEqual([4]);
    expect((find('.clips-row.selected .clips-check') as HTMLInputElement).checked).toBe(true);
    button('Refresh').click();
    await settle();
    expect(picked()).toEqual([]);
  });

  it('the container is built again only for a new view or new paths; the view is stored', async () => {
    const storage = new MemoryStorage({ 'tavrin.clips.view': 'thumbs' });
    const { find, all, button, root } = await open(camera(4), storage);
    expect(find('.clips-body').classList.contains('wide')).toBe(true);
    const tiles = all('.clips-tile');
    expect(tiles).toHaveLength(4);
    tiles[0].dispatchEvent(new MouseEvent('click', { bubbles: true }));
    tiles[2].dispatchEvent(new MouseEvent('click', { bubbles: true, shiftKey: true }));
    expect(all('.clips-tile.selected')).toEqual(tiles.slice(0, 3));
    expect(all('.clips-tile')[0]).toBe(tiles[0]);
    expect(tiles[1].querySelector('.clips-tile-dur')!.textContent).toBe('1:01');
    button('Refresh').click();
    await settle();
    expect(all('.clips-tile')[0]).toBe(tiles[0]);

    button('List').click();
    expect(storage.getItem('tavrin.clips.view')).toBe('list');
    expect(root.querySelector('.clips-grid')).toBeNull();
    expect(all('.clips-row')).toHaveLength(4);
    expect(find('.clips-body').classList.contains('wide')).toBe(false);
  });
});
