// The main panel: loads the store, draws the toolbar and the rack of eight
// strips from it, then follows the native events. Without a native side it
// still draws, from the store's initial values.
import { flush_speeds_on_pagehide, subscribe_panel_events, type PanelStore } from '../store';

function channel_label(store: PanelStore, index: number): string {
  const channel = store.desk.channels[index];
  return channel.name.trim() === '' ? `CAM ${channel.id}` : channel.name;
}

// One placeholder strip: its number, name and status, redrawn from the store.
function build_strip(store: PanelStore, index: number): { element: HTMLElement; redraw: () => void } {
  const element = document.createElement('section');
  element.dataset.index = String(index);
  const number = document.createElement('span');
  number.className = 'strip-number';
  number.textContent = String(index + 1).padStart(2, '0');
  const name = document.createElement('span');
  name.className = 'strip-name';
  const status = document.createElement('span');
  status.className = 'strip-status';
  element.append(number, name, status);
  const redraw = (): void => {
    const state = store.states[index].status;
    element.className = `strip ${state}`;
    name.textContent = channel_label(store, index);
    status.textContent = state;
  };
  return { element, redraw };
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
  brand.className = 'brand';
  brand.textContent = 'Tavrin';
  toolbar.append(brand);

  const rack = document.createElement('main');
  rack.className = 'rack';
  const strips = Array.from({ length: store.desk.channels.length }, (_, index) => build_strip(store, index));
  rack.append(...strips.map((strip) => strip.element));

  const bottom = document.createElement('footer');
  bottom.className = 'bottom-stack';

  root.append(toolbar, rack, bottom);

  const redraw = (index?: number): void => {
    for (const [at, strip] of strips.entries()) if (index === undefined || index === at) strip.redraw();
  };
  store.subscribe(redraw);
  redraw();

  flush_speeds_on_pagehide(store, window);
  await subscribe_panel_events(store);
}
