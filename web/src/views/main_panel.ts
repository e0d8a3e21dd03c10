// The main panel: loads the desk, then draws the toolbar and the rack of eight
// strips. Without a native side it still draws, from the initial values.
import { invoke_native } from '../bridge';

interface DeskChannel {
  id: number;
  name: string;
}

const initial_channels: DeskChannel[] = Array.from({ length: 8 }, (_, index) => ({
  id: index + 1,
  name: `CAM ${index + 1}`,
}));

async function load_channels(): Promise<DeskChannel[]> {
  try {
    const desk = await invoke_native<{ channels: DeskChannel[] }>('get_desk');
    return desk.channels;
  } catch (error) {
    console.warn('no backend:', error);
    return initial_channels;
  }
}

function channel_label(channel: DeskChannel): string {
  return channel.name.trim() === '' ? `CAM ${channel.id}` : channel.name;
}

export async function build_main_panel(root: HTMLElement): Promise<void> {
  const channels = await load_channels();

  const toolbar = document.createElement('header');
  toolbar.className = 'toolbar';
  const brand = document.createElement('span');
  brand.className = 'brand';
  brand.textContent = 'Tavrin';
  toolbar.append(brand);

  const rack = document.createElement('main');
  rack.className = 'rack';
  channels.forEach((channel, index) => {
    const strip = document.createElement('section');
    strip.className = 'strip offline';
    strip.dataset.index = String(index);
    const number = document.createElement('span');
    number.className = 'strip-number';
    number.textContent = String(index + 1).padStart(2, '0');
    const name = document.createElement('span');
    name.className = 'strip-name';
    name.textContent = channel_label(channel);
    const status = document.createElement('span');
    status.className = 'strip-status';
    status.textContent = 'offline';
    strip.append(number, name, status);
    rack.append(strip);
  });

  const bottom = document.createElement('footer');
  bottom.className = 'bottom-stack';

  root.append(toolbar, rack, bottom);
}
