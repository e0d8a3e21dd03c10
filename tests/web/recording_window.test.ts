// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { RecordingStore } from '../../web/src/recording/recording_store';
import { PanelStore } from '../../web/src/store/panel_store';
import type { RecordingConfig } from '../../web/src/store/native_types';
import { build_main_panel } from '../../web/src/views/main_panel';
import { RecordingWindow, type RecordingWindowOptions } from '../../web/src/views/recording_window';
import { FakeNative, settle } from './support/fake_native';
import { channel_status, recording_backend, recording_status, stored_config } from './support/recording_fixture';

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

async function open_window(native: FakeNative, options: RecordingWindowOptions = { platform: 'Linux x86_64' }) {
  native.answer_with('rec_set_config', ({ config }) => config);
  const store = new RecordingStore(native);
  const view = new RecordingWindow(store, options);
  document.body.append(view.root);
  await store.recording_load();
  const find = <T extends HTMLElement = HTMLElement>(selector: string): T => view.root.querySelector<T>(selector)!;
  const all = (selector: string): HTMLElement[] => [...view.root.querySelectorAll<HTMLElement>(selector)];
  const button = (label: string, nth = 0): HTMLButtonElement =>
    all('button').filter((b) => b.textContent === label)[nth] as HTMLButtonElement;
  const sent = (): RecordingConfig[] => native.calls_of('rec_set_config').map((args) => args.config as RecordingConfig);
  return { store, view, find, all, button, sent };
}

describe('fields', () => {
  it('elsewhere than macOS: fixed format and rate; a stored Mac format shows with the way back to pass-through', async () => {
    const native = recording_backend(stored_config({ format: 'h264' }));
    const { find, all, button, sent } = await open_window(native);
    expect(all('select')).toHaveLength(0);
    expect(all('.rec-fixed').map((e) => e.textContent)).toEqual(['H.264 (MP4)', "The camera's own rate"]);
    native.emit('rec-status', recording_status({ recording: true }));
    expect(button('Use NDI pass-through').disabled).toBe(true);
    native.emit('rec-status', recording_status());
    button('Use NDI pass-through').click();
    await settle();
    expect(sent()).toEqual([stored_config({ format: 'ndiPassthrough' })]);
    expect(find('.rec-fixed').textContent).toBe('NDI pass-through (.mov)');
    expect(button('Use NDI pass-through').hidden).toBe(true);
    expect(find('.settings-intro').textContent).toContain('written exactly as the camera sent them.');
  });

  it('on macOS: format and rate drop-downs, the rate only for encoded formats', async () => {
    const native = recording_backend();
    const { all, sent } = await open_window(native, { platform: 'MacIntel' });
    const [format, rate] = all('select') as HTMLSelectElement[];
    expect(rate.disabled).toBe(true);
    format.value = 'proResHQ';
    format.dispatchEvent(new Event('change'));
    await settle();
    expect(rate.disabled).toBe(false);
    expect(all('.rec-hint')[1].textContent).toBe('every file is written at this rate, whatever the camera sends');
    rate.value = '50';
    rate.dispatchEvent(new Event('change'));
    await settle();
    expect(sent().at(-1)).toEqual(stored_config({ format: 'proResHQ', frameRate: 50 }));
  });

  it('"New file every" sends whole minutes in 0..1440 and shows what was stored', async () => {
    const native = recording_backend();
    const { find, sent } = await open_window(native);
    const input = find<HTMLInputElement>('.rec-split input');
    for (const typed of ['2000', '-5', '2.6', '']) {
      input.value = typed;
      input.dispatchEvent(new Event('input'));
      input.dispatchEvent(new Event('change'));
      await settle();
    }
    expect(sent().map((c) => c.splitMinutes)).toEqual([1440, 0, 3, 0]);
    expect(sent()[0]).toEqual(stored_config({ splitMinutes: 1440 }));
    native.emit('rec-config', stored_config({ splitMinutes: 1 }));
    expect(input.value).toBe('1');
    expect(find('.rec-split + .rec-hint').textContent).toBe(
      'A new file starts every 1 minute, named “part 2”, “part 3”…',
    );
    native.emit('rec-config', stored_config({ splitMinutes: 0 }));
    expect(find('.rec-split + .rec-hint').textContent).toBe(
      '0 = one continuous file per camera, no splitting.',
    );
  });

  it('a second quick edit waits for the first reply and builds on it; a refused one leaves the config', async () => {
    const native = recording_backend();
    const { find, button, store, sent } = await open_window(native);
    native.hold('rec_set_config');
    const input = find<HTMLInputElement>('.rec-split input');
    input.value = '5';
    input.dispatchEvent(new Event('change'));
    button('Clear', 0).click();
    await settle();
    expect(native.in_flight('rec_set_config')).toBe(1);
    await native.next_held('rec_set_config').resolve(stored_config({ splitMinutes: 5 }));
    expect(sent().at(-1)).toEqual(stored_config({ splitMinutes: 5, folderA: '' }));
    await native.next_held('rec_set_config').reject('Folder A is needed.');
    expect(store.config).toEqual(stored_config({ splitMinutes: 5 }));
    expect(find('.rec-message').textContent).toBe('Folder A is needed.');
  });
});

