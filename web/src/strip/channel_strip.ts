// One channel's console strip: header, tabs, mode row, copy row, the panes of
// the tabs and the fader column. Built once; every redraw sets texts, classes
// and enabled states from the store.
import type { Action, ActionArgs, ActionType } from '../store/native_types';
import { ModalDialog } from '../modal_dialog';
import { capabilities_of, iris_inverted_of, iris_range_of, iris_step_of, type ChannelCapabilities } from '../tables/capabilities';
import { ConsoleButton, IconButton, SegmentedControl } from '../widgets/buttons';
import { column, el, row, spacer, type RedrawList } from '../widgets/dom';
import { ReadoutCell } from '../widgets/readouts';
import { VerticalFader } from '../widgets/vertical_fader';
import { two_digits } from '../widgets/values';
import { copy_menu_model, run_copy_flow } from './copy_menu';
import { build_ai_tab } from './ai_tab';
import { build_data_tab } from './data_tab';
import { build_main_tab } from './main_tab';
import { build_paint_tab } from './paint_tab';
import { build_setup_tab } from './setup_tab';
import { tab_context } from './tab_parts';
import type { StripRecording } from './setup_rules';
import { fader_drives_iris, fader_offers_choice, iris_rule, iso_rule, type FaderMode, type FaderRule } from './fader_rules';
import { link_badge, rec_label, status_label, tally_text } from './strip_texts';
import { create_meter } from './strip_meter';
import type { StripStore } from './strip_types';

export type TabId = 'main' | 'paint' | 'ai' | 'audio' | 'data';

const TABS: readonly { id: TabId; label: string }[] = [
  { id: 'main', label: 'Main' },
  { id: 'paint', label: 'Paint' },
  { id: 'ai', label: 'AI' },
  { id: 'audio', label: 'Setup' },
  { id: 'data', label: 'Data' },
];

export class ChannelStrip {
  readonly index: number;
  readonly root: HTMLElement;
  readonly panes = new Map<TabId, HTMLElement>();
  tab: TabId = 'main';
  faderMode: FaderMode = 'iso';
  readonly #scope: RedrawList = [];
  readonly #store: StripStore;

