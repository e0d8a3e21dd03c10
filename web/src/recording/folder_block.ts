// One recording folder (A or B): its path, "Choose…" and "Clear", and the
// free-space line under them.
import type { FieldContext } from './recording_fields';
import { format_gigabytes } from './recording_texts';
import { ConsoleButton } from '../widgets/buttons';
import { el } from '../widgets/dom';

export type FolderSlot = 'A' | 'B';

/** Asks for one folder; null when the picker was cancelled. */
export type FolderPicker = (title: string) => Promise<string | null>;

export function folder_block(context: FieldContext, slot: FolderSlot, pick_folder: FolderPicker): HTMLDivElement[] {
  const { store, redraw } = context;
  const key = slot === 'A' ? 'folderA' : 'folderB';
  const folder = (): string => store.config[key];
  const recording = (): boolean => store.status.recording;

  const path = el('div', 'rec-path');
  const choose = ConsoleButton(redraw, {
    label: 'Choose…',
    compact: false,
    disabled: recording,
    onClick: () => {
      void pick_folder(`Folder ${slot}`).then(
        (chosen) => {
          if (chosen) context.update({ [key]: chosen });
        },
        (error: unknown) => console.error('folder', error),
      );
    },
  });
  const clear = ConsoleButton(redraw, {
    label: 'Clear',
    compact: false,
    disabled: () => recording() || folder() === '',
    onClick: () => context.update({ [key]: '' }),
  });
  const row = el('div', 'rec-folder');
  row.append(el('span', 'rec-slot', slot), path, choose, clear);
  const free = el('div', 'rec-free');

  redraw.push(() => {
    const set = folder() !== '';
    path.textContent = set ? folder() : slot === 'A' ? 'Not chosen' : 'Not used';
    path.classList.toggle('empty', !set);
    path.title = folder();
    const { freeA, freeB, activeSlot } = store.status;
    const writing = recording() && activeSlot === slot ? ' · writing here' : '';
    free.textContent = set ? `${format_gigabytes(slot === 'A' ? freeA : freeB)} free${writing}` : '';
  });
  return [row, free];
}