describe('folders', () => {
  it('A set, B unset: path, free line and "Clear"; Clear and Choose send one folder, a cancelled pick nothing', async () => {
    const native = recording_backend();
    const picks: (string | null)[] = [null, '/media/b'];
    const titles: string[] = [];
    const pick_folder = async (title: string) => {
      titles.push(title);
      return picks.shift() ?? null;
    };
    const { all, button, sent } = await open_window(native, { platform: 'Linux', pick_folder });
    native.emit('rec-status', recording_status({ freeA: 12_340_000_000 }));
    expect(all('.rec-path').map((e) => [e.textContent, e.classList.contains('empty'), e.title])).toEqual([
      ['/media/a', false, '/media/a'],
      ['Not used', true, ''],
    ]);
    expect(all('.rec-free').map((e) => e.textContent)).toEqual(['12.3 GB free', '']);
    expect(button('Clear', 1).disabled).toBe(true);

    button('Choose…', 1).click();
    await settle();
    expect(sent()).toEqual([]);
    button('Choose…', 1).click();
    await settle();
    button('Clear', 0).click();
    await settle();
    expect(titles).toEqual(['Folder B', 'Folder B']);
    expect(sent()).toEqual([stored_config({ folderB: '/media/b' }), stored_config({ folderA: '', folderB: '/media/b' })]);
    expect(all('.rec-path')[0].textContent).toBe('Not chosen');
  });
});

describe('recording', () => {
  it('a rejected start shows in the message line until the next successful change', async () => {
    const native = recording_backend().reject('rec_start', 'Choose folder A in Recording Settings first.');
    const { find, button } = await open_window(native);
    const message = find('.rec-message');
    expect(message.hidden).toBe(true);
    button('● START NDI RECORDING').click();
    await settle();
    expect([message.textContent, message.hidden]).toEqual(['Choose folder A in Recording Settings first.', false]);
    native.emit('rec-status', recording_status({ error: 'disk full' }));
    expect(message.textContent).toBe('Choose folder A in Recording Settings first.');
    button('Clear', 0).click();
    await settle();
    expect(message.textContent).toBe('disk full');
  });

  it('while recording: the stop label with the time, settings disabled, one line per armed camera', async () => {
    const native = recording_backend();
    const { find, all, button } = await open_window(native);
    expect(find('.rec-status').textContent).toBe('No camera is armed. Click the red dot on a thumbnail in the NDI layout.');
    const channels = [
      channel_status({ armed: true, state: 'recording', file: 'cam1.mov', bytes: 1_500_000_000, audio: true, dropped: 2 }),
      channel_status(),
      channel_status({ armed: true, state: 'no signal', file: 'cam3.mov', bytes: 999_400_000 }),
    ];
    native.emit('rec-status', recording_status({ recording: true, elapsedSecs: 5, channels, freeA: 250_000_000_000 }));
    expect(button('■ STOP  00:00:05').classList.contains('active')).toBe(true);
    expect(find<HTMLInputElement>('.rec-split input').disabled).toBe(true);
    expect(all('button').filter((b) => b.textContent === 'Choose…' || b.textContent === 'Clear').every((b) => b.disabled)).toBe(true);
    expect(all('.rec-free')[0].textContent).toBe('250 GB free · writing here');
    expect(all('.rec-line').map((e) => [e.textContent, e.dataset.state])).toEqual([
      ['01  recording · cam1.mov · 1.50 GB · audio · 2 dropped', 'recording'],
      ['03  no signal · cam3.mov · 999 MB · no audio', 'no signal'],
    ]);
    native.emit('rec-status', recording_status({ channels }));
    expect(all('.rec-line').map((e) => e.textContent)).toEqual(['01  armed', '03  armed']);
  });

  it('the main panel loads its own store beside the window\'s; a "rec-config" reaches both', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const native = recording_backend();
    const panel = new RecordingStore(native);
    await build_main_panel(document.createElement('div'), new PanelStore(native), panel);
    const { store } = await open_window(native);
    native.emit('rec-config', stored_config({ folderB: '/media/b' }));
    expect([panel.config.folderB, store.config.folderB]).toEqual(['/media/b', '/media/b']);
  });
});
