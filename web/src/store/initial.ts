// What the panel shows before the desk is loaded, and keeps showing when no
// native side answers: eight offline channels with their default names.
import type {
  ChannelConfig,
  ChannelState,
  ControlStatus,
  Desk,
  MidiReply,
  ShowState,
  TallyReply,
} from './native_types';

export const CHANNEL_COUNT = 8;

export function initial_channel_config(index: number): ChannelConfig {
  const id = index + 1;
  return {
    id,
    name: `CAM ${id}`,
    host: '',
    port: 52381,
    isEnabled: false,
    recordArmed: false,
    protocolKind: 'obsbotTail2',
    viscaTransport: 'encapsulatedUDP',
    username: '',
    password: '',
    ndiSource: '',
    tallyKey: null,
    midiBinding: null,
    presetTracking: {},
    presetFocus: {},
    presetAdvancedTracking: {},
    presetStored: [],
    presetExposure: {},
    expRecallEnabled: false,
  };
}

/** No preset tracking delay and no camera state: readers use 1 second and "none stored". */
export function initial_desk(): Desk {
  return {
    channels: Array.from({ length: CHANNEL_COUNT }, (_, index) => initial_channel_config(index)),
    viewMode: 'four',
    speeds: { pan: 12, tilt: 10, zoom: 4 },
    tally: { kind: 'none', host: '', port: 8099, password: '' },
    midiMap: { bindings: {} },
  };
}

export function initial_channel_state(): ChannelState {
  return {
    status: 'offline',
    statusDetail: '',
    lastError: null,
    exposureAuto: true,
    shutterCode: 30,
    exposureTime: 5,
    iris: 13,
    iso: 100,
    gainRaw: 0,
    backlight: false,
    exposureCompensation: 9,
    flicker: 1,
    wbMode: 0,
    colorTemperature: 5600,
    redGain: 128,
    blueGain: 128,
    rbRed: 18,
    rbBlue: 18,
    focusAuto: true,
    focusPosition: 50,
    brightness: 50,
    contrast: 50,
    saturation: 50,
    sharpness: 50,
    hue: 50,
    imageStyle: 0,
    panDegrees: 0,
    tiltDegrees: 0,
    zoomRatio: 1,
    wbChannel: '',
    gainLabel: '',
    shutterLabel: '',
    awLegacy: false,
    focusLabel: '',
    isRecording: false,
    recordSeconds: 0,
    card: null,
    orientation: 0,
    aiTracking: false,
    trackMode: 0,
    trackSpeed: 2,
    trackPanAuto: true,
    trackPanSpeed: 5,
    trackPitchAuto: true,
    trackPitchSpeed: 5,
    autoZoom: 0,
    onlyMe: false,
    convergingShutter: false,
    supportsDirectShutter: null,
    lastPreset: null,
    diagnostics: {
      feedback: {},
      unsupported: [],
      repliesReceived: 0,
      requestsFailed: 0,
      staleReplies: 0,
      roundTripMs: 0,
      lastReplyAt: null,
      lastReplyHex: '',
    },
  };
}

export function initial_tally(): TallyReply {
  return {
    config: { kind: 'none', host: '', port: 8099, password: '' },
    snapshot: { status: 'Off', states: {}, discoveredRelvo: [] },
  };
}

export function initial_show(): ShowState {
  return { name: 'Untitled', path: null, dirty: false };
}

export function initial_control(): ControlStatus {
  return { listening: false, port: 9110, clients: 0, error: null, addresses: [] };
}

export function initial_midi(): MidiReply {
  return {
    map: { bindings: {} },
    status: { sources: [], learningFor: null, lastReceived: null },
    catalogue: [],
  };
}

/** One entry per channel, each made afresh. */
export function per_channel<T>(make: () => T): T[] {
  return Array.from({ length: CHANNEL_COUNT }, make);
}
