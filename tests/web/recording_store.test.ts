// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { RecordingStore, initial_recording_status } from '../../web/src/recording/recording_store';
import { format_file_bytes, format_gigabytes, format_hms, split_minutes_from_text } from '../../web/src/recording/recording_texts';
import type { RecordingConfig } from '../../web/src/store/native_types';
import { FakeNative, settle } from './support/fake_native';
import { recording_backend, recording_status, stored_config } from './support/recording_fixture';

async function loaded(native: FakeNative): Promise<{ store: RecordingStore; changes: () => number }> {
  const store = new RecordingStore(native);
  let changes = 0;
  store.recording_on_change(() => (changes += 1));
  await store.recording_load();
  return { store, changes: () => changes };
}

afterEach(() => vi.restoreAllMocks());

describe('formatters', () => {
  it.each([
    [format_hms(3661), '01:01:01'],
    [format_hms(360000), '100:00:00'],
    [format_hms(5), '00:00:05'],
    [format_gigabytes(250_000_000_000), '250 GB'],
    [format_gigabytes(12_340_000_000), '12.3 GB'],
    [format_gigabytes(null), '—'],
    [format_file_bytes(999_400_000), '999 MB'],
    [format_file_bytes(1_500_000_000), '1.50 GB'],
  ])('%s is %s', (text, expected) => expect(text).toBe(expected));

  it.each([
    ['2000', 1440],
    ['-5', 0],
    ['2.6', 3],
    ['', 0],
    ['abc', 0],
  ])('"New file every" %j sends %i', (typed, minutes) => expect(split_minutes_from_text(typed)).toBe(minutes));
});

describe('RecordingStore', () => {
  it('loads config and status, then follows both events; the listeners run on each', async () => {
    const native = recording_backend();
    const { store, changes } = await loaded(native);
    expect(store.config).toEqual(stored_config());
    expect(native.subscribed).toEqual(['rec-config', 'rec-status']);
    expect(changes()).toBe(1);
    native.emit('rec-config', stored_config({ splitMinutes: 5 }));
    native.emit('rec-status', recording_status({ recording: true, elapsedSecs: 3 }));
    expect([store.config.splitMinutes, store.status.elapsedSecs, changes()]).toEqual([5, 3, 3]);
  });

  it('without rec_status it keeps the stored config, warns "no recording backend:" and subscribes to nothing', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const native = new FakeNative().answer('rec_get_config', stored_config());
    const { store, changes } = await loaded(native);
    expect(store.config).toEqual(stored_config());
    expect(store.status).toEqual(initial_recording_status());
    expect(native.subscribed).toEqual([]);
    expect(warn).toHaveBeenCalledWith('no recording backend:', 'Command rec_status not found');
    expect(changes()).toBe(1);
  });

  it('arming sends rec_set_armed and changes nothing locally; while recording it sends nothing', async () => {
    const native = recording_backend().answer('rec_set_armed', null);
    const { store } = await loaded(native);
    await store.recording_set_armed(2, true);
    expect(native.calls_of('rec_set_armed')).toEqual([{ index: 2, armed: true }]);
    expect(store.config.armed[2]).toBe(false);
    native.emit('rec-status', recording_status({ recording: true }));
    await store.recording_set_armed(3, true);
    expect(native.calls_of('rec_set_armed')).toHaveLength(1);
    native.emit('rec-status', recording_status());
    native.reject('rec_set_armed', 'Stop recording before changing the recording settings.');
    await store.recording_set_armed(3, true);
    expect(store.message).toBe('Stop recording before changing the recording settings.');
  });

  it('a settings change keeps the sanitised config it resolves; a rejection becomes the message until the next success', async () => {
    const native = recording_backend().reject('rec_set_config', 'Stop recording before changing the recording settings.');
    const { store, changes } = await loaded(native);
    await store.recording_update_config(stored_config({ splitMinutes: 20 }));
    expect([store.message, store.config.splitMinutes, changes()]).toEqual(['Stop recording before changing the recording settings.', 10, 2]);
    native.answer_with('rec_set_config', ({ config }) => ({ ...(config as RecordingConfig), folderB: '/media/b' }));
    await store.recording_update_config(stored_config({ splitMinutes: 20 }));
    expect(store.config).toEqual(stored_config({ splitMinutes: 20, folderB: '/media/b' }));
    expect(store.message).toBe('');
  });

  it('the toggle starts when idle and stops while recording, clearing the message first', async () => {
    const native = recording_backend().reject('rec_start', 'Choose folder A in Recording Settings first.').hold('rec_stop');
    const { store } = await loaded(native);
    await store.recording_toggle();
    expect(store.message).toBe('Choose folder A in Recording Settings first.');
    native.emit('rec-status', recording_status({ recording: true }));
    const stopping = store.recording_toggle();
    expect(store.message).toBe('');
    await native.next_held('rec_stop').resolve(null);
    await stopping;
    expect(native.commands().filter((c) => c === 'rec_start' || c === 'rec_stop')).toEqual(['rec_start', 'rec_stop']);
  });

  it('opening the settings window: a rejection becomes the message', async () => {
    const native = recording_backend().reject('rec_open_settings', 'no window');
    const { store, changes } = await loaded(native);
    await store.recording_open_settings();
    await settle();
    expect([store.message, changes()]).toEqual(['no window', 2]);
  });
});
