// The settings dialog's camera search: runs discover_cameras, lists what it
// found and puts a camera, or all of them, into free rows of the working copy.
// Names and details from the network reach the page only as text.
import { error_text, text_button } from './builders';
import { add_camera, match_text, match_tooltip, NO_ROOM_NOTICE, SEARCHING_NOTE, skip_list, summary_text } from './discovery_rules';
import type { PanelStore } from '../store';
import type { ChannelConfig, DiscoveredCamera, DiscoveryResult } from '../store/native_types';
import { el } from '../widgets/dom';

export class DiscoveryPanel {
  /** The panel area, hidden until a search has run. */
  readonly root = el('div', 'column discover');
  /** "Find cameras on the network", for the dialog's action row. */
  readonly button: HTMLButtonElement;

  readonly #store: PanelStore;
  readonly #channels: ChannelConfig[];
  readonly #refresh_dialog: () => void;
  #running = false;
  #report: DiscoveryResult | null = null;
  #error = '';
  #added = new Set<string>();
  #notice = '';

  constructor(store: PanelStore, channels: ChannelConfig[], refresh_dialog: () => void) {
    this.#store = store;
    this.#channels = channels;
    this.#refresh_dialog = refresh_dialog;
    this.button = text_button('Find cameras on the network', () => void this.search());
    this.#draw();
  }

  async search(): Promise<void> {
    if (this.#running) return;
    this.#running = true;
    this.#error = '';
    this.#notice = '';
    this.#draw();
    try {
      this.#report = await this.#store.discover_cameras(skip_list(this.#channels));
      this.#added = new Set();
    } catch (error) {
      this.#error = error_text(error);
    }
    this.#running = false;
    this.#draw();
  }

  add(camera: DiscoveredCamera): void {
    this.#add_one(camera);
    this.#changed();
  }

  /** Every camera not added yet, in result order; one without room sets the notice and the rest still try. */
  add_all(): void {
    for (const camera of this.#waiting()) this.#add_one(camera);
    this.#changed();
  }

  #add_one(camera: DiscoveredCamera): void {
    if (!add_camera(this.#channels, camera)) {
      this.#notice = NO_ROOM_NOTICE;
      return;
    }
    this.#added.add(camera.host);
    this.#notice = '';
  }

  #changed(): void {
    this.#draw();
    this.#refresh_dialog();
  }

  #waiting(): DiscoveredCamera[] {
    return this.#report?.found.filter((camera) => !this.#added.has(camera.host)) ?? [];
  }

  #draw(): void {
    this.button.disabled = this.#running;
    const parts: HTMLElement[] = [];
    if (this.#running) parts.push(note(SEARCHING_NOTE));
    else if (this.#error !== '') parts.push(note(`The search failed: ${this.#error}`));
    else if (this.#report) parts.push(note(summary_text(this.#report)), ...this.#rows(this.#report));
    if (this.#notice !== '') parts.push(note(this.#notice));
    this.root.replaceChildren(...parts);
    this.root.hidden = !this.#running && this.#report === null && this.#error === '';
  }

  #rows(report: DiscoveryResult): HTMLElement[] {
    const rows = report.found.map((camera) => {
      const row = el('div', 'discover-row');
      row.title = match_tooltip(camera);
      const added = this.#added.has(camera.host);
      const add = text_button(added ? 'Added' : 'Add', () => this.add(camera));
      add.disabled = added;
      row.append(el('span', 'mono', camera.host), el('span', undefined, camera.name || '—'), el('span', undefined, match_text(camera)), add);
      return row;
    });
    if (this.#waiting().length > 1) {
      const last = el('div', 'discover-row');
      last.append(el('span'), el('span'), el('span'), text_button('Add all', () => this.add_all()));
      rows.push(last);
    }
    return rows;
  }
}

function note(text: string): HTMLParagraphElement {
  return el('p', 'settings-note', text);
}
