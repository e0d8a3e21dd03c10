// What the record bar shows, derived from the store on every redraw: the
// armed and rolling cameras, the take time, the cards, and the texts of the
// stored camera state.
import type { PanelStore } from '../store';
import type { CameraState, ChannelState } from '../store/native_types';
import { recording_time_text } from '../strip/strip_texts';
import { two_digits } from '../widgets/values';

/** The part of the store the record bar reads. */
export type RecordStore = Pick<PanelStore, 'desk' | 'states' | 'locked' | 'is_online' | 'is_configured' | 'online_count'>;

/** Channels armed for recording that are online, in index order. */
export function armed_cameras(store: RecordStore): number[] {
  return store.desk.channels.flatMap((channel, index) => (channel.recordArmed && store.is_online(index) ? [index] : []));
}

export function is_rolling(store: RecordStore): boolean {
  return armed_cameras(store).some((index) => store.states[index].isRecording);
}

const recording_states = (store: RecordStore): ChannelState[] => store.states.filter((state) => state.isRecording);

/** Cameras recording, armed or not. */
export function rolling_count(store: RecordStore): number {
  return recording_states(store).length;
}

/** The longest recording time among the recording cameras; 0 when none records. */
export function take_seconds(store: RecordStore): number {
  return Math.max(0, ...recording_states(store).map((state) => state.recordSeconds));
}

export function without_card_count(store: RecordStore): number {
  return armed_cameras(store).filter((index) => store.states[index].card?.present === false).length;
}

/** "1.5 h" from an hour up, else "10 min". */
export function card_time_left_text(seconds: number): string {
  return seconds >= 3600 ? `${(seconds / 3600).toFixed(1)} h` : `${Math.round(seconds / 60)} min`;
}

export function arm_tooltip(store: RecordStore, index: number): string {
  const name = store.desk.channels[index].name;
  const card = store.states[index].card;
  if (card?.present === false) return `${name} — no card in the camera`;
  if (card && card.secondsLeft > 0) return `${name} — ${card_time_left_text(card.secondsLeft)} left on its card`;
  return name;
}

export function master_subtitle(store: RecordStore): string {
  if (is_rolling(store)) return `${rolling_count(store)} rolling · ${recording_time_text(take_seconds(store))} — click to stop`;
  const armed = armed_cameras(store).length;
  if (armed === 0) return 'nothing armed';
  const without_card = without_card_count(store);
  return without_card > 0 ? `${armed} armed · ${without_card} with no card` : `${armed} armed`;
}

/**
 * When the camera state was taken: the time of day, preceded by the day and
 * short month unless it is `now`'s day; the text itself when unreadable.
 */
export function camera_state_time(taken_at: string, now: Date = new Date()): string {
  const taken = new Date(taken_at);
  if (Number.isNaN(taken.getTime())) return taken_at;
  const time = taken.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' });
  if (taken.toDateString() === now.toDateString()) return time;
  return `${taken.getDate()} ${taken.toLocaleDateString(undefined, { month: 'short' })} ${time}`;
}

export function camera_state_names(state: CameraState): string {
  return state.cameras.map((camera) => camera.name).join(', ');
}

/** "{time} · {n} cams" ("cam" for one), or "none stored". */
export function camera_state_info(state: CameraState | undefined, now?: Date): string {
  if (!state) return 'none stored';
  const n = state.cameras.length;
  return `${camera_state_time(state.takenAt, now)} · ${n} cam${n === 1 ? '' : 's'}`;
}

/** One stored camera a line: "{id as two digits} {name}". */
export function camera_state_tooltip(state: CameraState | undefined): string {
  return (state?.cameras ?? []).map((camera) => `${two_digits(camera.id)} ${camera.name}`).join('\n');
}
