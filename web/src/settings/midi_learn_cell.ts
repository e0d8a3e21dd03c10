// One MIDI learn slot: the bound control's label, a Learn button and a clear
// button. A positive slot is a channel's camera-select binding; a negative
// slot -(i+1) is entry i of the MIDI catalogue.
import type { PanelStore } from '../store';
import type { MidiBinding } from '../store/native_types';
import { midi_binding_label } from '../tables/texts';
import { el, type RedrawList } from '../widgets/dom';

export interface MidiLearnCellOptions {
  slot: number;
  binding: () => MidiBinding | null;
  set_binding: (binding: MidiBinding | null) => void;
  /** "midi-label", or "midi-label small". */
  labelClass: string;
}

export function MidiLearnCell(refreshers: RedrawList, store: PanelStore, options: MidiLearnCellOptions): HTMLDivElement {
  const { slot } = options;
  const for_channel = slot > 0;
  const cell = el('div', 'row midi-cell');
  const label = el('span', options.labelClass);
  const learn = el('button', 'console compact learn');
  learn.type = 'button';
  const clear = el('button', 'console compact icon-button x', '✕');
  clear.type = 'button';
  cell.append(label, learn, clear);

  const learning = (): boolean => store.midi.status.learningFor === slot;
  learn.addEventListener('click', () => {
    const request = learning() ? store.midi_cancel_learn() : store.midi_learn(slot);
    // The display stays as the last "midi-status" left it.
    request.catch((error: unknown) => console.error('midi learn', error));
  });
  clear.addEventListener('click', () => {
    if (!clear.disabled) options.set_binding(null);
  });

  refreshers.push(() => {
    const now_learning = learning();
    const binding = options.binding();
    if (now_learning) label.textContent = for_channel ? 'press a button…' : 'move a control…';
    else if (binding) label.textContent = midi_binding_label(binding);
    else label.textContent = for_channel ? 'unassigned' : '—';
    label.classList.toggle('learning', now_learning);
    label.classList.toggle('empty', !now_learning && !binding);
    learn.textContent = now_learning ? '…' : 'Learn';
    learn.classList.toggle('active', now_learning);
    clear.disabled = !binding;
  });
  return cell;
}
