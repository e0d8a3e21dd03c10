// The one switch behind the native menu's "menu" event and the page's
// keyboard shortcuts: every desk-wide command by its id. Unknown ids do
// nothing.
import { recall_camera_state, store_camera_state, toggle_armed_recording } from '../record/record_operations';
import type { RecordingStore } from '../recording/recording_store';
import { error_text } from '../settings/builders';
import type { PanelStore, ViewMode } from '../store';
import { error_dialog, new_show, open_show, save_show, save_show_as, shell_file_dialogs, type FileDialogs } from './show_files';

const VIEW_MODES: ReadonlyMap<string, ViewMode> = new Map(Object.entries({
  'show-four': 'four',
  'show-eight': 'eight',
  'show-ndi': 'ndi',
  'show-ndi-grid-1': 'ndiGrid1',
  'show-ndi-grid-2': 'ndiGrid2',
} as const));

export function run_menu_command(
  store: PanelStore,
  recording: RecordingStore,
  id: string,
  dialogs: FileDialogs = shell_file_dialogs,
): void {
  const mode = VIEW_MODES.get(id);
  if (mode !== undefined) {
    store.set_view_mode(mode).catch((error) => console.error('view mode', error));
    return;
  }
  switch (id) {
    case 'new-show':
      return void new_show(store);
    case 'open-show':
      return void open_show(store, dialogs);
    case 'save-show':
      return void save_show(store, dialogs);
    case 'save-show-as':
      return void save_show_as(store, dialogs);
    case 'next-page':
      return store.turn_page(1);
    case 'previous-page':
      return store.turn_page(-1);
    case 'lock':
      return store.lock(!store.locked);
    case 'reconnect':
      store.connect_all().catch((error) => console.error('reconnect', error));
      return;
    case 'record-armed':
      if (!store.locked) toggle_armed_recording(store);
      return;
    case 'record-ndi':
      return void recording.recording_toggle();
    case 'recording-settings':
      return void recording.recording_open_settings();
    case 'camera-clips':
      return store.open_clips(store.selected, (error) => void error_dialog(error_text(error)));
    case 'store-state':
      return void store_camera_state(store);
    case 'recall-state':
      return void recall_camera_state(store);
  }
}
