// The texts of the PTZ bar: the selected channel's label, the readouts, the
// preset captions and the question before a preset is deleted.
import type { ChannelConfig, ChannelState } from '../store';
import { modifier_key_name } from '../tables/texts';
import { two_digits } from '../widgets/values';

/** "{nn}  {name}", two spaces between. */
export function selected_label(index: number, name: string): string {
  return `${two_digits(index + 1)}  ${name}`;
}

export const pan_text = (state: ChannelState): string => `${state.panDegrees.toFixed(1)}°`;
export const tilt_text = (state: ChannelState): string => `${state.tiltDegrees.toFixed(1)}°`;
export const zoom_text = (state: ChannelState): string => `${state.zoomRatio.toFixed(1)}×`;
export const iso_text = (state: ChannelState): string => (state.gainLabel !== '' ? state.gainLabel : String(state.iso));
export const temperature_text = (state: ChannelState): string => `${state.colorTemperature}K`;

/** The camera's own shutter label, else the table's label of its code. */
export function shutter_text(state: ChannelState, table_label: (code: number) => string): string {
  return state.shutterLabel !== '' ? state.shutterLabel : table_label(state.shutterCode);
}

export function presets_caption(platform?: string): string {
  return `Presets — click recalls, ${modifier_key_name(platform)}+click stores, Shift+click deletes`;
}

export function delay_text(seconds: number): string {
  return `${seconds.toFixed(2)}s`;
}

export function delete_preset_text(number: number, channel: Pick<ChannelConfig, 'name' | 'presetStored'>): string {
  const stored = channel.presetStored.includes(number) ? ' and what Tavrin stored with it (tracking, focus, exposure)' : '';
  return `Delete preset ${number} on ${channel.name}? Its saved position${stored} will be removed. This cannot be undone.`;
}
