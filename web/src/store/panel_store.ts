// The main panel's one state object: a plain copy of the desk and of the
// latest camera, tally, MIDI, remote-control and show state. Views read it
// when they draw; it changes by the load, by native events and by the
// operations below, each of which changes the store at once, redraws and
// sends its command. Every change calls the render subscribers.
import type { Action, ActionArgs, ActionType } from './native_types';
import { call, type NativeSide } from './native';
import {
  CHANNEL_COUNT,
  initial_channel_state,
  initial_control,
  initial_desk,
  initial_midi,
  initial_show,
  initial_tally,
  per_channel,
} from './initial';
import type {
  AudioChange,
  CameraAudioState,
  CameraLinkReading,
  CameraStreamState,
  ChannelConfig,
  ChannelState,
  ControlConfig,
  ControlStatus,
  Desk,
  DiscoveryResult,
  MidiBinding,
  MidiControlMap,
  MidiReply,
  NdiSource,
  RecallReply,
  ShowState,
  SpeedAxis,
  StreamChange,
  TallyConfig,
  TallyReply,
  TallyState,
  ViewMode,
} from './native_types';

/** The part of the web view's local storage the store uses. */
export interface FlagStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export type RenderSubscriber = (index?: number) => void;
export type MidiLearnedSubscriber = (slot: number, binding: MidiBinding) => void;

/**
 * What the panel does on the events that belong to other views: a menu
 * command, a failed show at start-up, a show's camera settings to offer and a
 * camera that stopped its own recording. The views that own them set these.
 */
export interface PanelHooks {
  run_menu_command(id: string): void;
  show_error(text: string): void;
  offer_camera_state(): void;
  recording_stopped(index: number): void;
}

export const SPEED_SEND_DELAY_MS = 300;
export const PRESET_TRACKING_DELAY_RANGE = { min: 0, max: 5 };

const STORAGE_KEYS = {
  detailsHidden: 'tavrin.detailsHidden',
  joystick: 'tavrin.joystick',
  fitScreen: 'tavrin.fitScreen',
} as const;

/** The cached audio state with one change applied, as the camera will hold it. */
export function apply_audio_change(audio: CameraAudioState, change: AudioChange): CameraAudioState {
  switch (change.type) {
    case 'volume':
      return { ...audio, volume: change.value };
    case 'mute':
      return { ...audio, mute: change.on };
    case 'agc':
      return { ...audio, agc: change.on };
    case 'noise':
      return { ...audio, noiseReduction: change.on, noiseLevel: change.level };
    case 'source':
      return { ...audio, source: change.source };
  }
}

