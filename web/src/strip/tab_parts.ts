// What the builders of a strip's tabs share: the channel every update of a
// redraw reads, the tints, and controls that follow their presence rule.
import type { ActionArgs, ActionType } from '../store/native_types';
import type { RedrawList } from '../widgets/dom';
import type { StripStore } from './strip_types';
import { tab_channel, type Presence, type TabChannel } from './tab_rules';

export const TINTS = {
  accent: 'var(--accent)',
  auto: 'var(--auto-lit)',
  manual: 'var(--manual-lit)',
  amber: 'var(--auto-amber)',
  purple: 'var(--brand-purple)',
  teal: 'var(--brand-teal)',
  red: 'var(--red-trim)',
  blue: 'var(--blue-trim)',
} as const;

/** The redraw list of a tab's controls and the channel they read. */
export interface TabReading<Channel> {
  scope: RedrawList;
  /** The channel as the last redraw read it. */
  channel(): Channel;
}

/** Reads the channel now and again first on every redraw, so that all later updates read one channel. */
export function read_each_redraw<Channel>(scope: RedrawList, read: () => Channel): TabReading<Channel> {
  let current = read();
  scope.push(() => (current = read()));
  return { scope, channel: () => current };
}

/** What every control of the Main, Paint and AI tabs reads and sends through. */
export interface TabContext extends TabReading<TabChannel> {
  act<T extends ActionType>(type: T, ...value: ActionArgs<T>): void;
}

/** The context of the tabs of channel `index`; build it before their controls join `scope`. */
export function tab_context(store: StripStore, index: number, scope: RedrawList): TabContext {
  const read = (): TabChannel => tab_channel(store.desk.channels[index].protocolKind, store.states[index], store.is_controllable(index));
  return { ...read_each_redraw(scope, read), act: (type, ...value) => void store.act(index, type, ...value) };
}

/** Whether the channel takes commands now, as an `enabled` rule. */
export const can = (tab: TabContext) => (): boolean => tab.channel().can;

export function apply_presence(element: HTMLElement, presence: Presence): void {
  element.hidden = presence === 'hidden';
  element.classList.toggle('invisible', presence === 'invisible');
}

/** Tags the element with its control id and keeps its presence up to date. */
export function governed<T extends HTMLElement>(tab: TabContext, id: string, presence: (c: TabChannel) => Presence, element: T): T {
  element.dataset.control = id;
  const update = (): void => apply_presence(element, presence(tab.channel()));
  update();
  tab.scope.push(update);
  return element;
}

/** Brackets a slider's drag with `setInteracting`. */
export const gesture = (tab: TabContext) => (on: boolean): void => tab.act('setInteracting', on);
