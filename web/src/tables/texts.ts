// Small texts and tests several views share.
import type { MidiBinding } from '../store/native_types';

const MINUS_SIGN = '\u2212';

/** value − neutral with its sign: "+2", "−3" (the minus sign, not a hyphen), "0". */
export function signed_offset_text(value: number, neutral: number): string {
  const d = value - neutral;
  if (d > 0) return `+${d}`;
  if (d < 0) return `${MINUS_SIGN}${-d}`;
  return '0';
}

/** "CC 7 · CH 1": MIDI channels are kept from 0 and shown from 1. */
export function midi_binding_label(binding: MidiBinding): string {
  return `${binding.kind === 'note' ? 'NOTE' : 'CC'} ${binding.number} · CH ${binding.channel + 1}`;
}

export function same_midi_binding(a: MidiBinding | null | undefined, b: MidiBinding | null | undefined): boolean {
  return !!a && !!b && a.kind === b.kind && a.channel === b.channel && a.number === b.number;
}

export function is_ndi_view_mode(mode: string): boolean {
  return mode === 'ndi' || mode === 'ndiGrid1' || mode === 'ndiGrid2';
}

export function is_mac(platform: string = navigator.platform): boolean {
  return platform.toLowerCase().includes('mac');
}

/** The name of the Alt key on this platform. */
export function modifier_key_name(platform?: string): string {
  return is_mac(platform) ? 'Option' : 'Alt';
}
