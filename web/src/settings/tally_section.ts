// The settings dialog's tally source: the kind, the Relvo instance or the
// switcher's address, the source's status and help, and the last MIDI input.
// Every change is sent at once.
import { committed_field, has_focus, option, port_field, rewrite_unless_focused, text_button } from './builders';
import { midi_note_text, RELVO_PAGE_UNREACHABLE, RELVO_PAGE_URL, TALLY_HELP } from './section_texts';
import { open_url } from '../bridge';
import { ModalDialog } from '../modal_dialog';
import type { PanelStore } from '../store';
import type { TallyConfig } from '../store/native_types';
import { TallyKindCatalogue } from '../tables/catalogues';
import { el, fixed_flex_width, spacer, type RedrawList } from '../widgets/dom';

const KIND_BUTTON_WIDTH = 62;

// The configuration with `change` made; a rejection shows nothing, and the
// store keeps the record as the operator set it.
function apply(store: PanelStore, change: Partial<TallyConfig>): void {
  store.apply_tally({ ...store.tally.config, ...change }).catch(() => {});
}

function reconnect(store: PanelStore): void {
  store.reconnect_tally().catch(() => {});
}

/** Opens the Relvo page in the system browser; without one, tells where it is. */
export async function open_relvo_page(): Promise<void> {
  try {
    await open_url(RELVO_PAGE_URL);
  } catch {
    await ModalDialog.alert(RELVO_PAGE_UNREACHABLE, { title: 'Get Relvo', kind: 'error' });
  }
}

function kind_buttons(refreshers: RedrawList, store: PanelStore): HTMLButtonElement[] {
  return TallyKindCatalogue.map((row) => {
    const button = fixed_flex_width(text_button(row.label, () => apply(store, { kind: row.kind, port: row.port })), KIND_BUTTON_WIDTH);
    refreshers.push(() => button.classList.toggle('active', store.tally.config.kind === row.kind));
    return button;
  });
}

function relvo_group(refreshers: RedrawList, store: PanelStore): HTMLDivElement {
  const group = el('div', 'row tally-group');
  const found = el('span', 'tally-found');
  const instance = el('select', 'tally-instance');
  instance.addEventListener('change', () => apply(store, { host: instance.value }));
  group.append(found, instance, text_button('Rescan', () => reconnect(store)), text_button('Get Relvo', () => void open_relvo_page()));
  let offered: string | null = null;
  refreshers.push(() => {
    const { config, snapshot } = store.tally;
    const names = snapshot.discoveredRelvo;
    group.hidden = config.kind !== 'relvo';
    found.hidden = names.length > 1;
    found.textContent = names.length > 0 ? `Found: ${names[0]}` : 'Searching…';
    instance.hidden = names.length <= 1;
    if (has_focus(instance)) return;
    const listed = JSON.stringify(names);
    if (listed !== offered) {
      instance.replaceChildren(option('', 'First found'), ...names.map((name) => option(name, name)));
      offered = listed;
    }
    instance.value = config.host;
  });
  return group;
}

function address_group(refreshers: RedrawList, store: PanelStore): HTMLDivElement {
  const group = el('div', 'row tally-group');
  const host = committed_field('192.168.1.10', (text) => apply(store, { host: text.trim() }), 'mono tally-host');
  const port = port_field('port', (parsed) => apply(store, { port: parsed }));
  const password = committed_field('password', (text) => apply(store, { password: text }), 'tally-password');
  password.type = 'password';
  group.append(host, port, password, text_button('Reconnect', () => reconnect(store)));
  refreshers.push(() => {
    const { config } = store.tally;
    group.hidden = config.kind === 'none' || config.kind === 'relvo';
    password.hidden = config.kind !== 'obs';
    rewrite_unless_focused(host, config.host);
    rewrite_unless_focused(port, String(config.port));
    rewrite_unless_focused(password, config.password);
  });
  return group;
}

export function TallySection(refreshers: RedrawList, store: PanelStore): HTMLDivElement {
  const section = el('div', 'column settings-section');
  const row = el('div', 'row tally-row');
  const status = el('span', 'tally-status-text');
  row.append(
    el('span', 'section-caption', 'Tally Source'),
    ...kind_buttons(refreshers, store),
    relvo_group(refreshers, store),
    address_group(refreshers, store),
    spacer(),
    status,
  );
  const help = el('p', 'settings-intro');
  const midi_note = el('p', 'settings-note');
  section.append(row, help, midi_note);
  refreshers.push(() => {
    status.textContent = store.tally.snapshot.status;
    help.textContent = TALLY_HELP[store.tally.config.kind];
    const note = midi_note_text(store.midi.status);
    midi_note.hidden = note === null;
    midi_note.textContent = note ?? '';
  });
  return section;
}
