// The row across the top of the main panel: wordmark and version, the show,
// the view modes, the display toggles, the pages, the online count, the
// tally status, and the Reconnect, Playback, Settings and LOCK controls.
// Built once; its redraws join the bar redraw list that the rack runs after
// every render.
import { app_version } from '../bridge';
import { log_line, type PanelStore } from '../store';
import { capabilities_of } from '../tables/capabilities';
import { ConsoleButton, IconButton } from '../widgets/buttons';
import { column, divider, el, fixed_width, row, section_caption, spacer, type RedrawList } from '../widgets/dom';
import { on_off, online_text, page_label, show_name_text, show_tooltip, tally_dot, VIEW_BUTTONS } from './toolbar_rules';

const TOGGLE_WIDTH = 46;
const WIDE_BUTTON_WIDTH = 84;
const PAGE_BUTTON_SIZE = 24;

const wide_divider = (): HTMLElement => {
  const line = divider();
  line.classList.add('tall');
  return line;
};

// A captioned group of the toolbar.
function group(name: string, caption?: string): HTMLDivElement {
  const box = row(`toolbar-group ${name}`);
  if (caption !== undefined) box.append(section_caption(caption));
  return box;
}

// A state dot: `lit`, `bad`, or plain.
function state_dot(bars: RedrawList, look: () => 'lit' | 'bad' | 'plain'): HTMLSpanElement {
  const dot = el('span', 'dot');
  bars.push(() => {
    const shown = look();
    dot.classList.toggle('lit', shown === 'lit');
    dot.classList.toggle('bad', shown === 'bad');
  });
  return dot;
}

function logo(store: PanelStore): HTMLElement {
  const version = el('span', 'app-version');
  app_version()
    .then((text) => {
      version.textContent = `v${text}`;
      log_line(store.native, `toolbar shows version v${text}`);
    })
    .catch(() => {});
  const block = column('logo');
  block.append(el('span', 'wordmark', 'TAVRIN'), version);
  return block;
}

function brand(bars: RedrawList, store: PanelStore): HTMLElement {
  const name = el('span', 'show-name');
  bars.push(() => {
    name.textContent = show_name_text(store.show);
    name.classList.toggle('dirty', store.show.dirty);
    name.title = show_tooltip(store.show);
  });
  const show = row('show-row');
  show.append(el('span', 'show-icon', '▤'), name);
  const block = column('brand');
  block.append(el('span', 'tagline', 'PTZ SHADING CONTROL'), show);
  return block;
}

function view_group(bars: RedrawList, store: PanelStore): HTMLElement {
  const box = group('view-group', 'View');
  for (const view of VIEW_BUTTONS) {
    const button = ConsoleButton(bars, {
      label: view.label,
      tooltip: view.tooltip,
      active: () => store.desk.viewMode === view.mode,
      onClick: () => store.set_view_mode(view.mode).catch((error) => console.error('view mode', error)),
    });
    button.dataset.mode = view.mode;
    box.append(fixed_width(button, view.width));
  }
  return box;
}

function toggle_group(bars: RedrawList, name: string, caption: string, on: () => boolean, flip: () => void, tooltip?: string): HTMLElement {
  const box = group(name, caption);
  box.append(fixed_width(ConsoleButton(bars, { label: () => on_off(on()), tooltip, active: on, onClick: flip }), TOGGLE_WIDTH));
  return box;
}

function joystick_group(bars: RedrawList, store: PanelStore): HTMLElement {
  const box = group('joystick-group', 'Joystick');
  const name = el('span', 'controller-name');
  const toggle = ConsoleButton(bars, {
    label: () => on_off(store.joystick.enabled),
    tooltip: 'Drive the selected camera with the connected joystick or gamepad',
    active: () => store.joystick.enabled,
    onClick: () => store.set_joystick_enabled(!store.joystick.enabled),
  });
  bars.push(() => {
    box.hidden = store.joystick.name === '';
    name.textContent = store.joystick.name;
    name.title = store.joystick.name;
  });
  box.append(name, fixed_width(toggle, TOGGLE_WIDTH), wide_divider());
  return box;
}