// Local storage may refuse access; the flags then keep their defaults.
function read_flag(storage: FlagStorage | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// One channel's audio changes waiting to be sent, and whether a sender runs.
interface AudioLane {
  queue: AudioChange[];
  running: boolean;
}

export class PanelStore {
  desk: Desk = initial_desk();
  states: ChannelState[] = per_channel(initial_channel_state);
  audio: (CameraAudioState | null)[] = per_channel(() => null);
  stream: (CameraStreamState | null)[] = per_channel(() => null);
  streamBusy: boolean[] = per_channel(() => false);
  streamError: string[] = per_channel(() => '');
  link: (CameraLinkReading | null)[] = per_channel(() => null);
  locked = false;
  selected = 0;
  page = 0;
  tally: TallyReply = initial_tally();
  show: ShowState = initial_show();
  control: ControlStatus = initial_control();
  midi: MidiReply = initial_midi();
  detailsHidden: boolean;
  joystick: { enabled: boolean; name: string };
  fitScreen: boolean;

  hooks: PanelHooks = {
    run_menu_command: () => {},
    show_error: () => {},
    offer_camera_state: () => {},
    recording_stopped: () => {},
  };

  readonly native: NativeSide;
  readonly #storage: FlagStorage | undefined;
  readonly #render_subscribers: RenderSubscriber[] = [];
  readonly #midi_learned_subscribers: MidiLearnedSubscriber[] = [];
  readonly #audio_lanes: AudioLane[] = per_channel(() => ({ queue: [], running: false }));
  #speed_timer: ReturnType<typeof setTimeout> | undefined;

  /** The three view flags are read from `storage` now, once. */
  constructor(native: NativeSide, storage?: FlagStorage) {
    this.native = native;
    this.#storage = storage;
    this.detailsHidden = read_flag(storage, STORAGE_KEYS.detailsHidden) === '1';
    this.joystick = { enabled: read_flag(storage, STORAGE_KEYS.joystick) !== '0', name: '' };
    this.fitScreen = read_flag(storage, STORAGE_KEYS.fitScreen) === '1';
  }

  // ---- Derived values ----

  is_online(index: number): boolean {
    return this.states[index]?.status === 'online';
  }

  is_configured(index: number): boolean {
    const channel = this.desk.channels[index];
    return channel !== undefined && channel.isEnabled && channel.host.trim() !== '';
  }

  is_controllable(index: number): boolean {
    return this.is_online(index) && !this.locked;
  }

  online_count(): number {
    return this.states.filter((state) => state.status === 'online').length;
  }

  configured_count(): number {
    return this.desk.channels.filter((_, index) => this.is_configured(index)).length;
  }

  strips_per_page(mode: ViewMode = this.desk.viewMode): number {
    return mode === 'four' ? 4 : 8;
  }

  page_count(mode: ViewMode = this.desk.viewMode): number {
    return Math.max(1, CHANNEL_COUNT / this.strips_per_page(mode));
  }

  visible_channels(): number[] {
    const per_page = this.strips_per_page();
    const first = Math.min(this.page, this.page_count() - 1) * per_page;
    return Array.from({ length: per_page }, (_, offset) => first + offset);
  }

  /** The channel's tally state; null when tally is off or the channel has no key. */
  channel_tally(index: number): TallyState | null {
    if (this.tally.config.kind === 'none') return null;
    const key = this.desk.channels[index]?.tallyKey?.trim() ?? '';
    if (key === '') return null;
    return this.tally.snapshot.states[key] ?? 'off';
  }

  // ---- Render subscription ----

  subscribe(subscriber: RenderSubscriber): void {
    this.#render_subscribers.push(subscriber);
  }

  unsubscribe(subscriber: RenderSubscriber): void {
    const at = this.#render_subscribers.indexOf(subscriber);
    if (at >= 0) this.#render_subscribers.splice(at, 1);
  }

  /** Calls every subscriber now, in order; an index means only that channel changed. */
  render(index?: number): void {
    for (const subscriber of [...this.#render_subscribers]) subscriber(index);
  }

  /** Returns the unsubscribe operation. */
  subscribe_midi_learned(subscriber: MidiLearnedSubscriber): () => void {
    this.#midi_learned_subscribers.push(subscriber);
    return () => {
      const at = this.#midi_learned_subscribers.indexOf(subscriber);
      if (at >= 0) this.#midi_learned_subscribers.splice(at, 1);
    };
  }

  midi_learned(slot: number, binding: MidiBinding): void {
    for (const subscriber of [...this.#midi_learned_subscribers]) subscriber(slot, binding);
  }

  // ---- Load and reload ----

  /** The nine reads, one after the other; the first failure ends it. Does not render. */
  async load(): Promise<void> {
    const native = this.native;
    this.desk = await call(native, 'get_desk');
    const states = await call(native, 'snapshot_all');
    states.forEach((state, index) => (this.states[index] = state));
    this.tally = await call(native, 'get_tally');
    this.midi = await call(native, 'get_midi');
    this.show = await call(native, 'show_state');
    this.control = await call(native, 'control_status');
    this.audio = await call(native, 'audio_all');
    this.stream = await call(native, 'stream_all');
    this.link = await call(native, 'link_all');
  }

  async reload(): Promise<void> {
    await this.load();
    this.render();
  }

  // ---- Operations ----

  /** Runs a camera action; a failure goes to the console under the action's type. Never rejects. */
  act<T extends ActionType>(index: number, type: T, ...value: ActionArgs<T>): Promise<void> {
    return this.send_action(index, (value.length === 0 ? { type } : { type, value: value[0] }) as Action);
  }

  /** Runs `action` as act does. */
  async send_action(index: number, action: Action): Promise<void> {
    try {
      await call(this.native, 'act', { index, action });
    } catch (error) {
      console.error(action.type, error);
    }
  }

  /** Selecting the channel that is already selected does nothing. */
  select(index: number): void {
    if (index === this.selected) return;
    this.selected = index;
    this.render();
    call(this.native, 'set_selected', { index }).catch(() => {});
  }

  /** Turns `step` pages on, kept within the pages there are. */
  turn_page(step: number): void {
    this.page = Math.min(this.page_count() - 1, Math.max(0, this.page + step));
    this.render();
  }

  set_show(show: ShowState): void {
    this.show = show;
    this.render();
  }

  /** Writes the show to `path`, or to its own file when null. */
  async save_show(path: string | null): Promise<void> {
    this.set_show(await call(this.native, 'save_show', { path }));
  }

  /** The desk changes with it: reload after. */
  async open_show(path: string): Promise<void> {
    this.set_show(await call(this.native, 'open_show', { path }));
  }

  /** The desk changes with it: reload after. */
  async new_show(): Promise<void> {
    this.set_show(await call(this.native, 'new_show'));
  }

  lock(on: boolean): void {
    this.locked = on;
    this.render();
    call(this.native, 'set_locked', { locked: on }).catch(() => {});
  }

  set_joystick_enabled(on: boolean): void {
    this.joystick.enabled = on;
    this.#store_flag(STORAGE_KEYS.joystick, on);
    this.render();
  }

  set_details_hidden(on: boolean): void {
    this.detailsHidden = on;
    this.#store_flag(STORAGE_KEYS.detailsHidden, on);
    this.render();
  }

  set_fit_screen(on: boolean): void {
    this.fitScreen = on;
    this.#store_flag(STORAGE_KEYS.fitScreen, on);
    this.render();
  }

  async set_view_mode(mode: ViewMode): Promise<void> {
    this.desk.viewMode = mode;
    this.page = Math.min(this.page, this.page_count(mode) - 1);
    this.render();
    await call(this.native, 'set_view_mode', { mode });
  }

  /** Changes one axis now; the three are sent together once changes pause for 300 ms. */
  set_speed(axis: SpeedAxis, value: number): void {
    this.desk.speeds[axis] = value;
    this.render();
    clearTimeout(this.#speed_timer);
    this.#speed_timer = setTimeout(() => this.flush_speeds(), SPEED_SEND_DELAY_MS);
  }

  /** Sends a speed change still waiting for its pause at once (the window is going). */
  flush_speeds(): void {
    if (this.#speed_timer === undefined) return;
    clearTimeout(this.#speed_timer);
    this.#speed_timer = undefined;
    call(this.native, 'set_speeds', { speeds: { ...this.desk.speeds } }).catch(() => {});
  }

  set_preset_tracking_delay(seconds: number): void {
    const { min, max } = PRESET_TRACKING_DELAY_RANGE;
    const t = Math.min(max, Math.max(min, Math.round(seconds * 100) / 100));
    this.desk.presetTrackingDelay = t;
    this.render();
    call(this.native, 'set_preset_tracking_delay', { seconds: t }).catch(() => {});
  }

  async set_armed(index: number, armed: boolean): Promise<void> {
    this.desk = await call(this.native, 'set_armed', { index, armed });
    this.render();
  }

  /** The reply is the desk with the new camera state. */
  async store_camera_state(): Promise<void> {
    this.desk = await call(this.native, 'store_camera_state');
    this.render();
  }

  recall_camera_state(): Promise<RecallReply> {
    return call(this.native, 'recall_camera_state');
  }

  async set_exposure_recall(index: number, enabled: boolean): Promise<void> {
    this.desk = await call(this.native, 'set_exp_recall', { index, enabled });
    this.render();
  }

  async apply_configs(configs: ChannelConfig[]): Promise<void> {
    this.desk = await call(this.native, 'apply_configs', { configs });
    this.render();
  }

  async set_control(config: ControlConfig): Promise<void> {
    this.desk.control = config;
    this.control = await call(this.native, 'set_control', { config });
    this.render();
  }

  async apply_tally(config: TallyConfig): Promise<void> {
    this.tally.config = config;
    this.render();
    await call(this.native, 'apply_tally', { config });
  }

  async reconnect_tally(): Promise<void> {
    await call(this.native, 'reconnect_tally');
  }

  async set_midi_map(map: MidiControlMap): Promise<void> {
    this.midi.map = map;
    this.render();
    await call(this.native, 'set_midi_map', { map });
  }

  /** The new learn target comes back by "midi-status". */
  async midi_learn(slot: number): Promise<void> {
    await call(this.native, 'midi_learn', { slot });
  }

  async midi_cancel_learn(): Promise<void> {
    await call(this.native, 'midi_cancel_learn');
  }

  ndi_sources(): Promise<NdiSource[]> {
    return call(this.native, 'ndi_sources');
  }

  discover_cameras(skip: string[]): Promise<DiscoveryResult> {
    return call(this.native, 'discover_cameras', { skip });
  }

  /** Measures the camera's network link; the reading comes back by "link-state". */
  async link_test(index: number): Promise<void> {
    await call(this.native, 'link_test', { index });
  }

  /** The states come back by "channel-state". */
  async connect(index: number): Promise<void> {
    await call(this.native, 'connect_channel', { index });
  }

  async disconnect(index: number): Promise<void> {
    await call(this.native, 'disconnect_channel', { index });
  }

  async connect_all(): Promise<void> {
    await call(this.native, 'connect_all');
  }

  /**
   * Shows the change at once and queues it for the channel: at most one
   * audio_set is in flight per channel, and volume changes made meanwhile
   * collapse into the latest one.
   */
  audio_change(index: number, change: AudioChange): void {
    const audio = this.audio[index];
    if (audio === null || audio === undefined || this.locked) return;
    this.audio[index] = apply_audio_change(audio, change);
    this.render(index);
    const lane = this.#audio_lanes[index];
    const last = lane.queue.length - 1;
    if (last >= 0 && lane.queue[last].type === 'volume' && change.type === 'volume') lane.queue[last] = change;
    else lane.queue.push(change);
    if (!lane.running) void this.#send_audio_changes(index, lane);
  }

  /** Sends one stream change; a change while the last is still in flight is dropped. */
  async stream_change(index: number, change: StreamChange): Promise<void> {
    if (this.stream[index] === null || this.stream[index] === undefined || this.locked || this.streamBusy[index]) return;
    this.streamBusy[index] = true;
    this.streamError[index] = '';
    this.render(index);
    try {
      this.stream[index] = await call(this.native, 'stream_set', { index, change });
    } catch (error) {
      this.streamError[index] = String(error);
    }
    this.streamBusy[index] = false;
    this.render(index);
  }

  /** Opens the camera's clips (its card recordings); a failure goes to `failed`, by default the console. */
  open_clips(index: number, failed: (error: unknown) => void = (error) => console.error('clips', error)): void {
    call(this.native, 'album_open', { index }).catch(failed);
  }

  // ---- Internals ----

  #store_flag(key: string, on: boolean): void {
    try {
      this.#storage?.setItem(key, on ? '1' : '0');
    } catch {
      // The flag still holds for this window.
    }
  }

  async #send_audio_changes(index: number, lane: AudioLane): Promise<void> {
    lane.running = true;
    while (lane.queue.length > 0) {
      const change = lane.queue.shift() as AudioChange;
      try {
        let audio = await call(this.native, 'audio_set', { index, change });
        for (const waiting of lane.queue) audio = apply_audio_change(audio, waiting);
        this.audio[index] = audio;
      } catch (error) {
        console.error('audio', error);
        lane.queue.length = 0;
        try {
          this.audio = await call(this.native, 'audio_all');
        } catch {
          // The cached values stay until the next event or reload.
        }
      }
      this.render(index);
    }
    lane.running = false;
  }
}

