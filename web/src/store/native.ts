// The native commands and events with their argument, reply and payload
// types, and the one typed way to call and to listen. Views and the store go
// through a NativeSide so that tests can put a scripted one in its place.
import { invoke_native, listen_event, type PageChannel } from '../bridge';
import type {
  Action,
  AlbumInfo,
  AlbumProgress,
  AlbumTarget,
  AudioChange,
  CameraAudioState,
  CameraLinkReading,
  CameraState,
  CameraStreamState,
  ChannelConfig,
  ChannelState,
  ClipEntry,
  ControlConfig,
  ControlStatus,
  Desk,
  DiscoveryResult,
  MidiControlMap,
  MidiLearned,
  MidiReply,
  MidiStatus,
  NdiLevel,
  NdiSource,
  RecallReply,
  RecordingConfig,
  RecordingStatus,
  ShowState,
  Speeds,
  StreamChange,
  StreamStatus,
  TallyConfig,
  TallyReply,
  TallySnapshot,
  ViewMode,
} from './native_types';

type None = Record<string, never>;
type Index = { index: number };

/** Every native command the page calls: its named arguments and its reply. */
export interface NativeCommands {
  // Desk and show.
  get_desk: { args: None; reply: Desk };
  apply_configs: { args: { configs: ChannelConfig[] }; reply: Desk };
  set_view_mode: { args: { mode: ViewMode }; reply: null };
  set_speeds: { args: { speeds: Speeds }; reply: Speeds };
  set_preset_tracking_delay: { args: { seconds: number }; reply: number };
  set_armed: { args: Index & { armed: boolean }; reply: Desk };
  set_exp_recall: { args: Index & { enabled: boolean }; reply: Desk };
  show_state: { args: None; reply: ShowState };
  new_show: { args: None; reply: ShowState };
  open_show: { args: { path: string }; reply: ShowState };
  save_show: { args: { path: string | null }; reply: ShowState };
  // Channels and actions.
  snapshot_all: { args: None; reply: ChannelState[] };
  act: { args: Index & { action: Action }; reply: null };
  connect_channel: { args: Index; reply: null };
  disconnect_channel: { args: Index; reply: null };
  connect_all: { args: None; reply: null };
  set_selected: { args: Index; reply: null };
  set_locked: { args: { locked: boolean }; reply: null };
  // Camera state.
  store_camera_state: { args: None; reply: Desk };
  recall_camera_state: { args: None; reply: RecallReply };
  // Tally.
  get_tally: { args: None; reply: TallyReply };
  apply_tally: { args: { config: TallyConfig }; reply: null };
  reconnect_tally: { args: None; reply: null };
  // MIDI and the control port.
  get_midi: { args: None; reply: MidiReply };
  midi_learn: { args: { slot: number }; reply: null };
  midi_cancel_learn: { args: None; reply: null };
  set_midi_map: { args: { map: MidiControlMap }; reply: null };
  control_status: { args: None; reply: ControlStatus };
  set_control: { args: { config: ControlConfig }; reply: ControlStatus };
  // Camera search.
  discover_cameras: { args: { skip: string[] }; reply: DiscoveryResult };
  // NDI preview and log.
  ndi_log: { args: { line: string }; reply: null };
  ndi_sources: { args: None; reply: NdiSource[] };
  ndi_start: { args: { onFrame: PageChannel }; reply: null };
  ndi_stop: { args: None; reply: null };
  ndi_alive: { args: None; reply: null };
  ndi_set_layout: { args: { layout: number }; reply: null };
  ndi_set_peaking: { args: { level: number }; reply: null };
  // NDI recording.
  rec_get_config: { args: None; reply: RecordingConfig };
  rec_set_config: { args: { config: RecordingConfig }; reply: RecordingConfig };
  rec_set_armed: { args: Index & { armed: boolean }; reply: null };
  rec_status: { args: None; reply: RecordingStatus };
  rec_start: { args: None; reply: null };
  rec_stop: { args: None; reply: null };
  rec_open_settings: { args: None; reply: null };
  // Camera features.
  audio_all: { args: None; reply: (CameraAudioState | null)[] };
  stream_all: { args: None; reply: (CameraStreamState | null)[] };
  link_all: { args: None; reply: (CameraLinkReading | null)[] };
  audio_set: { args: Index & { change: AudioChange }; reply: CameraAudioState };
  stream_set: { args: Index & { change: StreamChange }; reply: CameraStreamState };
  link_test: { args: Index; reply: CameraLinkReading };
  album_open: { args: Index; reply: null };
  album_target: { args: Index; reply: AlbumTarget };
  album_info: { args: Index; reply: AlbumInfo };
  album_list: { args: Index & { offset: number; count: number }; reply: ClipEntry[] };
  album_download: {
    args: Index & { path: string; preview: boolean; dir: string; name: string | null };
    reply: null;
  };
  album_delete: { args: Index & { paths: string[] }; reply: null };
  album_format: { args: Index; reply: null };
}

/** Every native event the page hears, with its payload. */
export interface NativeEvents {
  menu: string;
  'show-state': ShowState;
  'desk-reloaded': unknown;
  locked: boolean;
  'control-status': ControlStatus;
  'camera-state-loaded': CameraState | null;
  'show-error': string;
  'channel-state': { index: number; state: ChannelState };
  'audio-state': { index: number; audio: CameraAudioState | null };
  'stream-state': { index: number; stream: CameraStreamState | null };
  'link-state': { index: number; link: CameraLinkReading | null };
  'recording-stopped-unexpectedly': number;
  tally: TallySnapshot;
  'midi-status': MidiStatus;
  'midi-learned': MidiLearned;
  selected: number;
  'ndi-levels': (NdiLevel | null)[];
  'ndi-status': { streams: StreamStatus[] };
  'rec-config': RecordingConfig;
  'rec-status': RecordingStatus;
  'album-progress': AlbumProgress;
}

export type CommandName = keyof NativeCommands;
export type EventName = keyof NativeEvents;
export type CommandArgs<K extends CommandName> = NativeCommands[K]['args'];
export type CommandReply<K extends CommandName> = NativeCommands[K]['reply'];

/** What the page needs of the native side: calling a command and hearing an event. */
export interface NativeSide {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Resolves with the unsubscribe operation once the subscription stands. */
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
}

/** The application's native side, through the page bridge. */
export const shell_native: NativeSide = {
  invoke: (command, args) => invoke_native(command, args),
  listen: (event, handler) => listen_event(event, (message) => handler(message.payload)),
};

// A command without arguments may be called without an argument object.
type ArgsParameter<K extends CommandName> = None extends CommandArgs<K> ? [args?: CommandArgs<K>] : [args: CommandArgs<K>];

/** Calls a native command with its typed arguments; resolves with its typed reply. */
export function call<K extends CommandName>(
  native: NativeSide,
  command: K,
  ...[args]: ArgsParameter<K>
): Promise<CommandReply<K>> {
  return native.invoke(command, (args ?? {}) as Record<string, unknown>) as Promise<CommandReply<K>>;
}

/** Subscribes to a native event with a handler of its typed payload. */
export function listen<K extends EventName>(
  native: NativeSide,
  event: K,
  handler: (payload: NativeEvents[K]) => void,
): Promise<() => void> {
  return native.listen(event, (payload) => handler(payload as NativeEvents[K]));
}

/** Writes a line to the shared native log; a failure is ignored. */
export function log_line(native: NativeSide, line: string): void {
  call(native, 'ndi_log', { line }).catch(() => {});
}
