// What a channel strip reads of the page store and calls on it.
import type { PanelStore } from '../store';

export type StripStore = Pick<
  PanelStore,
  | 'desk'
  | 'states'
  | 'link'
  | 'audio'
  | 'stream'
  | 'streamBusy'
  | 'streamError'
  | 'detailsHidden'
  | 'is_controllable'
  | 'is_configured'
  | 'channel_tally'
  | 'act'
  | 'send_action'
  | 'select'
  | 'connect'
  | 'disconnect'
  | 'link_test'
  | 'audio_change'
  | 'stream_change'
  | 'open_clips'
>;
