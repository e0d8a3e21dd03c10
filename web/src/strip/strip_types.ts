// What a channel strip reads of the page store and calls on it.
import type { ProtocolKind } from '../tables/catalogues';
import type { CopiedSettings } from './copy_settings';

export type ChannelStatus = 'offline' | 'connecting' | 'online' | 'failed';
export type TallyValue = 'off' | 'preview' | 'program';

export interface StripDeskChannel {
  name: string;
  host: string;
  isEnabled: boolean;
  protocolKind: ProtocolKind;
}

export interface StripChannelState extends CopiedSettings {
  status: ChannelStatus;
  statusDetail: string;
  awLegacy: boolean;
  wbChannel: string;
  iris: number;
  isRecording: boolean;
  recordSeconds: number;
  card: { present: boolean; secondsLeft: number } | null;
  aiTracking: boolean;
}

export interface LinkReading {
  medium: string;
  mbitS: number;
  gigabit: boolean;
}

/** The store as the strip sees it: fields read on every redraw, and the operations it calls. */
export interface StripStore {
  readonly desk: { channels: readonly StripDeskChannel[] };
  readonly states: readonly StripChannelState[];
  readonly link: readonly (LinkReading | null)[];
  readonly detailsHidden: boolean;
  /** Online and the panel not locked. */
  is_controllable(index: number): boolean;
  /** Enabled and with a host. */
  is_configured(index: number): boolean;
  /** The channel's tally, or null when it has none. */
  channel_tally(index: number): TallyValue | null;
  /** Resolves once the action has run; never rejects. */
  act(index: number, type: string, value?: unknown): Promise<void>;
  select(index: number): void;
  /** connect_channel and disconnect_channel; they reject with the native text. */
  connect(index: number): Promise<void>;
  disconnect(index: number): Promise<void>;
}
