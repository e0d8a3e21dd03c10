// What the rules of a strip's tabs read: one channel as the store holds it
// now, and whether a control is drawn, keeps its room or takes none.
import type { ChannelState, ProtocolKind } from '../store/native_types';
import { capabilities_of, type ChannelCapabilities } from '../tables/capabilities';

/** Hidden takes no room; invisible keeps its room so that rows of different strips stay aligned. */
export type Presence = 'shown' | 'hidden' | 'invisible';

/** One channel as a tab reads it. */
export interface TabChannel {
  kind: ProtocolKind;
  capabilities: ChannelCapabilities;
  state: ChannelState;
  /** Online and the panel not locked. */
  can: boolean;
}

export function tab_channel(kind: ProtocolKind, state: ChannelState, can: boolean): TabChannel {
  return { kind, capabilities: capabilities_of(kind, state), state, can };
}

export const shown_if = (condition: boolean): Presence => (condition ? 'shown' : 'hidden');
export const drawn_if = (condition: boolean): Presence => (condition ? 'shown' : 'invisible');

/** The ids of the controls a rule table draws for a channel, in the table's order. */
export function drawn_controls<Id extends string>(rules: Record<Id, (c: TabChannel) => Presence>, c: TabChannel): Id[] {
  return (Object.keys(rules) as Id[]).filter((id) => rules[id](c) === 'shown');
}
