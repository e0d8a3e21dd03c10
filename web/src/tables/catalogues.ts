// Fixed tables of the page: the camera protocols, VISCA transports and tally
// sources with their labels and default ports, and the ranges of the speed
// and delay controls.

import type { ControlConfig, ProtocolKind, TallyKind, ViscaTransport } from '../store/native_types';

export type { ProtocolKind, TallyKind, ViscaTransport };

/** In the order of the settings dialog's protocol menu. */
export const ProtocolCatalogue: readonly { kind: ProtocolKind; label: string; port: number }[] = [
  { kind: 'obsbotTail2', label: 'OBSBOT Tail 2', port: 52381 },
  { kind: 'genericVisca', label: 'VISCA', port: 52381 },
  { kind: 'panasonicAW', label: 'Panasonic AW', port: 80 },
  { kind: 'katoVision', label: 'Kato Vision', port: 52381 },
  { kind: 'onvif', label: 'ONVIF', port: 80 },
  { kind: 'obsbotTailAir', label: 'OBSBOT Tail Air', port: 52381 },
  { kind: 'panasonicHcRop', label: 'Panasonic HC ROP', port: 49152 },
];

/** `detail` is the tooltip of the transport's button. */
export const ViscaTransportCatalogue: readonly { mode: ViscaTransport; label: string; detail: string; port: number }[] = [
  { mode: 'encapsulatedUDP', label: 'Sony UDP', detail: 'Sony-style encapsulated, UDP 52381 — OBSBOT, Sony, Aida', port: 52381 },
  { mode: 'rawTCP', label: 'Raw TCP', detail: 'Raw VISCA over TCP 5678 — PTZOptics and most budget cameras', port: 5678 },
  { mode: 'rawUDP', label: 'Raw UDP', detail: 'Raw VISCA over UDP 1259 — some PTZOptics firmware', port: 1259 },
];

/** `keyPrompt` names what a channel's tally key is; port 0: the source needs none. */
export const TallyKindCatalogue: readonly { kind: TallyKind; label: string; keyPrompt: string; port: number }[] = [
  { kind: 'none', label: 'Off', keyPrompt: '—', port: 0 },
  { kind: 'relvo', label: 'Relvo', keyPrompt: 'Input name', port: 0 },
  { kind: 'vMix', label: 'vMix', keyPrompt: 'Input no.', port: 8099 },
  { kind: 'obs', label: 'OBS', keyPrompt: 'Source name', port: 4455 },
  { kind: 'atem', label: 'ATEM', keyPrompt: 'Input no.', port: 9910 },
];

/** Protocols whose port follows the VISCA transport, and which offer the transport buttons. */
export function uses_visca_transport(kind: ProtocolKind): boolean {
  return kind === 'genericVisca' || kind === 'katoVision';
}

/** The port a channel gets when its protocol (with its current transport) is chosen. */
export function default_port(kind: ProtocolKind, transport: ViscaTransport): number {
  if (uses_visca_transport(kind)) return ViscaTransportCatalogue.find((row) => row.mode === transport)?.port ?? 52381;
  return ProtocolCatalogue.find((row) => row.kind === kind)?.port ?? 52381;
}

/** PTZ speed sliders; pan and tilt are the VISCA drive command's limits. */
export const SpeedRanges = {
  pan: { min: 1, max: 24 },
  tilt: { min: 1, max: 23 },
  zoom: { min: 1, max: 7 },
} as const;

/** Seconds. */
export const PresetTrackingDelayRange = { min: 0, max: 5, step: 0.25, default: 1 } as const;

/** The delay a desk stands for: its own, or the default when it has none. */
export function current_preset_tracking_delay(desk: { presetTrackingDelay?: number | null }): number {
  return desk.presetTrackingDelay ?? PresetTrackingDelayRange.default;
}

/** The remote-control port's settings; a desk without them has the port on at 9110. */
export function current_control_config(desk: { control?: ControlConfig | null }): ControlConfig {
  return desk.control ?? { enabled: true, port: 9110 };
}

/** The top of the fader's ISO scale. */
export const ISO_MAXIMUM = 6400;

/** White-balance modes of Panasonic AW cameras, as (wbMode, label). */
export const AwWhiteBalanceModes: readonly { wbMode: number; label: string }[] = [
  { wbMode: 0, label: 'ATW' },
  { wbMode: 1, label: 'A' },
  { wbMode: 2, label: 'B' },
  { wbMode: 4, label: '3200' },
  { wbMode: 5, label: '5600' },
  { wbMode: 9, label: 'VAR' },
];
