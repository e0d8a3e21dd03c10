// The main panel: loads the store, draws the toolbar and the rack of the
// eight channel strips from it, then follows the native events. Without a
// native side it still draws, from the store's initial values. The recording
// store loads beside it, unwaited.
import { start_gamepad_driver } from '../gamepad/gamepad_driver';
import { build_ptz_bar } from '../ptz/ptz_bar';
import { build_record_bar } from '../record/record_bar';
import { recall_camera_state, record_alert } from '../record/record_operations';
import { RecordingStore } from '../recording/recording_store';
import { SettingsDialog } from '../settings/settings_dialog';
import { run_menu_command } from '../show/menu_commands';
import { error_dialog } from '../show/show_files';
import { ChannelStrip } from '../strip/channel_strip';
import { start_meters } from '../strip/strip_meter';
import { NdiView } from '../ndi/ndi_view';
import { flush_speeds_on_pagehide, page_storage, subscribe_panel_events, type PanelStore } from '../store';
import { StripRack } from '../toolbar/rack_arrangement';
import { build_toolbar } from '../toolbar/toolbar';
import type { RedrawList } from '../widgets/dom';

export async function build_main_panel(
  root: HTMLElement,
  store: PanelStore,
  recording: RecordingStore = new RecordingStore(store.native),
): Promise<void> {
  void recording.recording_load();
  try {
    await store.load();
  } catch (error) {
    console.warn('no backend:', error);
  }

  // Redraws of the toolbar and the bottom bars, run after every render.
  const bars: RedrawList = [];
  const rack = document.createElement('main');
  rack.className = 'rack';
  const strips = store.desk.channels.map((_, index) => new ChannelStrip(store, index, recording));
  recording.recording_on_change(() => strips.forEach((strip) => strip.redraw()));

  const bottom = document.createElement('footer');
  bottom.className = 'bottom-stack';
  const ptz_bar = build_ptz_bar(store);
  bottom.append(build_record_bar(store, bars), ptz_bar.root);
  bars.push(() => ptz_bar.redraw());

  root.append(build_toolbar(store, bars, () => void SettingsDialog.open(store)), rack, bottom);

  const arrangement = new StripRack(store, root, rack, strips, new NdiView(store, recording, { storage: page_storage() }), bars);
  const arrange = (index?: number): void => arrangement.arrange(index);
  store.subscribe(arrange);
  arrange();
  if (typeof ResizeObserver !== 'undefined') new ResizeObserver(() => arrange()).observe(rack);
  window.addEventListener('resize', () => arrange());

  store.hooks.run_menu_command = (id) => run_menu_command(store, recording, id);
  store.hooks.show_error = (text) => void error_dialog(text);
  store.hooks.offer_camera_state = () => void recall_camera_state(store, true);
  store.hooks.recording_stopped = (index) => record_alert(store, index);
  flush_speeds_on_pagehide(store, window);
  start_gamepad_driver(store);
  void start_meters(store.native);
  await subscribe_panel_events(store);
}
