// The settings dialog: the channel table edits a working copy of the eight
// channel configurations that only "Apply" sends; camera discovery fills free
// rows of it. While open the dialog follows the store through its refreshers
// and asks for the NDI sources every 2 s.
import { error_text, text_button } from './builders';
import { ChannelTable, type ChannelTableContext, type NdiSourceList } from './channel_table';
import { ControlPortSection } from './control_port_section';
import { DiscoveryPanel } from './discovery_panel';
import { MidiMapSection } from './midi_map_section';
import { NdiNoticeSection } from './ndi_notice_section';
import { TallySection } from './tally_section';
import { bind_catalogue_entry, enable_all_with_address, learn_channel_binding, make_working_copy, records_for_apply, reset_ports, trim_for_apply } from './working_copy';
import { ModalDialog } from '../modal_dialog';
import type { PanelStore } from '../store';
import type { ChannelConfig, MidiBinding } from '../store/native_types';
import { divider, el, spacer, type RedrawList } from '../widgets/dom';

export const NDI_SOURCE_QUERY_MS = 2000;

const INTRO =
  'Each channel picks its own protocol. OBSBOT Tail speaks Sony-style VISCA over UDP 52381; Panasonic AW uses its HTTP CGI ' +
  'interface on port 80; generic VISCA needs its transport chosen, because raw-over-TCP and Sony-encapsulated-over-UDP are not ' +
  'interchangeable and picking wrong looks exactly like a dead camera. Give every camera a fixed address or a DHCP reservation — ' +
  'one that moves address mid-show is the thing this panel cannot recover from on its own.';

export class SettingsDialog implements ChannelTableContext {
  readonly overlay = el('div', 'modal-overlay');
  readonly store: PanelStore;
  /** The working copy, in desk order. */
  readonly channels: ChannelConfig[];
  readonly refreshers: RedrawList = [];
  ndi: NdiSourceList = { sources: [], error: '' };

  readonly #discovery: DiscoveryPanel;
  readonly #run_refreshers = (): void => this.refresh();
  #ndi_timer: ReturnType<typeof setInterval> | undefined;
  #stop_learned: (() => void) | undefined;
  #open = false;

  /** Builds the dialog from the store's current desk and shows it. */
  static open(store: PanelStore): SettingsDialog {
    const dialog = new SettingsDialog(store);
    dialog.#show();
    return dialog;
  }

  private constructor(store: PanelStore) {
    this.store = store;
    this.channels = make_working_copy(store.desk);
    this.#discovery = new DiscoveryPanel(store, this.channels, this.#run_refreshers);

    const box = el('div', 'modal settings');
    box.append(
      el('div', 'wordmark small', 'CHANNEL SETTINGS'),
      el('p', 'settings-intro', INTRO),
      ChannelTable(this),
      this.#discovery.root,
      ...this.#sections(),
      this.#action_row(),
    );
    this.overlay.append(box);
    this.overlay.addEventListener('pointerdown', (event) => {
      if (event.target === this.overlay) this.close();
    });
    this.overlay.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      this.close();
    });
  }

  /** Runs every refresher, in the order they were registered. */
  refresh(): void {
    for (const refresher of this.refreshers) refresher();
  }

  /** Cancel, Escape, a press beside the box and a resolved "Apply" all end here. */
  close(): void {
    if (!this.#open) return;
    this.#open = false;
    clearInterval(this.#ndi_timer);
    this.store.midi_cancel_learn().catch(() => {});
    this.#stop_learned?.();
    this.store.unsubscribe(this.#run_refreshers);
    this.overlay.remove();
  }

  /** Sends the whole table; a rejection keeps the dialog open and shows its text. */
  async apply(): Promise<void> {
    trim_for_apply(this.channels);
    try {
      await this.store.apply_configs(records_for_apply(this.channels, this.store.desk));
    } catch (error) {
      this.refresh();
      void ModalDialog.alert(error_text(error), { title: 'Channel Settings', kind: 'error' });
      return;
    }
    this.close();
  }

  #show(): void {
    this.#open = true;
    this.#query_ndi_sources();
    this.#ndi_timer = setInterval(() => this.#query_ndi_sources(), NDI_SOURCE_QUERY_MS);
    this.#stop_learned = this.store.subscribe_midi_learned((slot, binding) => this.#learned(slot, binding));
    this.store.subscribe(this.#run_refreshers);
    document.body.append(this.overlay);
    this.refresh();
    this.overlay.querySelector<HTMLInputElement>('.settings-table input')?.focus();
  }

  #query_ndi_sources(): void {
    this.store.ndi_sources().then(
      (sources) => (this.ndi = { sources, error: '' }),
      (error: unknown) => (this.ndi = { sources: [], error: error_text(error) }),
    ).then(() => this.refresh());
  }

  // A positive slot is a channel id: the binding moves to that channel. A
  // negative one is a MIDI catalogue entry, whose map is sent at once.
  #learned(slot: number, binding: MidiBinding): void {
    if (slot > 0) {
      learn_channel_binding(this.channels, slot, binding);
    } else {
      const entry = this.store.midi.catalogue[-slot - 1];
      if (entry) this.store.set_midi_map(bind_catalogue_entry(this.store.midi.map, entry.key, binding)).catch(() => {});
    }
    this.refresh();
  }

  // Each change in these sections is sent at once; Cancel does not undo it.
  #sections(): HTMLElement[] {
    return [
      divider(),
      MidiMapSection(this.refreshers, this.store),
      divider(),
      TallySection(this.refreshers, this.store),
      divider(),
      ControlPortSection(this.refreshers, this.store),
      divider(),
      NdiNoticeSection(),
      divider(),
    ];
  }

  #action_row(): HTMLDivElement {
    const row = el('div', 'row settings-actions');
    row.append(
      this.#discovery.button,
      text_button('Enable all with an address', () => {
        enable_all_with_address(this.channels);
        this.refresh();
      }),
      text_button('Reset ports to 52381', () => {
        reset_ports(this.channels);
        this.refresh();
      }),
      spacer(),
      text_button('Cancel', () => this.close()),
      text_button('Apply', () => void this.apply(), true),
    );
    return row;
  }
}
