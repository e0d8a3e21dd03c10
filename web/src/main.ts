// The page's entry: one page serves every window, and the URL fragment picks
// the view it builds.
import './style.css';
import { run_menu_item } from './bridge';
import { install_context_menu_rule } from './context_menu';
import { route_for } from './route';
import { install_shortcut_handler } from './show/shortcuts';
import { PanelStore, page_storage, shell_native } from './store';
import { build_clips_window, shell_clips } from './views/clips_window';
import { build_main_panel } from './views/main_panel';
import { build_recording_window } from './views/recording_window';

const route = route_for(location.hash);
// Only the main panel keeps the desk's store.
const store = route.kind === 'main' ? new PanelStore(shell_native, page_storage()) : undefined;

install_context_menu_rule(window);
// The main panel runs its shortcuts itself; the other windows hand them to
// the shell, which passes them on to the main panel as picked menu items.
install_shortcut_handler(window, (id) => {
  if (store) store.hooks.run_menu_command(id);
  else run_menu_item(id).catch((error) => console.error('shortcut', error));
});

const root = document.getElementById('app');
if (root) {
  switch (route.kind) {
    case 'recording':
      build_recording_window(root, shell_native);
      break;
    case 'clips':
      void build_clips_window(root, shell_native, route.index, { storage: page_storage(), shell: shell_clips });
      break;
    case 'main':
      if (store) void build_main_panel(root, store);
      break;
  }
}
