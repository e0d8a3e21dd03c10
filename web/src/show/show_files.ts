// New, open and save a show through the shell's file dialogs and the native
// show commands. The show's name, path and dirty mark come back in the
// replies; every failure ends in the error dialog with the native text.
import { open_dialog, save_dialog, type DialogOptions } from '../bridge';
import { ModalDialog } from '../modal_dialog';
import { error_text } from '../settings/builders';
import type { PanelStore } from '../store';

/** The shell's file dialogs: a chosen path, or null when cancelled. */
export interface FileDialogs {
  open(options: DialogOptions): Promise<string | string[] | null>;
  save(options: DialogOptions): Promise<string | null>;
}

export const shell_file_dialogs: FileDialogs = { open: open_dialog, save: save_dialog };

const SHOW_FILTERS = [{ name: 'Tavrin Show', extensions: ['qx'] }];
const NEW_SHOW_TEXT = 'This clears all eight channels, their addresses and MIDI bindings.';
const UNSAVED_TEXT = ' The current show has unsaved changes.';

/** The page's error dialog: "Tavrin", kind error. */
export function error_dialog(text: string): Promise<void> {
  return ModalDialog.alert(text, { title: 'Tavrin', kind: 'error' });
}

// Runs a show action; its failure shows in the error dialog.
async function reporting(action: () => Promise<void>): Promise<void> {
  try {
    await action();
  } catch (error) {
    await error_dialog(error_text(error));
  }
}

/** The save dialog's title: it warns when the OBS password stays out of the file. */
export function save_dialog_title(store: PanelStore): string {
  const { kind, password } = store.tally.config;
  const unsaved_password = kind === 'obs' && password !== '';
  return unsaved_password ? 'Save Tavrin Show (the OBS password is not saved)' : 'Save Tavrin Show';
}

export async function save_show_as(store: PanelStore, dialogs: FileDialogs = shell_file_dialogs): Promise<void> {
  const path = await dialogs.save({
    title: save_dialog_title(store),
    defaultPath: `${store.show.name}.qx`,
    filters: SHOW_FILTERS,
  });
  if (path === null) return;
  await reporting(() => store.save_show(path));
}

/** Writes the open show to its file; a show without one is saved as. */
export async function save_show(store: PanelStore, dialogs: FileDialogs = shell_file_dialogs): Promise<void> {
  if (store.show.path === null || store.show.path === '') return save_show_as(store, dialogs);
  await reporting(() => store.save_show(null));
}

export async function open_show(store: PanelStore, dialogs: FileDialogs = shell_file_dialogs): Promise<void> {
  const chosen = await dialogs.open({ title: 'Open Tavrin Show', multiple: false, directory: false, filters: SHOW_FILTERS });
  if (typeof chosen !== 'string') return;
  await reporting(async () => {
    await store.open_show(chosen);
    await store.reload();
  });
}

export async function new_show(store: PanelStore): Promise<void> {
  const go = await ModalDialog.confirm(store.show.dirty ? NEW_SHOW_TEXT + UNSAVED_TEXT : NEW_SHOW_TEXT, {
    title: 'Start a new show?',
    kind: 'warning',
    okLabel: 'New Show',
    cancelLabel: 'Cancel',
  });
  if (!go) return;
  await reporting(async () => {
    await store.new_show();
    await store.reload();
  });
}
