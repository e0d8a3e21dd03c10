// The strip's Copy menu and the flow behind it: copy this camera's picture
// settings to another camera of the same protocol, after asking.
import { two_digits } from '../widgets/values';
import { copy_settings, type CopiedSettings } from './copy_settings';
import type { StripStore } from './strip_types';

export interface CopyMenuEntry {
  index: number;
  hidden: boolean;
  disabled: boolean;
}

export interface CopyMenuModel {
  entries: CopyMenuEntry[];
  disabled: boolean;
  placeholder: string;
}

/** The menu of channel `index`: one entry per other channel, in index order. */
export function copy_menu_model(store: StripStore, index: number): CopyMenuModel {
  const kind = store.desk.channels[index].protocolKind;
  const entries = store.desk.channels.flatMap((channel, other) => {
    if (other === index) return [];
    const same = channel.protocolKind === kind;
    return [{ index: other, hidden: !same, disabled: !same || !store.is_controllable(other) }];
  });
  const same_kind = entries.filter((entry) => !entry.hidden);
  const any_enabled = entries.some((entry) => !entry.disabled);
  let placeholder = 'Copy to…';
  if (same_kind.length === 0) placeholder = 'No camera of this kind';
  else if (!any_enabled) placeholder = 'No camera online';
  return { entries, disabled: !store.is_controllable(index) || !any_enabled, placeholder };
}

/** The channel's desk name, or "CAM" and its number when it has none. */
export function channel_display_name(store: StripStore, index: number): string {
  const name = store.desk.channels[index].name;
  return name === '' ? `CAM ${two_digits(index + 1)}` : name;
}

export interface CopyFlowDeps {
  confirm(text: string, options: { title: string; kind: 'warning'; okLabel: string; cancelLabel: string }): Promise<boolean>;
  alert(text: string, options: { title: string; kind: 'warning' }): Promise<void>;
  /** The settings copy; the real routine when absent. */
  copy?: (target: number, source: CopiedSettings) => Promise<string[]>;
}

/** Asks, copies from `source` to `target`, and reports what the target did not take. */
export async function run_copy_flow(store: StripStore, source: number, target: number, deps: CopyFlowDeps): Promise<void> {
  if (store.desk.channels[source].protocolKind !== store.desk.channels[target].protocolKind) return;
  const source_state = { ...store.states[source] };
  const source_name = channel_display_name(store, source);
  const target_name = channel_display_name(store, target);
  const go = await deps.confirm(
    `Copy ${source_name}'s exposure, white balance and paint settings to ${target_name}? ` +
      'Pan, tilt, zoom, focus and position are not copied. This changes the live picture.',
    { title: 'Copy Settings', kind: 'warning', okLabel: 'Copy', cancelLabel: 'Cancel' },
  );
  if (!go) return;
  const copy =
    deps.copy ??
    ((to: number, from: CopiedSettings) =>
      copy_settings(to, from, { act: (i, type, ...value) => store.act(i, type, ...value), stateOf: (i) => store.states[i] }));
  const missing = await copy(target, source_state);
  if (missing.length === 0) return;
  await deps.alert(
    `${target_name} did not take: ${missing.join(', ')}.\n\n` +
      "Everything else arrived. On a wireless link this is usually lost commands — check Late replies in that camera's Data tab, and copy again.",
    { title: 'Copy Settings', kind: 'warning' },
  );
}
