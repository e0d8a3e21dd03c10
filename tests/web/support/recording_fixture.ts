// Recording settings and status as the native side sends them.
import { initial_recording_config, initial_recording_status } from '../../../web/src/recording/recording_store';
import type { RecordingChannelStatus, RecordingConfig, RecordingStatus } from '../../../web/src/store/native_types';
import { FakeNative } from './fake_native';

export const stored_config = (change: Partial<RecordingConfig> = {}): RecordingConfig => ({
  ...initial_recording_config(),
  folderA: '/media/a',
  splitMinutes: 10,
  ...change,
});

export const recording_status = (change: Partial<RecordingStatus> = {}): RecordingStatus => ({
  ...initial_recording_status(),
  ...change,
});

export const channel_status = (change: Partial<RecordingChannelStatus> = {}): RecordingChannelStatus => ({
  armed: false,
  state: 'off',
  source: '',
  width: 0,
  height: 0,
  fps: 0,
  file: '',
  bytes: 0,
  part: 1,
  dropped: 0,
  audio: false,
  error: '',
  ...change,
});

/** A native side that answers the recording load with `config` and an idle status. */
export const recording_backend = (config: RecordingConfig = stored_config()): FakeNative =>
  new FakeNative().answer('rec_get_config', config).answer('rec_status', recording_status());
