// The main panel: loads the store, draws the toolbar and the rack of the
// eight channel strips from it, then follows the native events. Without a
// native side it still draws, from the store's initial values.
import { SettingsDialog } from '../settings/settings_dialog';
import { ChannelStrip } from '../strip/channel_strip';
import { flush_speeds_on_pagehide, subscribe_panel_events, type PanelStore } from '../store';
import { ConsoleButton } from '../widgets/buttons';
import { fixed_flex_width } from '../widgets/dom';

// The density classes of the rack and the root, and each strip's selection.
function apply_layout_classes(store: PanelStore, root: HTMLElement, rack: HTMLElement, strips: ChannelStrip[]): void {
  rack.classList.toggle('compact', store.desk.viewMode === 'eight');
  rack.classList.toggle('details-hidden', store.detailsHidden);
  root.classList.toggle('fit-screen', store.fitScreen);
  for (const strip of strips) strip.root.classList.toggle('selected', strip.index === store.selected);
}

export async function build_main_panel(root: HTMLElement, store: PanelStore): Promise<void> {
  try {
    await store.load();
  } catch (error) {
    console.warn('no backend:', error);
  }

  const toolbar = document.createElement('header');
  toolbar.className = 'toolbar';
  const brand = document.createElement('span');
  brand.className = 'wordmark';
  brand.textContent = 'TAVRIN';
  const open_settings = (): void => void SettingsDialog.open(store);
  const settings = ConsoleButton([], { label: 'Settings', icon: '☰', onClick: open_settings });
  toolbar.append(brand, fixed_flex_width(settings, 84));

  const rack = document.createElement('main');
  rack.className = 'rack';
  const strips = store.desk.channels.map((_, index) => new ChannelStrip(store, index));
  rack.append(...strips.map((strip) => strip.root));

  const bottom = document.createElement('footer');
  bottom.className = 'bottom-stack';

  root.append(toolbar, rack, bottom);

  const redraw = (index?: number): void => {
    apply_layout_classes(store, root, rack, strips);
    for (const strip of strips) if (index === undefined || index === strip.index) strip.redraw();
  };
  store.subscribe(redraw);
  redraw();

  flush_speeds_on_pagehide(store, window);
  await subscribe_panel_events(store);
}
