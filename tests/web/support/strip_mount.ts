// One channel strip over a scripted native side, for the tests of its tabs.
// Mouse events stand in for pointer events and rectangles are given (the
// document has no layout).
import { ChannelStrip, type TabId } from '../../../web/src/strip/channel_strip';
import { initial_channel_state } from '../../../web/src/store/initial';
import type { ChannelConfig, ChannelState } from '../../../web/src/store/native_types';
import { PanelStore } from '../../../web/src/store/panel_store';
import type { ProtocolKind } from '../../../web/src/tables/catalogues';
import { FakeNative } from './fake_native';

// The page store over a native side that takes every action; `take_actions`
// hands over the actions sent as [type, value].
export class ActStore extends PanelStore {
  readonly fake: FakeNative;

  constructor() {
    const fake = new FakeNative().answer('act', null).answer('set_selected', null);
    super(fake);
    this.fake = fake;
  }

  take_actions(): [string, unknown][] {
    const actions = this.fake.calls_of('act').map((args) => {
      const action = args.action as { type: string; value?: unknown };
      return [action.type, action.value] as [string, unknown];
    });
    this.fake.calls.length = 0;
    return actions;
  }

  set(change: Partial<ChannelState>, desk: Partial<ChannelConfig> = {}): void {
    this.states[0] = { ...this.states[0], ...change };
    this.desk.channels[0] = { ...this.desk.channels[0], ...desk };
  }
}

export const online = (change: Partial<ChannelState> = {}): ChannelState => ({ ...initial_channel_state(), status: 'online', ...change });

/** Channel 0's strip, online with `change`, in the document; `control` finds a control of the pane `tab`. */
export function mount_strip(tab: TabId, kind: ProtocolKind, change: Partial<ChannelState> = {}) {
  const store = new ActStore();
  store.set(online(change), { protocolKind: kind, host: '10.0.0.5', isEnabled: true });
  const strip = new ChannelStrip(store, 0);
  document.body.append(strip.root);
  const pane = strip.panes.get(tab) as HTMLElement;
  const control = <T extends HTMLElement = HTMLElement>(id: string): T => pane.querySelector<T>(`[data-control="${id}"]`) as T;
  const buttons = (id: string): HTMLButtonElement[] => [...control(id).querySelectorAll('button')];
  const update = (next: Partial<ChannelState>, desk: Partial<ChannelConfig> = {}): void => {
    store.set(next, desk);
    strip.redraw();
  };
  return { store, strip, pane, control, buttons, update };
}

/** Drawn: neither it nor a parent inside its pane is hidden or invisible. */
export function drawn(element: HTMLElement): boolean {
  for (let at: HTMLElement | null = element; at && !at.classList.contains('strip-pane'); at = at.parentElement) {
    if (at.hidden || at.classList.contains('invisible')) return false;
  }
  return true;
}

/** The ids of the controls drawn in `pane`, in document order. */
export const drawn_controls = (pane: HTMLElement, skip: (element: HTMLElement) => boolean = () => false): string[] =>
  [...pane.querySelectorAll<HTMLElement>('[data-control]')]
    .filter((element) => !skip(element) && drawn(element))
    .map((element) => element.dataset.control as string);

export function pointer(target: EventTarget, type: string, init: MouseEventInit = {}): void {
  target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...init }));
}

/** Presses a slider of the given width at `x` and lets go there. */
export function drag(slider: HTMLElement, x: number, width = 100): void {
  slider.getBoundingClientRect = () => new DOMRect(0, 0, width, 26);
  pointer(slider, 'pointerdown', { clientX: x });
  pointer(slider, 'pointermove', { clientX: x });
  pointer(slider, 'pointerup', { clientX: x });
}

export const cslider = (element: HTMLElement): HTMLElement => element.querySelector('.cslider') as HTMLElement;