function page_group(bars: RedrawList, store: PanelStore): HTMLElement {
  const box = group('page-group');
  const label = el('span', 'page-label');
  box.append(
    IconButton(bars, {
      symbol: '◀',
      size: PAGE_BUTTON_SIZE,
      disabled: () => store.page <= 0,
      onClick: () => store.turn_page(-1),
    }),
    label,
    IconButton(bars, {
      symbol: '▶',
      size: PAGE_BUTTON_SIZE,
      disabled: () => store.page >= store.page_count() - 1,
      onClick: () => store.turn_page(1),
    }),
  );
  bars.push(() => {
    box.hidden = store.page_count() === 1;
    label.textContent = page_label(store.visible_channels());
  });
  return box;
}

function online_group(bars: RedrawList, store: PanelStore): HTMLElement {
  const box = group('online-group');
  const text = el('span', 'online-count');
  bars.push(() => (text.textContent = online_text(store.online_count(), store.configured_count())));
  box.append(
    state_dot(bars, () => (store.online_count() > 0 ? 'lit' : 'plain')),
    text,
  );
  return box;
}

function tally_group(bars: RedrawList, store: PanelStore): HTMLElement {
  const box = group('tally-group');
  const status = el('span', 'tally-status');
  bars.push(() => {
    box.hidden = store.tally.config.kind === 'none';
    status.textContent = store.tally.snapshot.status;
  });
  box.append(state_dot(bars, () => tally_dot(store.tally.snapshot.status)), status);
  return box;
}

function playback_button(bars: RedrawList, store: PanelStore): HTMLElement {
  const button = ConsoleButton(bars, {
    label: 'Playback',
    icon: '▶',
    tooltip: "Play back, copy or delete the selected camera's recordings (Ctrl/⌘ Shift K)",
    onClick: () => store.open_clips(store.selected),
  });
  bars.push(() => {
    const channel = store.desk.channels[store.selected];
    button.hidden = !channel || !capabilities_of(channel.protocolKind, store.states[store.selected]).cameraAudio;
  });
  return button;
}

function lock_group(bars: RedrawList, store: PanelStore): HTMLElement {
  const box = group('lock-group', 'LOCK');
  box.append(
    fixed_width(
      ConsoleButton(bars, {
        label: () => on_off(store.locked),
        tint: 'var(--live-red)',
        active: () => store.locked,
        onClick: () => store.lock(!store.locked),
      }),
      TOGGLE_WIDTH,
    ),
  );
  return box;
}

/** Builds the toolbar; `open_settings` runs on the Settings button. */
export function build_toolbar(store: PanelStore, bars: RedrawList, open_settings: () => void): HTMLElement {
  const bar = el('header', 'toolbar');
  bar.append(
    logo(store),
    brand(bars, store),
    spacer(),
    view_group(bars, store),
    wide_divider(),
    toggle_group(bars, 'compact-group', 'Compact', () => store.detailsHidden, () => store.set_details_hidden(!store.detailsHidden)),
    wide_divider(),
    toggle_group(
      bars,
      'fit-group',
      '1080',
      () => store.fitScreen,
      () => store.set_fit_screen(!store.fitScreen),
      'Fit the whole panel on a 1920×1080 screen: tighter spacing, one bottom bar',
    ),
    wide_divider(),
    joystick_group(bars, store),
    page_group(bars, store),
    divider(),
    online_group(bars, store),
    tally_group(bars, store),
    fixed_width(
      ConsoleButton(bars, {
        label: 'Reconnect',
        onClick: () => store.connect_all().catch((error) => console.error('reconnect', error)),
      }),
      WIDE_BUTTON_WIDTH,
    ),
    playback_button(bars, store),
    fixed_width(ConsoleButton(bars, { label: 'Settings', icon: '☰', onClick: () => open_settings() }), WIDE_BUTTON_WIDTH),
    lock_group(bars, store),
  );
  return bar;
}
