// The settings dialog's table of the eight channels: a header row and one row
// per channel of the working copy, each a grid of nine cells.
import { text_field, has_focus } from './builders';
import { NdiSourcePicker, ProtocolPicker, TallyKeyPicker } from './channel_pickers';
import { MidiLearnCell } from './midi_learn_cell';
import { parse_port } from './working_copy';
import type { PanelStore } from '../store';
import type { ChannelConfig, NdiSource } from '../store/native_types';
import { TallyKindCatalogue } from '../tables/catalogues';
import { el, type RedrawList } from '../widgets/dom';
import { two_digits } from '../widgets/values';

/** The last answer of the NDI source query: a failed query leaves no sources and its text. */
export interface NdiSourceList {
  sources: NdiSource[];
  error: string;
}

/** What the table's cells share: the store, the working copy and the dialog's refreshers. */
export interface ChannelTableContext {
  store: PanelStore;
  channels: ChannelConfig[];
  readonly ndi: NdiSourceList;
  refreshers: RedrawList;
  /** Runs every refresher of the dialog. */
  refresh(): void;
}

function header_row(context: ChannelTableContext): HTMLDivElement {
  const head = el('div', 'settings-row head');
  const tally = el('span');
  for (const text of ['CH', 'NAME', 'IP ADDRESS OR HOSTNAME', 'PORT', 'ON', 'PROTOCOL']) head.append(el('span', undefined, text));
  head.append(tally, el('span', undefined, 'MIDI SELECT'), el('span', undefined, 'NDI SOURCE'));
  context.refreshers.push(() => {
    const kind = context.store.tally.config.kind;
    tally.textContent = (TallyKindCatalogue.find((row) => row.kind === kind)?.keyPrompt ?? '—').toUpperCase();
  });
  return head;
}

/** A text field the refreshers rewrite from the working copy unless it is being edited. */
function field_cell(context: ChannelTableContext, value: () => string, placeholder: string, on_input: (text: string) => void, className?: string): HTMLInputElement {
  const field = text_field(value(), placeholder, on_input, className);
  context.refreshers.push(() => {
    if (!has_focus(field)) field.value = value();
  });
  return field;
}

function channel_row(context: ChannelTableContext, channel: ChannelConfig): HTMLDivElement {
  const { id } = channel;
  const row = el('div', 'settings-row');
  row.dataset.channel = String(id);

  const name = field_cell(context, () => channel.name, `CAM ${id}`, (text) => (channel.name = text), 'settings-name');
  const host = field_cell(context, () => channel.host, `192.168.1.${50 + id}`, (text) => (channel.host = text), 'mono settings-host');
  const port = field_cell(
    context,
    () => String(channel.port),
    '52381',
    (text) => {
      const parsed = parse_port(text);
      if (parsed !== null) channel.port = parsed;
    },
    'mono settings-port',
  );

  const on = el('button', 'switch');
  on.type = 'button';
  on.addEventListener('click', () => {
    channel.isEnabled = !channel.isEnabled;
    context.refresh();
  });
  context.refreshers.push(() => on.classList.toggle('on', channel.isEnabled));

  const midi = MidiLearnCell(context.refreshers, context.store, {
    slot: id,
    binding: () => channel.midiBinding,
    set_binding: (binding) => {
      channel.midiBinding = binding;
      context.refresh();
    },
    labelClass: 'midi-label',
  });

  row.append(
    el('span', 'settings-ch', two_digits(id)),
    name,
    host,
    port,
    on,
    ProtocolPicker(context, channel),
    TallyKeyPicker(context, channel),
    midi,
    NdiSourcePicker(context, channel),
  );
  return row;
}

export function ChannelTable(context: ChannelTableContext): HTMLDivElement {
  const table = el('div', 'settings-table');
  table.append(header_row(context), ...context.channels.map((channel) => channel_row(context, channel)));
  return table;
}
