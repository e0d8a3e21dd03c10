// The settings dialog's MIDI map: one learn cell per entry of the MIDI
// catalogue, in a column per group. Every change is sent at once.
import { text_button } from './builders';
import { MidiLearnCell } from './midi_learn_cell';
import { MIDI_MAP_NOTE } from './section_texts';
import { unbind_catalogue_entry } from './working_copy';
import type { PanelStore } from '../store';
import type { MidiCatalogueEntry, MidiControlMap } from '../store/native_types';
import { el, spacer, type RedrawList } from '../widgets/dom';

// A rejection shows nothing: the store keeps the map as the operator set it.
function send_map(store: PanelStore, map: MidiControlMap): void {
  store.set_midi_map(map).catch(() => {});
}

function action_row(refreshers: RedrawList, store: PanelStore, entry: MidiCatalogueEntry, index: number): HTMLDivElement {
  const row = el('div', 'row midi-action');
  const text = el('div', 'column');
  text.append(el('span', 'midi-action-name', entry.label), el('span', 'midi-action-hint', entry.hint));
  const cell = MidiLearnCell(refreshers, store, {
    slot: -(index + 1),
    binding: () => store.midi.map.bindings[entry.key] ?? null,
    // The cell only clears; a learned binding reaches the dialog's handler.
    set_binding: () => send_map(store, unbind_catalogue_entry(store.midi.map, entry.key)),
    labelClass: 'midi-label small',
  });
  row.append(text, cell);
  return row;
}

/** The groups are built from the catalogue the store holds now. */
export function MidiMapSection(refreshers: RedrawList, store: PanelStore): HTMLDivElement {
  const section = el('div', 'column settings-section');
  const head = el('div', 'row section-head');
  head.append(
    el('span', 'section-caption', 'MIDI Control — Selected Camera'),
    el('span', 'settings-note', MIDI_MAP_NOTE),
    spacer(),
    text_button('Clear all', () => send_map(store, { bindings: {} })),
  );
  section.append(head);

  const catalogue = store.midi.catalogue;
  if (catalogue.length === 0) return section;
  const groups = el('div', 'row midi-groups');
  const columns = new Map<string, HTMLDivElement>();
  catalogue.forEach((entry, index) => {
    let column = columns.get(entry.group);
    if (!column) {
      column = el('div', 'column midi-group');
      column.append(el('span', 'section-caption', entry.group));
      columns.set(entry.group, column);
      groups.append(column);
    }
    column.append(action_row(refreshers, store, entry, index));
  });
  section.append(groups);
  return section;
}
