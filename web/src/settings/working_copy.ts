// The settings dialog's working copy of the eight channel configurations and
// the edits the channel table makes to it. Nothing here reaches the native
// side; "Apply" sends the records `records_for_apply` makes.
import { default_port, ViscaTransportCatalogue } from '../tables/catalogues';
import { same_midi_binding } from '../tables/texts';
import type { ChannelConfig, Desk, MidiBinding, MidiControlMap, ProtocolKind, ViscaTransport } from '../store/native_types';

export const RESET_PORT = 52381;

/** A shallow copy of each channel of the desk, in desk order. */
export function make_working_copy(desk: Desk): ChannelConfig[] {
  return desk.channels.map((channel) => ({ ...channel }));
}

/** The port a typed text stands for (its leading base-10 digits), or null when that is no port. */
export function parse_port(text: string): number | null {
  const port = Number.parseInt(text, 10);
  return port >= 1 && port <= 65535 ? port : null;
}

/** The protocol, with the port that goes with it (the transport's port for the VISCA kinds). */
export function choose_protocol(channel: ChannelConfig, kind: ProtocolKind): void {
  channel.protocolKind = kind;
  channel.port = default_port(kind, channel.viscaTransport);
}

export function choose_transport(channel: ChannelConfig, transport: ViscaTransport): void {
  channel.viscaTransport = transport;
  channel.port = ViscaTransportCatalogue.find((row) => row.mode === transport)?.port ?? channel.port;
}

/** The binding goes to channel `id` and leaves every other channel that had it. */
export function learn_channel_binding(channels: ChannelConfig[], id: number, binding: MidiBinding): void {
  for (const channel of channels) if (same_midi_binding(channel.midiBinding, binding)) channel.midiBinding = null;
  const target = channels.find((channel) => channel.id === id);
  if (target) target.midiBinding = binding;
}

/** The map's bindings with `binding` taken from every entry that had it and given to `key`. */
export function bind_catalogue_entry(map: MidiControlMap, key: string, binding: MidiBinding): MidiControlMap {
  const bindings: Record<string, MidiBinding> = {};
  for (const [entry, bound] of Object.entries(map.bindings)) if (!same_midi_binding(bound, binding)) bindings[entry] = bound;
  bindings[key] = binding;
  return { bindings };
}

/** The map without the binding of catalogue entry `key`. */
export function unbind_catalogue_entry(map: MidiControlMap, key: string): MidiControlMap {
  const bindings = { ...map.bindings };
  delete bindings[key];
  return { bindings };
}

export function enable_all_with_address(channels: ChannelConfig[]): void {
  for (const channel of channels) if (channel.host.trim() !== '') channel.isEnabled = true;
}

export function reset_ports(channels: ChannelConfig[]): void {
  for (const channel of channels) channel.port = RESET_PORT;
}

/** Trims what "Apply" sends: a blank name becomes "CAM {id}", a blank tally key null. */
export function trim_for_apply(channels: ChannelConfig[]): void {
  for (const channel of channels) {
    channel.name = channel.name.trim() || `CAM ${channel.id}`;
    channel.host = channel.host.trim();
    channel.tallyKey = channel.tallyKey?.trim() || null;
  }
}

/**
 * The records "Apply" sends: each channel as the desk holds it now (a preset
 * stored or a channel armed while the dialog was open stays), with the
 * table's fields from the working copy.
 */
export function records_for_apply(channels: ChannelConfig[], desk: Desk): ChannelConfig[] {
  return channels.map((edited) => {
    const current = desk.channels.find((channel) => channel.id === edited.id) ?? edited;
    const { name, host, port, isEnabled, protocolKind, viscaTransport, tallyKey, midiBinding, ndiSource } = edited;
    return { ...current, name, host, port, isEnabled, protocolKind, viscaTransport, tallyKey, midiBinding, ndiSource };
  });
}
