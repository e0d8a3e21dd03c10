// What each camera protocol offers: the capability flags that decide which
// controls exist, the per-protocol ranges, and the R/B gain rules. Everything
// is computed from the channel's protocol and its current state, so an answer
// changes as soon as either does.
import type { ProtocolKind } from './catalogues';

export interface ChannelCapabilities {
  aiTracking: boolean;
  advancedAiTracking: boolean;
  tailAirTracking: boolean;
  cameraAudio: boolean;
  record: boolean;
  colorTemperature: boolean;
  chroma: boolean;
  saturationHue: boolean;
  saturation: boolean;
  imaging: boolean;
  iris: boolean;
  paintExtras: boolean;
  pedestal: boolean;
  wbModes: boolean;
  absoluteZoom: boolean;
  absoluteFocus: boolean;
  panTilt: boolean;
  absoluteExposure: boolean;
}

/** The parts of a channel's published state that the rules read. */
export interface CapabilityState {
  awLegacy: boolean;
  wbMode: number;
  wbChannel: string;
}

type Flag = keyof ChannelCapabilities;

// The protocols each flag holds for; the AW legacy flags are decided apart.
const HOLDS_FOR: Record<Flag, readonly ProtocolKind[]> = {
  aiTracking: ['obsbotTail2', 'panasonicAW', 'katoVision', 'obsbotTailAir'],
  advancedAiTracking: ['obsbotTail2'],
  tailAirTracking: ['obsbotTailAir'],
  cameraAudio: ['obsbotTail2'],
  record: ['obsbotTail2', 'genericVisca', 'obsbotTailAir', 'panasonicHcRop'],
  colorTemperature: ['obsbotTail2', 'genericVisca'],
  chroma: [],
  saturationHue: ['obsbotTail2', 'genericVisca', 'obsbotTailAir'],
  saturation: ['obsbotTail2', 'genericVisca', 'onvif', 'obsbotTailAir'],
  imaging: ['obsbotTail2', 'genericVisca', 'panasonicAW', 'katoVision', 'obsbotTailAir', 'panasonicHcRop'],
  iris: ['genericVisca', 'panasonicAW', 'katoVision', 'onvif', 'panasonicHcRop'],
  paintExtras: ['obsbotTail2', 'genericVisca', 'katoVision', 'obsbotTailAir'],
  pedestal: ['panasonicAW', 'panasonicHcRop'],
  wbModes: ['obsbotTail2', 'genericVisca', 'panasonicAW', 'katoVision', 'onvif', 'obsbotTailAir'],
  absoluteZoom: ['obsbotTail2', 'genericVisca', 'katoVision', 'onvif', 'obsbotTailAir'],
  absoluteFocus: ['obsbotTail2', 'genericVisca', 'katoVision', 'onvif', 'obsbotTailAir'],
  panTilt: ['obsbotTail2', 'genericVisca', 'panasonicAW', 'katoVision', 'onvif', 'obsbotTailAir'],
  absoluteExposure: ['obsbotTail2', 'genericVisca', 'katoVision', 'onvif', 'obsbotTailAir'],
};

export function capabilities_of(kind: ProtocolKind, state: Pick<CapabilityState, 'awLegacy'>): ChannelCapabilities {
  const flags = Object.fromEntries(
    (Object.keys(HOLDS_FOR) as Flag[]).map((flag) => [flag, HOLDS_FOR[flag].includes(kind)]),
  ) as unknown as ChannelCapabilities;
  // Older AW cameras answer the colour-temperature and chroma queries only.
  if (kind === 'panasonicAW' && state.awLegacy) {
    flags.colorTemperature = true;
    flags.chroma = true;
  }
  return flags;
}

export interface Range {
  min: number;
  max: number;
}

export interface NeutralRange extends Range {
  neutral: number;
}

interface ProtocolRanges {
  rbGain: NeutralRange;
  iris: Range;
  irisInverted: boolean;
  pedestal: Range;
}

const VISCA_RB: NeutralRange = { min: 0, neutral: 128, max: 255 };
const PEDESTAL: Range = { min: -70, max: 70 };

const RANGES: Record<ProtocolKind, ProtocolRanges> = {
  obsbotTail2: { rbGain: { min: 2, neutral: 18, max: 34 }, iris: { min: 0, max: 13 }, irisInverted: false, pedestal: PEDESTAL },
  genericVisca: { rbGain: VISCA_RB, iris: { min: 0, max: 17 }, irisInverted: false, pedestal: PEDESTAL },
  panasonicAW: { rbGain: { min: -150, neutral: 0, max: 150 }, iris: { min: 1365, max: 4095 }, irisInverted: false, pedestal: { min: -150, max: 150 } },
  katoVision: { rbGain: VISCA_RB, iris: { min: 0, max: 17 }, irisInverted: false, pedestal: PEDESTAL },
  onvif: { rbGain: VISCA_RB, iris: { min: 0, max: 13 }, irisInverted: false, pedestal: PEDESTAL },
  obsbotTailAir: { rbGain: VISCA_RB, iris: { min: 0, max: 13 }, irisInverted: false, pedestal: PEDESTAL },
  panasonicHcRop: { rbGain: { min: -30, neutral: 0, max: 30 }, iris: { min: 1695, max: 8000 }, irisInverted: true, pedestal: PEDESTAL },
};

export const rb_gain_range_of = (kind: ProtocolKind): NeutralRange => RANGES[kind].rbGain;
export const iris_range_of = (kind: ProtocolKind): Range => RANGES[kind].iris;
/** A larger iris value is a more closed iris: the fader shows the range upside down. */
export const iris_inverted_of = (kind: ProtocolKind): boolean => RANGES[kind].irisInverted;
export const pedestal_range_of = (kind: ProtocolKind): Range => RANGES[kind].pedestal;

/** One sixtieth of the iris range, rounded half up, at least 1. */
export function iris_step_of(kind: ProtocolKind): number {
  const { min, max } = iris_range_of(kind);
  return Math.max(1, Math.floor((max - min) / 60 + 0.5));
}

export function has_rb_gain_cells_of(kind: ProtocolKind): boolean {
  return kind !== 'obsbotTailAir';
}

/** Whether the camera takes R/B gains in its current white-balance setting. */
export function rb_gain_editable_of(kind: ProtocolKind, state: Pick<CapabilityState, 'wbMode' | 'wbChannel'>): boolean {
  switch (kind) {
    case 'panasonicHcRop':
      return state.wbChannel === 'A' || state.wbChannel === 'B';
    case 'panasonicAW':
      return ![0, 4, 5].includes(state.wbMode);
    default:
      return state.wbMode === 16;
  }
}
