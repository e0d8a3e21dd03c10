// The texts of the settings dialog's MIDI, tally, remote-control and NDI
// sections, worked out from the store's records.
import type { ControlConfig, ControlStatus, MidiStatus, TallyKind } from '../store/native_types';

export const MIDI_MAP_NOTE =
  'Knobs read as bipolar (centre = stop); buttons drive while held. Releasing always sends the stop, because pan, zoom and focus are motion commands.';

export const TALLY_HELP: Record<TallyKind, string> = {
  none: 'Tally is off. Pick a switcher to light the strips red on program and green on preview.',
  relvo:
    'Relvo is found automatically on the local network — no address to enter. Each channel\'s key is the Relvo input name, spelled as it appears there. ' +
    'Relvo also lights the cameras\' own tally LEDs over NDI, which is the only way to drive them: no OBSBOT command set has a tally command.',
  vMix: 'vMix TCP API, normally port 8099 (enable it in vMix under Settings ▸ Web Controller). Each channel\'s key is its vMix input number, counting from 1.',
  obs:
    'obs-websocket v5, normally port 4455 — the password is the one in OBS under Tools ▸ WebSocket Server Settings. ' +
    'Each channel\'s key is the OBS source name, spelled exactly as in OBS. Preview tally needs studio mode on.',
  atem:
    'ATEM on UDP 9910. Each channel\'s key is its ATEM input number. Tally follows the program and preview buses; ' +
    'a camera live only through a key shows green rather than red unless the switcher sends its own tally table.',
};

/** Where "Get Relvo" leads. */
export const RELVO_PAGE_URL = 'https://www.kelmworks.com/relvo';

export const RELVO_PAGE_UNREACHABLE = `The web browser could not be opened. The Relvo page is at ${RELVO_PAGE_URL}`;

/** "Last MIDI in: …  ·  n source(s) connected", or null before the first MIDI message. */
export function midi_note_text(status: MidiStatus): string | null {
  if (!status.lastReceived) return null;
  return `Last MIDI in: ${status.lastReceived}  ·  ${status.sources.length} source(s) connected`;
}

export function control_status_text(config: ControlConfig, status: ControlStatus): string {
  if (!config.enabled) return 'Off';
  if (status.error) return status.error;
  if (status.listening) return `Listening · ${status.clients} client${status.clients === 1 ? '' : 's'} connected`;
  return 'Starting…';
}

export function control_help_text(config: ControlConfig, status: ControlStatus): string {
  const targets =
    status.addresses.length > 0 ? status.addresses.map((address) => `${address}:${config.port}`).join(', ') : `this PC, port ${config.port}`;
  return (
    'Lets Bitfocus Companion control Tavrin with the "Kelmworks Tavrin" module: in Companion, add the module and point it at ' +
    `${targets} (or 127.0.0.1 when Companion runs on this PC). The panel LOCK blocks camera commands from Companion as it does on screen.`
  );
}

// The runtime and the recording program are NDI's own and come with NDI's
// installers; this build only looks for them.
export const NDI_NOTICE =
  'NDI® is a registered trademark of Vizrt NDI AB. Tavrin includes no part of NDI®: NDI video needs NDI®\'s runtime ' +
  '(libndi.so.6, else libndi.so.5), which Tavrin looks for when it is first needed — beside Tavrin, in the folders that ' +
  'NDI_RUNTIME_DIR_V6, NDI_RUNTIME_DIR_V5 and NDILIB_REDIST_FOLDER name, under /opt/ndi and /usr/local/ndi, then in the ' +
  'system\'s library path — and lossless NDI recording needs NDI®\'s stream recorder (ndi-record). Both come with NDI®\'s own ' +
  'installers and under NDI®\'s licence.';
