// The rules of a strip's Main tab: for one channel as the store holds it now,
// which controls exist (shown, hidden or invisible), which can be used, the
// texts they show and the values they send. Pure functions of the channel's
// protocol, capabilities and published state, evaluated on every redraw.
import type { ChannelState, ProtocolKind } from '../store/native_types';
import {
  has_rb_gain_cells_of,
  rb_gain_editable_of,
  rb_gain_range_of,
  type NeutralRange,
} from '../tables/capabilities';
import { shutter_label_of, shutter_position_of, shutter_table, type ShutterRow } from '../tables/shutter';
import { signed_offset_text } from '../tables/texts';
import { exposure_compensation_text } from '../widgets/values';
import { drawn_if, shown_if, type Presence, type TabChannel } from './tab_rules';

const manual_exposure = (c: TabChannel): boolean => !c.state.exposureAuto;
const manual_focus = (c: TabChannel): boolean => !c.state.focusAuto;

/** The camera takes a colour temperature in its current white-balance mode. */
export function colour_temperature_usable(c: TabChannel): boolean {
  if (!c.capabilities.colorTemperature) return false;
  const mode = c.state.wbMode;
  return c.kind === 'panasonicAW' ? mode === 9 : mode === 5 || mode === 3;
}

const rb_editable = (c: TabChannel): boolean => rb_gain_editable_of(c.kind, c.state);

/** The R/B gain cells exist; Kato Vision takes gains only in R/B mode (16). */
function rb_gain_presence(c: TabChannel): Presence {
  return shown_if(has_rb_gain_cells_of(c.kind) && (c.kind !== 'katoVision' || c.state.wbMode === 16));
}

/** The camcorder picks its white balance by channel (PRE, A, B), and its R/B gains apply only to A and B. */
const wb_channel_picked = (c: TabChannel): boolean => c.state.wbChannel === 'A' || c.state.wbChannel === 'B';

export interface ControlRule {
  presence(c: TabChannel): Presence;
  enabled(c: TabChannel): boolean;
}

const always = (): Presence => 'shown';
const can = (c: TabChannel): boolean => c.can;
const can_manual = (c: TabChannel): boolean => c.can && manual_exposure(c);
const can_focus = (c: TabChannel): boolean => c.can && manual_focus(c);
const can_rb = (c: TabChannel): boolean => c.can && rb_editable(c);
const can_colour = (c: TabChannel): boolean => c.can && colour_temperature_usable(c);

/** Every single control of the tab, by the id its element carries (`data-control`). */
export const MAIN_TAB_CONTROLS = {
  // Exposure group.
  'exposure-mode': { presence: always, enabled: can },
  'wb-channel': { presence: (c) => shown_if(!c.capabilities.wbModes), enabled: can },
  // Only channels that choose white balance by channel depend on it for R/B gains.
  'wb-note': {
    presence: (c) => shown_if(c.capabilities.pedestal && !c.capabilities.wbModes && !wb_channel_picked(c)),
    enabled: () => true,
  },
  shutter: { presence: (c) => shown_if(c.kind !== 'onvif'), enabled: can_manual },
  gain: { presence: (c) => shown_if(c.kind === 'panasonicAW'), enabled: can },
  agc: { presence: (c) => shown_if(c.kind === 'panasonicAW'), enabled: can },
  'exp-time': { presence: (c) => shown_if(c.kind === 'onvif'), enabled: can_manual },
  'exp-comp': { presence: (c) => drawn_if(c.capabilities.paintExtras), enabled: can },
  'shutter-speed': {
    presence: (c) => shown_if(c.capabilities.absoluteExposure && c.kind !== 'onvif'),
    enabled: (c) => can_manual(c) && !c.state.convergingShutter,
  },
  'exposure-time': { presence: (c) => shown_if(c.kind === 'onvif'), enabled: can_manual },
  backlight: { presence: (c) => drawn_if(c.capabilities.paintExtras), enabled: can },
  flicker: { presence: (c) => drawn_if(c.capabilities.paintExtras), enabled: can },
  // White-balance group (the rows of modes are WB_ROWS).
  'color-temp': { presence: (c) => shown_if(c.capabilities.colorTemperature), enabled: can_colour },
  'r-gain': { presence: rb_gain_presence, enabled: can_rb },
  'b-gain': { presence: rb_gain_presence, enabled: can_rb },
  'colour-temp': { presence: (c) => shown_if(c.capabilities.colorTemperature), enabled: can_colour },
  'rb-gain-sliders': { presence: rb_gain_presence, enabled: can_rb },
  // Focus group.
  'focus-group': { presence: (c) => drawn_if(c.capabilities.imaging), enabled: () => true },
  'focus-mode': { presence: always, enabled: can },
  'one-push-af': { presence: (c) => shown_if(c.kind !== 'obsbotTailAir'), enabled: can },
  'focus-position': { presence: (c) => shown_if(c.capabilities.absoluteFocus), enabled: can_focus },
  'focus-readout': {
    presence: (c) => shown_if(!c.capabilities.absoluteFocus && c.state.focusLabel !== ''),
    enabled: () => true,
  },
  'focus-distance': { presence: (c) => shown_if(!c.capabilities.absoluteFocus), enabled: () => true },
  'focus-near': { presence: always, enabled: can_focus },
  'focus-far': { presence: always, enabled: can_focus },
} satisfies Record<string, ControlRule>;