  /** `recording`: the window's NDI recording, which locks the output of the channels it records. */
  constructor(store: StripStore, index: number, recording?: StripRecording) {
    this.#store = store;
    this.index = index;
    this.root = el('section', 'strip');
    this.root.dataset.index = String(index);
    this.root.addEventListener('pointerdown', () => store.select(index));
    this.root.append(this.#header(), this.#body());
    const pane = (id: TabId): HTMLElement => this.panes.get(id) as HTMLElement;
    const tab = tab_context(store, index, this.#scope);
    build_main_tab(pane('main'), tab);
    build_paint_tab(pane('paint'), tab);
    build_ai_tab(pane('ai'), tab);
    build_data_tab(pane('data'), store, index, this.#scope);
    build_setup_tab(pane('audio'), store, index, this.#scope, recording);
    this.redraw();
  }

  /** The redraw list that the panes of the tabs add their controls to. */
  get scope(): RedrawList {
    return this.#scope;
  }

  redraw(): void {
    const store = this.#store;
    const capabilities = this.#capabilities();
    if (store.detailsHidden && (this.tab === 'data' || this.tab === 'audio')) this.tab = 'main';
    if (this.tab === 'audio' && !capabilities.cameraAudio) this.tab = 'main';
    for (const [id, pane] of this.panes) {
      const current = id === this.tab;
      pane.hidden = !store.detailsHidden && !current;
      pane.classList.toggle('pane-hidden', store.detailsHidden && !current);
    }
    const tally = store.channel_tally(this.index);
    this.root.classList.toggle('tally-program', tally === 'program');
    this.root.classList.toggle('tally-preview', tally === 'preview');
    for (const update of this.#scope) update();
  }

  #state() {
    return this.#store.states[this.index];
  }

  #desk() {
    return this.#store.desk.channels[this.index];
  }

  #capabilities(): ChannelCapabilities {
    return capabilities_of(this.#desk().protocolKind, this.#state());
  }

  #controllable(): boolean {
    return this.#store.is_controllable(this.index);
  }

  #act<T extends ActionType>(type: T, ...value: ActionArgs<T>): void {
    void this.#store.act(this.index, type, ...value);
  }

  #header(): HTMLElement {
    const header = column('strip-header');
    header.append(this.#header_top(), this.#tab_row(), this.#mode_row(), this.#copy_row());
    return header;
  }

  #header_top(): HTMLElement {
    const scope = this.#scope;
    const number = el('span', 'channel-number', two_digits(this.index + 1));
    scope.push(() => number.classList.toggle('offline', this.#state().status !== 'online'));

    const name = el('span', 'channel-name');
    scope.push(() => (name.textContent = this.#desk().name));
    const name_row = row('name-row');
    name_row.append(name, this.#link_badge());

    const dot = el('span', 'status-dot');
    const host = el('span', 'channel-host');
    scope.push(() => {
      dot.dataset.status = this.#state().status;
      host.textContent = this.#store.is_configured(this.index) ? this.#desk().host : 'no address';
    });
    const host_row = row('host-row');
    host_row.append(dot, host);
    const ident = column('channel-ident');
    ident.append(name_row, host_row);

    const badge = el('span', 'tally-badge');
    scope.push(() => {
      const tally = this.#store.channel_tally(this.index);
      badge.hidden = tally === null;
      if (tally === null) return;
      badge.dataset.tally = tally;
      badge.textContent = tally_text(tally);
    });

    const label = el('span', 'status-label');
    const link = el('span', 'status-link');
    scope.push(() => {
      const state = this.#state();
      const shown = status_label(state);
      label.textContent = shown.text;
      label.dataset.warn = shown.warn ? 'true' : '';
      label.dataset.status = state.status;
      label.title = state.statusDetail;
      link.textContent = state.status === 'online' ? 'LINK OK' : '—';
    });
    const status = column('status');
    status.append(label, link);

    const top = row('strip-header-top');
    top.append(number, ident, spacer(), create_meter(this.index), badge, status);
    return top;
  }

  #link_badge(): HTMLButtonElement {
    const badge = el('button', 'net-badge');
    badge.type = 'button';
    const text = el('span', 'net-text');
    badge.append(el('span', 'net-light'), text);
    badge.addEventListener('click', () => {
      badge.classList.add('measuring');
      this.#store
        .link_test(this.index)
        .catch((error) => console.error('link', error))
        .finally(() => badge.classList.remove('measuring'));
    });
    this.#scope.push(() => {
      const reading = this.#store.link[this.index];
      badge.hidden = reading === null || reading === undefined;
      if (!reading) return;
      const shown = link_badge(reading);
      text.textContent = shown.text;
      badge.dataset.speed = shown.speed;
      badge.title = shown.tooltip;
    });
    return badge;
  }

  #tab_row(): HTMLElement {
    const tabs = row('tab-row');
    for (const { id, label } of TABS) {
      const button = el('button', `tab tab-${id}`, label);
      button.type = 'button';
      button.addEventListener('click', () => {
        this.tab = id;
        this.redraw();
      });
      this.#scope.push(() => {
        button.classList.toggle('active', this.tab === id);
        if (id === 'audio') button.hidden = !this.#capabilities().cameraAudio;
      });
      tabs.append(button);
    }
    return tabs;
  }

  #mode_row(): HTMLElement {
    const scope = this.#scope;
    const online = (): boolean => this.#state().status === 'online';
    const modes = row('strip-modes');
    modes.append(
      ConsoleButton(scope, {
        label: () => (online() ? 'Online' : 'Connect'),
        active: online,
        disabled: () => !this.#store.is_configured(this.index),
        onClick: () => {
          // The state comes back by "channel-state"; a failure shows nowhere.
          const sent = online() ? this.#store.disconnect(this.index) : this.#store.connect(this.index);
          sent.catch(() => undefined);
        },
      }),
      ConsoleButton(scope, {
        label: 'Track',
        tint: 'var(--auto-amber)',
        active: () => this.#state().aiTracking,
        disabled: () => !this.#controllable() || !this.#capabilities().aiTracking,
        onClick: () => this.#act('setAiTracking', !this.#state().aiTracking),
      }),
      ConsoleButton(scope, {
        label: () => rec_label(this.#state()),
        tint: 'var(--live-red)',
        active: () => this.#state().isRecording,
        disabled: () => !this.#controllable() || !this.#capabilities().record || this.#state().card?.present === false,
        onClick: () => this.#act('setRecording', !this.#state().isRecording),
      }),
    );
    return modes;
  }

  #copy_row(): HTMLElement {
    const menu = el('select', 'copy-menu');
    const placeholder = el('option');
    placeholder.value = '';
    placeholder.disabled = true;
    placeholder.hidden = true;
    menu.append(placeholder);
    const options = new Map<number, HTMLOptionElement>();
    this.#store.desk.channels.forEach((_, other) => {
      if (other === this.index) return;
      const option = el('option', undefined, two_digits(other + 1));
      option.value = String(other);
      options.set(other, option);
      menu.append(option);
    });
    menu.value = '';
    menu.addEventListener('change', () => {
      const chosen = menu.value;
      menu.value = '';
      const target = Number(chosen);
      if (chosen === '' || !Number.isInteger(target) || target < 0) return;
      void run_copy_flow(this.#store, this.index, target, {
        confirm: (text, options) => ModalDialog.confirm(text, options),
        alert: (text, options) => ModalDialog.alert(text, options),
      });
    });
    this.#scope.push(() => {
      const model = copy_menu_model(this.#store, this.index);
      for (const entry of model.entries) {
        const option = options.get(entry.index);
        if (!option) continue;
        option.hidden = entry.hidden;
        option.disabled = entry.disabled;
      }
      menu.disabled = model.disabled;
      placeholder.textContent = model.placeholder;
    });
    const copy = row('copy-row');
    copy.append(el('span', 'section-caption', 'Copy'), menu);
    return copy;
  }

  #body(): HTMLElement {
    const content = column('strip-content');
    for (const { id } of TABS) {
      const pane = column(`strip-pane pane-${id}`);
      this.panes.set(id, pane);
      content.append(pane);
    }
    const body = row('strip-body');
    body.append(content, this.#fader_column());
    return body;
  }

  #fader(): FaderRule {
    const state = this.#state();
    if (!fader_drives_iris(this.#capabilities(), this.faderMode)) return iso_rule(state.iso);
    const kind = this.#desk().protocolKind;
    return iris_rule({ range: iris_range_of(kind), step: iris_step_of(kind), inverted: iris_inverted_of(kind) }, state.iris);
  }

  #fader_column(): HTMLElement {
    const scope = this.#scope;
    const usable = (): boolean => this.#controllable() && !this.#state().exposureAuto;
    const send = (action: Action): void => void this.#store.send_action(this.index, action);

    const selector = SegmentedControl<FaderMode>(scope, {
      options: [
        { value: 'iso', label: 'ISO' },
        { value: 'iris', label: 'IRIS' },
      ],
      current: () => this.faderMode,
      enabled: () => true,
      onSelect: (mode) => {
        this.faderMode = mode;
        this.redraw();
      },
    });
    scope.push(() => selector.classList.toggle('invisible', !fader_offers_choice(this.#capabilities())));

    const title = el('div', 'fader-title');
    const mode = el('div', 'fader-mode');
    scope.push(() => {
      const auto = this.#state().exposureAuto;
      title.textContent = this.#fader().title;
      title.classList.toggle('auto', auto);
      mode.textContent = auto ? 'AUTO' : 'MANUAL';
      mode.classList.toggle('manual', !auto);
    });

    const fader = VerticalFader(scope, {
      tint: 'var(--brand-teal)',
      topLabel: () => this.#fader().topLabel,
      bottomLabel: () => this.#fader().bottomLabel,
      preview: (p) => this.#fader().preview(p),
      onChange: (p) => send(this.#fader().change(p)),
      onGesture: (on) => this.#act('setInteracting', on),
      enabled: usable,
      position: () => this.#fader().position,
    });

    // The fader places its handle by its own height: draw it again when that changes.
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(() => this.redraw()).observe(fader);

    const readout = ReadoutCell(scope, {
      fontSize: 13,
      value: () => {
        const state = this.#state();
        if (fader_drives_iris(this.#capabilities(), this.faderMode)) return String(state.iris);
        return state.iso > 0 ? String(state.iso) : '—';
      },
    });

    const steppers = row('fader-stepper');
    steppers.append(
      IconButton(scope, { symbol: '−', disabled: () => !usable(), onClick: () => send(this.#fader().minus) }),
      IconButton(scope, { symbol: '+', disabled: () => !usable(), onClick: () => send(this.#fader().plus) }),
    );

    const fader_column = column('fader-column');
    fader_column.append(selector, title, mode, fader, readout, steppers);
    return fader_column;
  }
}
