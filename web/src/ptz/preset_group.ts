// The Presets group: sixteen preset buttons and Home, with the exposure-recall
// switch right-aligned in the middle row. A click recalls, Alt (Option) stores
// and Shift deletes after asking, always on the channel selected when the
// click happened.
import { ModalDialog } from '../modal_dialog';
import { ConsoleButton } from '../widgets/buttons';
import { bar_button_width, column, row, spacer, type RedrawList } from '../widgets/dom';
import { CompactCaption } from '../widgets/readouts';
import { can_act, can_move, type PtzStore } from './ptz_store';
import { delete_preset_text, presets_caption } from './ptz_texts';

export const PRESET_COUNT = 16;

const EXP_TOOLTIP = 'Also restore this preset\'s saved exposure (shutter, ISO, exposure comp, backlight, flicker) on recall';

/** What a click on preset `number` does, by its modifier keys. */
export async function preset_click(store: PtzStore, number: number, event: Pick<MouseEvent, 'altKey' | 'shiftKey'>): Promise<void> {
  const index = store.selected;
  if (event.shiftKey) {
    const channel = store.desk.channels[index];
    const confirmed = await ModalDialog.confirm(delete_preset_text(number, channel), {
      title: 'Delete Preset',
      kind: 'warning',
      okLabel: 'Delete',
      danger: true,
      cancelLabel: 'Cancel',
    });
    if (confirmed) await store.act(index, 'clearPreset', number);
    return;
  }
  await store.act(index, event.altKey ? 'storePreset' : 'recallPreset', number);
}

function preset_button(redraw: RedrawList, store: PtzStore, number: number): HTMLButtonElement {
  const channel = () => store.desk.channels[store.selected];
  return bar_button_width(
    ConsoleButton(redraw, {
      label: String(number),
      active: () => channel().presetStored.includes(number),
      tint: () => (channel().presetTracking[String(number)] === true ? 'var(--auto-amber)' : 'var(--accent)'),
      justTriggered: () => store.states[store.selected].lastPreset === number,
      disabled: () => !can_move(store),
      onClick: (event) => void preset_click(store, number, event),
    }),
    34,
  );
}

export function PresetGroup(redraw: RedrawList, store: PtzStore): HTMLDivElement {
  const numbers = (first: number) => Array.from({ length: 8 }, (_, offset) => preset_button(redraw, store, first + offset));
  const home = bar_button_width(
    ConsoleButton(redraw, { label: 'Home', disabled: () => !can_move(store), onClick: () => void store.act(store.selected, 'home') }),
    58,
  );
  const exp = bar_button_width(
    ConsoleButton(redraw, {
      label: () => (store.desk.channels[store.selected].expRecallEnabled ? 'Exp On' : 'Exp Off'),
      tooltip: EXP_TOOLTIP,
      tint: 'var(--auto-amber)',
      active: () => store.desk.channels[store.selected].expRecallEnabled,
      disabled: () => !can_act(store),
      onClick: () => {
        const index = store.selected;
        store.set_exposure_recall(index, !store.desk.channels[index].expRecallEnabled).catch((error) => console.error('exp recall', error));
      },
    }),
    58,
  );

  const first = row('preset-row');
  first.append(...numbers(1));
  const middle = row('preset-row');
  middle.append(spacer(), exp);
  const last = row('preset-row');
  last.append(...numbers(9), home);

  const group = column('presets-group bar-flexible');
  group.append(CompactCaption(redraw, { full: presets_caption(), short: 'Presets', fitScreen: () => store.fitScreen }), first, middle, last);
  return group;
}