export type ControlId = keyof typeof MAIN_TAB_CONTROLS;

/** A white-balance mode button: the wbMode it sets, its label and the tint it lights in. */
export interface WbChoice {
  value: number;
  label: string;
  tint: 'auto' | 'manual';
  /** Absent: the button is there whenever its row is. */
  shown?: (c: TabChannel) => boolean;
}

/** A row of white-balance modes, optionally ended by a "Set" button that sends `onePushWb`. */
export interface WbRow {
  id: string;
  presence(c: TabChannel): Presence;
  choices: readonly WbChoice[];
  set?: { tooltip: string; enabled(c: TabChannel): boolean };
}

const with_wb_modes = (c: TabChannel): boolean => c.capabilities.wbModes;
const not_kind = (...kinds: ProtocolKind[]) => (c: TabChannel): Presence => shown_if(!kinds.includes(c.kind));
const only_kind = (kind: ProtocolKind) => (c: TabChannel): Presence => shown_if(c.kind === kind);

/** The rows of white-balance modes, top to bottom; every mode button is enabled while the channel is controllable. */
export const WB_ROWS: readonly WbRow[] = [
  {
    id: 'wb-standard',
    presence: not_kind('obsbotTailAir', 'panasonicAW'),
    choices: [
      { value: 0, label: 'ATW', tint: 'auto', shown: with_wb_modes },
      { value: 16, label: 'R/B', tint: 'manual' },
      { value: 5, label: 'Man', tint: 'manual', shown: (c) => with_wb_modes(c) && c.kind !== 'onvif' },
      { value: 3, label: '1-Push', tint: 'manual', shown: (c) => with_wb_modes(c) && c.kind !== 'onvif' },
    ],
  },
  {
    id: 'wb-tail-air',
    presence: only_kind('obsbotTailAir'),
    choices: [
      { value: 0, label: 'ATW', tint: 'auto' },
      { value: 5, label: 'Man', tint: 'manual' },
      { value: 1, label: 'Indoor', tint: 'manual' },
      { value: 2, label: 'Outdoor', tint: 'manual' },
    ],
  },
  {
    id: 'wb-aw-memories',
    presence: only_kind('panasonicAW'),
    choices: [
      { value: 0, label: 'ATW', tint: 'auto' },
      { value: 1, label: 'A', tint: 'manual' },
      { value: 2, label: 'B', tint: 'manual' },
    ],
    set: { tooltip: 'Run auto white balance into memory A/B', enabled: (c) => c.can && (c.state.wbMode === 1 || c.state.wbMode === 2) },
  },
  {
    id: 'wb-aw-presets',
    presence: only_kind('panasonicAW'),
    choices: [
      { value: 4, label: '3200', tint: 'manual' },
      { value: 5, label: '5600', tint: 'manual' },
      { value: 9, label: 'VAR', tint: 'manual' },
    ],
  },
  {
    id: 'wb-light-presets',
    presence: not_kind('onvif', 'obsbotTailAir', 'panasonicAW'),
    choices: [
      { value: 1, label: 'Day', tint: 'manual', shown: with_wb_modes },
      { value: 6, label: 'Cloud', tint: 'manual', shown: with_wb_modes },
      { value: 4, label: 'Tung', tint: 'manual', shown: with_wb_modes },
      { value: 2, label: 'Fluo', tint: 'manual', shown: with_wb_modes },
    ],
    set: { tooltip: 'One-push white balance trigger', enabled: can },
  },
];

