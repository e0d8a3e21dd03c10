// The drop-down cells of a channel row: the protocol with its VISCA transport
// buttons, the tally key with Relvo's input names, and the NDI source.
import { option, text_field, has_focus } from './builders';
import { choose_protocol, choose_transport } from './working_copy';
import type { ChannelTableContext } from './channel_table';
import type { ChannelConfig, ProtocolKind } from '../store/native_types';
import { ProtocolCatalogue, uses_visca_transport, ViscaTransportCatalogue } from '../tables/catalogues';
import { el } from '../widgets/dom';

export function ProtocolPicker(context: ChannelTableContext, channel: ChannelConfig): HTMLDivElement {
  const cell = el('div', 'column protocol-cell');
  const select = el('select', 'protocol-select');
  select.append(...ProtocolCatalogue.map((row) => option(row.kind, row.label)));
  select.addEventListener('change', () => {
    choose_protocol(channel, select.value as ProtocolKind);
    context.refresh();
  });

  const transports = el('div', 'row protocol-row');
  const buttons = ViscaTransportCatalogue.map((row) => {
    const button = el('button', 'console compact protocol', row.label);
    button.type = 'button';
    button.title = row.detail;
    button.addEventListener('click', () => {
      choose_transport(channel, row.mode);
      context.refresh();
    });
    transports.append(button);
    return { button, mode: row.mode };
  });
  cell.append(select, transports);

  context.refreshers.push(() => {
    if (select.value !== channel.protocolKind) select.value = channel.protocolKind;
    transports.hidden = !uses_visca_transport(channel.protocolKind);
    for (const { button, mode } of buttons) button.classList.toggle('active', mode === channel.viscaTransport);
  });
  return cell;
}

const RELVO_MENU_TOOLTIP = "Pick from Relvo's current input names";

// The Relvo menu's entries other than input names are told apart by this
// mark, not by their value, so that no input name can be taken for one.
const CLEAR_MARK = 'clear';

function relvo_menu_options(channel: ChannelConfig, input_names: string[]): HTMLOptionElement[] {
  const options = [option('', '▾')];
  if (input_names.length === 0) options.push(option('', 'No inputs seen yet', true));
  for (const name of input_names) options.push(option(name, name));
  if (channel.tallyKey !== null) {
    const clear = option('', 'Clear');
    clear.dataset.mark = CLEAR_MARK;
    options.push(clear);
  }
  return options;
}

export function TallyKeyPicker(context: ChannelTableContext, channel: ChannelConfig): HTMLDivElement {
  const { store } = context;
  const cell = el('div', 'row tally-cell');
  const field = text_field(channel.tallyKey ?? '', '', (text) => {
    channel.tallyKey = text === '' ? null : text;
  });
  const menu = el('select', 'tally-menu');
  menu.title = RELVO_MENU_TOOLTIP;
  menu.addEventListener('change', () => {
    const picked = menu.selectedOptions[0];
    if (picked?.dataset.mark === CLEAR_MARK) channel.tallyKey = null;
    else if (picked && picked.index > 0) channel.tallyKey = picked.value;
    context.refresh();
  });
  cell.append(field, menu);

  context.refreshers.push(() => {
    const kind = store.tally.config.kind;
    const obs = kind === 'obs';
    field.placeholder = obs ? 'Source name' : String(channel.id);
    field.classList.toggle('mono', !obs);
    field.disabled = kind === 'none';
    cell.classList.toggle('disabled', kind === 'none');
    if (!has_focus(field)) field.value = channel.tallyKey ?? '';
    menu.hidden = kind !== 'relvo';
    menu.replaceChildren(...relvo_menu_options(channel, Object.keys(store.tally.snapshot.states).sort()));
    menu.selectedIndex = 0;
  });
  return cell;
}

const NDI_SOURCE_TOOLTIP = 'The NDI source shown for this camera in the NDI layout';

function ndi_source_options(names: string[], chosen: string, error: string): HTMLOptionElement[] {
  const options = [option('', error ? 'Auto (NDI unavailable)' : "Auto — this camera's address")];
  for (const name of names) options.push(option(name, name));
  if (chosen !== '' && !names.includes(chosen)) options.push(option(chosen, `${chosen} (not found)`));
  return options;
}

/** Rebuilds its options only when they change, so that the 2 s query leaves an open drop-down alone. */
export function NdiSourcePicker(context: ChannelTableContext, channel: ChannelConfig): HTMLSelectElement {
  const select = el('select', 'ndi-source-select');
  select.addEventListener('change', () => {
    channel.ndiSource = select.value;
    context.refresh();
  });
  let built: string | undefined;
  context.refreshers.push(() => {
    const { sources, error } = context.ndi;
    const names = sources.map((source) => source.name);
    const content = JSON.stringify([names, channel.ndiSource, error]);
    if (content !== built) {
      select.replaceChildren(...ndi_source_options(names, channel.ndiSource, error));
      built = content;
    }
    select.title = error || NDI_SOURCE_TOOLTIP;
    if (select.value !== channel.ndiSource) select.value = channel.ndiSource;
  });
  return select;
}
