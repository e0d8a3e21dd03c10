// The records the native side sends and takes, as their JSON arrives on the
// page. Every key is read by its JSON name.

export type ViewMode = 'four' | 'eight' | 'ndi' | 'ndiGrid1' | 'ndiGrid2';
export type ProtocolKind =
  | 'obsbotTail2'
  | 'genericVisca'
  | 'panasonicAW'
  | 'katoVision'
  | 'onvif'
  | 'obsbotTailAir'
  | 'panasonicHcRop';
export type ViscaTransport = 'encapsulatedUDP' | 'rawTCP' | 'rawUDP';
export type TallyKind = 'none' | 'relvo' | 'vMix' | 'obs' | 'atem';
export type TallyState = 'off' | 'preview' | 'program';

export interface MidiBinding {
  kind: 'controlChange' | 'note';
  channel: number;
  number: number;
}

export interface ChannelConfig {
  id: number;
  name: string;
  host: string;
  port: number;
  isEnabled: boolean;
  recordArmed: boolean;
  protocolKind: ProtocolKind;
  viscaTransport: ViscaTransport;
  username: string;
  password: string;
  ndiSource: string;
  tallyKey: string | null;
  midiBinding: MidiBinding | null;
  presetTracking: Record<string, boolean>;
  presetFocus: Record<string, unknown>;
  presetAdvancedTracking: Record<string, unknown>;
  presetStored: number[];
  presetExposure: Record<string, unknown>;
  expRecallEnabled: boolean;
}

export interface Speeds {
  pan: number;
  tilt: number;
  zoom: number;
}
export type SpeedAxis = keyof Speeds;

export interface TallyConfig {
  kind: TallyKind;
  host: string;
  port: number;
  password: string;
}

export interface MidiControlMap {
  bindings: Record<string, MidiBinding>;
}

export interface ControlConfig {
  enabled: boolean;
  port: number;
}

export interface StoredCamera {
  id: number;
  name: string;
  settings: Record<string, unknown>;
}

export interface CameraState {
  takenAt: string;
  cameras: StoredCamera[];
}

export interface Desk {
  channels: ChannelConfig[];
  viewMode: ViewMode;
  speeds: Speeds;
  tally: TallyConfig;
  midiMap: MidiControlMap;
  /** Absent: enabled on port 9110. */
  control?: ControlConfig;
  cameraState?: CameraState;
  /** Absent: 1 second. */
  presetTrackingDelay?: number;
}

export interface ShowState {
  name: string;
  path: string | null;
  dirty: boolean;
}

export type ChannelStatus = 'offline' | 'connecting' | 'online' | 'failed';

export interface CardStatus {
  present: boolean;
  secondsLeft: number;
}

export interface ChannelDiagnostics {
  feedback: Record<string, string>;
  unsupported: string[];
  repliesReceived: number;
  requestsFailed: number;
  staleReplies: number;
  roundTripMs: number;
  lastReplyAt: number | null;
  lastReplyHex: string;
}

export interface ChannelState {
  status: ChannelStatus;
  statusDetail: string;
  lastError: string | null;
  exposureAuto: boolean;
  shutterCode: number;
  exposureTime: number;
  iris: number;
  iso: number;
  gainRaw: number;
  backlight: boolean;
  exposureCompensation: number;
  flicker: number;
  wbMode: number;
  colorTemperature: number;
  redGain: number;
  blueGain: number;
  rbRed: number;
  rbBlue: number;
  focusAuto: boolean;
  focusPosition: number;
  brightness: number;
  contrast: number;
  saturation: number;
  sharpness: number;
  hue: number;
  imageStyle: number;
  panDegrees: number;
  tiltDegrees: number;
  zoomRatio: number;
  wbChannel: string;
  gainLabel: string;
  shutterLabel: string;
  awLegacy: boolean;
  focusLabel: string;
  isRecording: boolean;
  recordSeconds: number;
  card: CardStatus | null;
  orientation: number;
  aiTracking: boolean;
  trackMode: number;
  trackSpeed: number;
  trackPanAuto: boolean;
  trackPanSpeed: number;
  trackPitchAuto: boolean;
  trackPitchSpeed: number;
  autoZoom: number;
  onlyMe: boolean;
  convergingShutter: boolean;
  supportsDirectShutter: boolean | null;
  lastPreset: number | null;
  diagnostics: ChannelDiagnostics;
}

export type PanTiltDirection =
  | 'up'
  | 'down'
  | 'left'
  | 'right'
  | 'upLeft'
  | 'upRight'
  | 'downLeft'
  | 'downRight'
  | 'stop';

/** Continuous zoom or focus: direction -1, 0 (stop) or 1, and speed. */
export interface SpeedDrive {
  direction: number;
  speed: number;
}

export interface PanTiltDrive {
  direction: PanTiltDirection;
  pan: number;
  tilt: number;
}

/**
 * One camera action: {type} alone for a type that carries nothing. The types
 * and their values follow the native action table, in its order (null for a
 * type without a value); a native test compares the two.
 */
export interface ActionValues {
  setExposureAuto: boolean;
  setBacklight: boolean;
  setFlicker: number;
  setExposureCompensation: number;
  setShutter: number;
  nudgeShutter: boolean;
  setExposureTime: number;
  setIris: number;
  setIso: number;
  nudgeIso: boolean;
  setGainAuto: boolean;
  setWbMode: number;
  setWbChannel: string;
  onePushWb: null;
  setRedGain: number;
  setBlueGain: number;
  setColorTemperature: number;
  nudgeColorTemperature: boolean;
  setFocusAuto: boolean;
  setFocusPosition: number;
  stepFocus: boolean;
  onePushAf: null;
  setBrightness: number;
  setContrast: number;
  setSaturation: number;
  setSharpness: number;
  setHue: number;
  setImageStyle: number;
  setZoom: number;
  zoomDrive: SpeedDrive;
  focusDrive: SpeedDrive;
  drivePanTilt: PanTiltDrive;
  confirmPtzSpeed: null;
  home: null;
  recallPreset: number;
  storePreset: number;
  clearPreset: number;
  setRecording: boolean;
  setOrientation: number;
  setAiTracking: boolean;
  setTrackMode: number;
  setTrackSpeed: number;
  setAutoZoom: number;
  setOnlyMe: boolean;
  setInteracting: boolean;
}

