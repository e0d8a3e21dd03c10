// What the discovery panel shows of a search's report, and how a found camera
// goes into the first channel of the working copy without an address.
import type { ChannelConfig, DiscoveredCamera, DiscoveryResult, ProtocolKind } from '../store/native_types';
import { ProtocolCatalogue } from '../tables/catalogues';

export const SEARCHING_NOTE = 'Searching the network for cameras… a few seconds on a normal network, up to half a minute on a wide one.';
export const NO_ROOM_NOTICE = 'Every channel already has an address. Clear one to make room.';

/** The addresses the search leaves out: those the working copy already has, in channel order. */
export function skip_list(channels: ChannelConfig[]): string[] {
  return channels.map((channel) => channel.host.trim()).filter((host) => host !== '');
}

export function summary_text(report: DiscoveryResult): string {
  const networks = report.networks.join(', ');
  const n = report.found.length;
  if (n === 0) {
    return (
      `Nothing new found among ${report.scanned} addresses on ${networks}. Check the camera is powered, on this network, ` +
      'and has its network control switched on (a Panasonic needs IP REMOTE, an ONVIF camera needs ONVIF enabled).'
    );
  }
  return `Found ${n} camera${n === 1 ? '' : 's'} among ${report.scanned} addresses on ${networks}. Cameras already in a channel are not listed.`;
}

function protocol_label(kind: ProtocolKind): string {
  return ProtocolCatalogue.find((row) => row.kind === kind)?.label ?? kind;
}

/** The best match's label, then "(also answers as …)" with each other label once. */
export function match_text(camera: DiscoveredCamera): string {
  const [best, ...others] = camera.matches;
  if (!best) return '';
  const labels = [...new Set(others.map((match) => protocol_label(match.kind)))];
  const text = protocol_label(best.kind);
  return labels.length > 0 ? `${text}  (also answers as ${labels.join(', ')})` : text;
}

export function match_tooltip(camera: DiscoveredCamera): string {
  return camera.matches.map((match) => match.detail).join(' · ');
}

const DEFAULT_NAME = /^CAM \d+$/;

/**
 * Puts the camera, as its best match, into the first channel without an
 * address. The camera's name replaces only a default name. False when there
 * is no match or no free channel; nothing changes then.
 */
export function add_camera(channels: ChannelConfig[], camera: DiscoveredCamera): boolean {
  const match = camera.matches[0];
  const target = channels.find((channel) => channel.host.trim() === '');
  if (!match || !target) return false;
  target.host = camera.host;
  if (camera.name !== '' && DEFAULT_NAME.test(target.name.trim())) target.name = camera.name;
  target.protocolKind = match.kind;
  target.port = match.port;
  target.viscaTransport = match.viscaTransport;
  target.isEnabled = true;
  return true;
}
