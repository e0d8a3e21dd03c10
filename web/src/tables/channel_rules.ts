// The rules of one channel as the page store holds it at the moment of the
// call: its desk record's protocol and its published state.
import type { ProtocolKind } from './catalogues';
import {
  capabilities_of,
  has_rb_gain_cells_of,
  iris_inverted_of,
  iris_range_of,
  iris_step_of,
  pedestal_range_of,
  rb_gain_editable_of,
  rb_gain_range_of,
  type CapabilityState,
  type ChannelCapabilities,
  type NeutralRange,
  type Range,
} from './capabilities';
import { shutter_label_of, shutter_position_of, shutter_table, type ShutterRow } from './shutter';

/** What the rules read of the store. */
export interface ChannelRulesSource {
  desk: { channels: readonly { protocolKind: ProtocolKind }[] };
  states: readonly CapabilityState[];
}

const kind = (store: ChannelRulesSource, index: number): ProtocolKind => store.desk.channels[index].protocolKind;

export const channel_capabilities = (store: ChannelRulesSource, index: number): ChannelCapabilities =>
  capabilities_of(kind(store, index), store.states[index]);
export const has_rb_gain_cells = (store: ChannelRulesSource, index: number): boolean => has_rb_gain_cells_of(kind(store, index));
export const rb_gain_editable = (store: ChannelRulesSource, index: number): boolean =>
  rb_gain_editable_of(kind(store, index), store.states[index]);
export const rb_gain_range = (store: ChannelRulesSource, index: number): NeutralRange => rb_gain_range_of(kind(store, index));
export const iris_range = (store: ChannelRulesSource, index: number): Range => iris_range_of(kind(store, index));
export const iris_step = (store: ChannelRulesSource, index: number): number => iris_step_of(kind(store, index));
export const iris_inverted = (store: ChannelRulesSource, index: number): boolean => iris_inverted_of(kind(store, index));
export const pedestal_range = (store: ChannelRulesSource, index: number): Range => pedestal_range_of(kind(store, index));
export const shutter_table_for = (store: ChannelRulesSource, index: number): readonly ShutterRow[] => shutter_table(kind(store, index));
export const shutter_label = (store: ChannelRulesSource, index: number, code: number): string =>
  shutter_label_of(kind(store, index), code);
export const shutter_position = (store: ChannelRulesSource, index: number, code: number): number =>
  shutter_position_of(kind(store, index), code);
