// The page's entry: one page serves every window, and the URL fragment picks
// the view it builds.
import './style.css';
import { install_context_menu_rule } from './context_menu';
import { route_for } from './route';
import { PanelStore, page_storage, shell_native } from './store';
import { build_clips_window, shell_clips } from './views/clips_window';
import { build_main_panel } from './views/main_panel';
import { build_recording_window } from './views/recording_window';

install_context_menu_rule(window);

// The page's store exists in every window; only the main panel loads it.
const store = new PanelStore(shell_native, page_storage());

const root = document.getElementById('app');
if (root) {
  const route = route_for(location.hash);
  switch (route.kind) {
    case 'recording':
      build_recording_window(root, shell_native);
      break;
    case 'clips':
      void build_clips_window(root, shell_native, route.index, { storage: page_storage(), shell: shell_clips });
      break;
    case 'main':
      void build_main_panel(root, store);
      break;
  }
}
