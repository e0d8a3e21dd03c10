// One window's copy of the NDI recording settings and status, with the few
// operations that change them. Each window has its own; the native events
// "rec-config" and "rec-status" keep the copies in step. Every operation's
// rejection becomes the message, which the views show.
import { error_text } from '../settings/builders';
import { call, listen, type NativeSide } from '../store/native';
import { CHANNEL_COUNT } from '../store/initial';
import type { RecordingConfig, RecordingStatus } from '../store/native_types';

export type RecordingListener = () => void;

export function initial_recording_config(): RecordingConfig {
  return {
    format: 'ndiPassthrough',
    frameRate: 25,
    splitMinutes: 0,
    folderA: '',
    folderB: '',
    armed: Array.from({ length: CHANNEL_COUNT }, () => false),
  };
}

export function initial_recording_status(): RecordingStatus {
  return { recording: false, elapsedSecs: 0, activeSlot: 'A', freeA: null, freeB: null, channels: [], error: '' };
}

export class RecordingStore {
  config: RecordingConfig = initial_recording_config();
  status: RecordingStatus = initial_recording_status();
  message = '';

  readonly native: NativeSide;
  readonly #listeners: RecordingListener[] = [];

  constructor(native: NativeSide) {
    this.native = native;
  }

  /** Reads config and status and follows their events; without a native side the defaults stay. */
  async recording_load(): Promise<void> {
    try {
      this.config = await call(this.native, 'rec_get_config');
      this.status = await call(this.native, 'rec_status');
      await listen(this.native, 'rec-config', (config) => {
        this.config = config;
        this.#changed();
      });
      await listen(this.native, 'rec-status', (status) => {
        this.status = status;
        this.#changed();
      });
    } catch (error) {
      console.warn('no recording backend:', error);
    }
    this.#changed();
  }

  recording_on_change(listener: RecordingListener): void {
    this.#listeners.push(listener);
  }

  /** The new flag comes back by "rec-config" and "rec-status"; nothing happens while recording. */
  async recording_set_armed(index: number, armed: boolean): Promise<void> {
    if (this.status.recording) return;
    try {
      await call(this.native, 'rec_set_armed', { index, armed });
    } catch (error) {
      this.#set_message(error);
    }
  }

  /** Sends the whole config; the stored one it resolves (sanitised) replaces ours. */
  async recording_update_config(config: RecordingConfig): Promise<void> {
    try {
      this.config = await call(this.native, 'rec_set_config', { config });
      this.message = '';
    } catch (error) {
      this.message = error_text(error);
    }
    this.#changed();
  }

  /** Stops while recording, else starts; the status comes back by "rec-status". */
  async recording_toggle(): Promise<void> {
    this.message = '';
    try {
      await call(this.native, this.status.recording ? 'rec_stop' : 'rec_start');
    } catch (error) {
      this.message = error_text(error);
    }
    this.#changed();
  }

  async recording_open_settings(): Promise<void> {
    try {
      await call(this.native, 'rec_open_settings');
    } catch (error) {
      this.#set_message(error);
    }
  }

  #set_message(error: unknown): void {
    this.message = error_text(error);
    this.#changed();
  }

  #changed(): void {
    for (const listener of [...this.#listeners]) listener();
  }
}
