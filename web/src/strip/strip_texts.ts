// The texts a strip's header and mode row show for a channel's state.
import type { CameraLinkReading, ChannelState, TallyState } from '../store/native_types';
import { two_digits } from '../widgets/values';

const STATUS_LABELS = { offline: 'OFFLINE', connecting: 'CONNECTING', online: 'ONLINE', failed: 'ERROR' } as const;

/** The status label: an online channel's detail (drawn as a warning), else the status's own label. */
export function status_label(state: Pick<ChannelState, 'status' | 'statusDetail'>): { text: string; warn: boolean } {
  if (state.status === 'online' && state.statusDetail !== '') return { text: state.statusDetail, warn: true };
  return { text: STATUS_LABELS[state.status], warn: false };
}

export function tally_text(tally: TallyState): string {
  return tally === 'program' ? 'PGM' : tally === 'preview' ? 'PVW' : '—';
}

/** A recording time: "m:ss" under an hour, "h:mm:ss" from an hour on. */
export function recording_time_text(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const s = two_digits(whole % 60);
  const minutes = Math.floor(whole / 60);
  if (whole < 3600) return `${minutes}:${s}`;
  return `${Math.floor(minutes / 60)}:${two_digits(minutes % 60)}:${s}`;
}

export function rec_label(state: Pick<ChannelState, 'isRecording' | 'recordSeconds' | 'card'>): string {
  if (state.isRecording) return recording_time_text(state.recordSeconds);
  if (state.card?.present === false) return 'No card';
  return 'Rec';
}

const MEDIUM_LABELS: Record<string, string> = { eth: 'ETH', wifi: 'WIFI' };

export function link_badge(link: CameraLinkReading): { text: string; speed: 'gigabit' | 'slow'; tooltip: string } {
  const medium = MEDIUM_LABELS[link.medium] ?? '';
  const verdict = link.gigabit ? 'gigabit' : 'only 100 Mb gets through — check the cable and the switch port';
  return {
    text: `${medium}${medium === '' ? '' : ' '}${link.gigabit ? '1G' : '100M'}`,
    speed: link.gigabit ? 'gigabit' : 'slow',
    tooltip: `${medium === '' ? 'Network' : medium} link — measured ${(link.mbitS / 8).toFixed(1)} MB/s (${link.mbitS} Mbit/s): ${verdict}. Click to measure again.`,
  };
}