/** The camcorder's white-balance channels, as (value sent, label). */
export const WB_CHANNELS: readonly { value: string; label: string }[] = [
  { value: 'PRE', label: 'PRE' },
  { value: 'A', label: 'WB A' },
  { value: 'B', label: 'WB B' },
];

/** The labels of a white-balance row's buttons that the channel shows, "Set" included. */
export function wb_row_labels(row: WbRow, c: TabChannel): string[] {
  const labels = row.choices.filter((choice) => choice.shown?.(c) ?? true).map((choice) => choice.label);
  return row.set ? [...labels, 'Set'] : labels;
}

/** The controls inside the focus group, drawn only while the group is. */
const FOCUS_CONTROLS: readonly ControlId[] = [
  'focus-mode',
  'one-push-af',
  'focus-position',
  'focus-readout',
  'focus-distance',
  'focus-near',
  'focus-far',
];

/** What the tab shows of a channel: the ids of its drawn controls and the labels of its white-balance buttons. */
export function main_tab_outline(c: TabChannel): { controls: ControlId[]; whiteBalance: string[] } {
  const focus_drawn = MAIN_TAB_CONTROLS['focus-group'].presence(c) === 'shown';
  const controls = (Object.keys(MAIN_TAB_CONTROLS) as ControlId[]).filter(
    (id) => MAIN_TAB_CONTROLS[id].presence(c) === 'shown' && (focus_drawn || !FOCUS_CONTROLS.includes(id)),
  );
  const whiteBalance = WB_ROWS.filter((row) => row.presence(c) === 'shown').flatMap((row) => wb_row_labels(row, c));
  return { controls, whiteBalance };
}

// ---- Texts ----

export const wb_channel_of = (state: Pick<ChannelState, 'wbChannel'>): string => (state.wbChannel === '' ? 'PRE' : state.wbChannel);

export function wb_note_text(state: Pick<ChannelState, 'wbChannel'>): string {
  return `R/B gain needs white balance A or B — the camera is on ${wb_channel_of(state)}.`;
}

export function shutter_text(c: TabChannel): string {
  return c.state.shutterLabel !== '' ? c.state.shutterLabel : shutter_label_of(c.kind, c.state.shutterCode);
}

export const gain_text = (state: Pick<ChannelState, 'gainLabel'>): string => (state.gainLabel !== '' ? state.gainLabel : '—');
export const agc_on = (state: Pick<ChannelState, 'gainLabel'>): boolean => state.gainLabel === 'AGC';
export const exp_comp_text = (state: Pick<ChannelState, 'exposureCompensation'>): string =>
  exposure_compensation_text(state.exposureCompensation);
export const colour_temperature_cell_text = (state: Pick<ChannelState, 'colorTemperature'>): string => `${state.colorTemperature}K`;
export const colour_temperature_slider_text = (state: Pick<ChannelState, 'colorTemperature'>): string => `${state.colorTemperature} K`;
export const focus_distance_text = (state: Pick<ChannelState, 'focusLabel'>): string => (state.focusLabel !== '' ? state.focusLabel : '—');

export const rb_gain_range = (c: TabChannel): NeutralRange => rb_gain_range_of(c.kind);
export const red_gain_text = (c: TabChannel): string => signed_offset_text(c.state.rbRed, rb_gain_range(c).neutral);
export const blue_gain_text = (c: TabChannel): string => signed_offset_text(c.state.rbBlue, rb_gain_range(c).neutral);

// ---- Values sent ----

export const EXPOSURE_TIME_RANGE = { min: 5, max: 21 } as const;
export const COLOUR_TEMPERATURE_RANGE = { min: 2000, max: 10000, step: 100 } as const;
export const FOCUS_POSITION_RANGE = { min: 0, max: 100 } as const;

/** The exposure time one step up or down, kept within 5..21. */
export function exposure_time_step(value: number, up: boolean): number {
  return up ? Math.min(EXPOSURE_TIME_RANGE.max, value + 1) : Math.max(EXPOSURE_TIME_RANGE.min, value - 1);
}

/** A red or blue gain one step up or down, kept within the channel's range. */
export function rb_gain_step(value: number, range: NeutralRange, up: boolean): number {
  return up ? Math.min(range.max, value + 1) : Math.max(range.min, value - 1);
}

/** The rows of the Shutter Speed slider: the channel's current shutter table. */
export const shutter_rows = (c: TabChannel): readonly ShutterRow[] => shutter_table(c.kind);
export const shutter_slider_position = (c: TabChannel): number => shutter_position_of(c.kind, c.state.shutterCode);