export type ActionType = keyof ActionValues;

/** An action as the `act` command takes it; a type that carries nothing has no value. */
export type Action = {
  [T in ActionType]: ActionValues[T] extends null ? { type: T } : { type: T; value: ActionValues[T] };
}[ActionType];

/** What follows an action's type in a call: its value, or nothing. */
export type ActionArgs<T extends ActionType> = ActionValues[T] extends null ? [] : [value: ActionValues[T]];

/** The action types whose value is a `V`. */
export type ActionTypeOf<V> = { [T in ActionType]: ActionValues[T] extends V ? T : never }[ActionType];

export interface TallySnapshot {
  status: string;
  states: Record<string, TallyState>;
  discoveredRelvo: string[];
}

export interface TallyReply {
  config: TallyConfig;
  snapshot: TallySnapshot;
}

export interface ControlStatus {
  listening: boolean;
  port: number;
  clients: number;
  error: string | null;
  addresses: string[];
}

export interface MidiStatus {
  sources: string[];
  learningFor: number | null;
  lastReceived: string | null;
}

export interface MidiCatalogueEntry {
  key: string;
  label: string;
  group: string;
  hint: string;
}

export interface MidiReply {
  map: MidiControlMap;
  status: MidiStatus;
  catalogue: MidiCatalogueEntry[];
}

export interface MidiLearned {
  slot: number;
  binding: MidiBinding;
}

export interface CameraAudioState {
  volume: number;
  mute: boolean;
  agc: boolean;
  noiseReduction: boolean;
  noiseLevel: string;
  source: string;
}

export type NoiseLevel = 'weak' | 'medium' | 'strong';

export type AudioChange =
  | { type: 'volume'; value: number }
  | { type: 'mute'; on: boolean }
  | { type: 'agc'; on: boolean }
  | { type: 'noise'; on: boolean; level: NoiseLevel }
  | { type: 'source'; source: 'micIn' | 'LineIn' };

export interface CameraStreamState {
  output: string;
  height: number;
  fps: number;
  resolution: string;
  recordHeight: number;
  recordFps: number;
  recordResolution: string;
  recordBitrate: number | null;
  recordMaxBitrate: number | null;
  recordEncoder: string;
}

export type StreamChange =
  | { type: 'output'; value: 'ndi' | 'rtsp' | 'srt' | 'off' }
  | { type: 'height'; value: 720 | 1080 | 2160 }
  | { type: 'frameRate'; value: 25 | 30 | 48 | 50 | 60 }
  | { type: 'recordQuality'; height: 1080 | 2160 }
  | { type: 'recordBest' }
  | { type: 'recordMatchAll' }
  | { type: 'recordMatch'; height: number }
  | { type: 'recordCodec'; value: 'h264' | 'h265' };

export interface CameraLinkReading {
  medium: '' | 'eth' | 'wifi';
  mbitS: number;
  gigabit: boolean;
}

export interface AlbumTarget {
  host: string;
  name: string;
}

export interface AlbumInfo {
  present: boolean;
  clipCount: number;
  pictureCount: number;
  totalBytes: number;
  freeBytes: number;
  secondsLeft: number;
}

export interface ClipEntry {
  path: string;
  durationMs: number;
  started: number;
  size: number;
  previewSize: number;
  width: number;
  height: number;
  framerate: number;
  codec: string;
}

export interface AlbumProgress {
  path: string;
  done: number;
  total: number;
}

export interface ProtocolMatch {
  kind: ProtocolKind;
  port: number;
  viscaTransport: ViscaTransport;
  detail: string;
}

export interface DiscoveredCamera {
  host: string;
  name: string;
  matches: ProtocolMatch[];
}

export interface DiscoveryResult {
  found: DiscoveredCamera[];
  scanned: number;
  networks: string[];
}

export interface NdiSource {
  name: string;
  url: string;
}

export interface NdiLevel {
  channels: number;
  peak: [number, number];
  rms: [number, number];
}

export interface StreamStatus {
  source: string;
  connected: boolean;
  width: number;
  height: number;
  fps: number;
  shown: number;
  encodeUs: number;
  sendUs: number;
}

export type RecordFormat =
  | 'ndiPassthrough'
  | 'proResProxy'
  | 'proResLT'
  | 'proRes422'
  | 'proResHQ'
  | 'proRes4444'
  | 'h264'
  | 'h265';

export interface RecordingConfig {
  format: RecordFormat;
  frameRate: number;
  splitMinutes: number;
  folderA: string;
  folderB: string;
  armed: boolean[];
}

export interface RecordingChannelStatus {
  armed: boolean;
  state: 'recording' | 'no signal' | 'no source' | 'error' | 'off';
  source: string;
  width: number;
  height: number;
  fps: number;
  file: string;
  bytes: number;
  part: number;
  dropped: number;
  audio: boolean;
  error: string;
}

export interface RecordingStatus {
  recording: boolean;
  elapsedSecs: number;
  activeSlot: 'A' | 'B';
  freeA: number | null;
  freeB: number | null;
  channels: RecordingChannelStatus[];
  error: string;
}

export interface RecallReply {
  sent: string[];
  skipped: string[];
}
