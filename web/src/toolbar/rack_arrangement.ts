// What the rack below the toolbar shows: the strips of the view mode and
// page, or in the NDI layouts the NDI stage and thumbnails beside the
// selected channel's strip. Runs as a render subscriber; the rack's children
// are replaced only when the arrangement changes.
import type { PanelStore } from '../store';
import type { ViewMode } from '../store/native_types';
import { is_ndi_view_mode } from '../tables/texts';
import type { RedrawList } from '../widgets/dom';

/** The parts of the NDI view the rack places and drives. */
export interface RackNdiView {
  readonly stage: HTMLElement;
  readonly thumbnails: HTMLElement;
  /** Starting a running view does nothing new. */
  start(): void;
  draw(): void;
  stop(): void;
}

export interface RackStrip {
  readonly index: number;
  readonly root: HTMLElement;
  redraw(): void;
}

export type RackStore = Pick<PanelStore, 'desk' | 'selected' | 'detailsHidden' | 'fitScreen' | 'visible_channels'>;

export const is_grid_layout = (mode: ViewMode): boolean => mode === 'ndiGrid1' || mode === 'ndiGrid2';

/** The channels whose strips the rack shows: the selected one in an NDI layout, else the page's. */
export function channels_to_show(store: RackStore): number[] {
  return is_ndi_view_mode(store.desk.viewMode) ? [store.selected] : store.visible_channels();
}

/** Changes when the rack's children must be replaced. */
export function arrangement_key(mode: ViewMode, shown: readonly number[]): string {
  return is_ndi_view_mode(mode) ? `${mode}:ndi` : shown.join(',');
}

export class StripRack {
  #key = '';
  /** The channel whose strip stands in the NDI layout. */
  #ndi_strip: number | null = null;

  constructor(
    private readonly store: RackStore,
    private readonly page_root: HTMLElement,
    readonly element: HTMLElement,
    private readonly strips: readonly RackStrip[],
    private readonly ndi: RackNdiView,
    private readonly bars: RedrawList,
  ) {}

  /** The render subscriber: `index` names the one channel that changed, if only one did. */
  arrange(index?: number): void {
    const { store, element } = this;
    const mode = store.desk.viewMode;
    const ndi_layout = is_ndi_view_mode(mode);
    const grid = is_grid_layout(mode);
    const shown = channels_to_show(store);
    const key = arrangement_key(mode, shown);

    if (key !== this.#key) {
      const selected = this.strips[store.selected].root;
      if (mode === 'ndi') element.replaceChildren(this.ndi.stage, this.ndi.thumbnails, selected);
      else if (grid) element.replaceChildren(this.ndi.thumbnails, selected);
      else element.replaceChildren(...shown.map((channel) => this.strips[channel].root));
      this.#key = key;
      this.#ndi_strip = ndi_layout ? store.selected : null;
    } else if (ndi_layout && this.#ndi_strip !== store.selected) {
      const previous = this.#ndi_strip === null ? null : this.strips[this.#ndi_strip].root;
      const next = this.strips[store.selected].root;
      if (previous && previous.parentElement === element) element.replaceChild(next, previous);
      else element.append(next);
      this.#ndi_strip = store.selected;
    }

    if (ndi_layout) {
      this.ndi.start();
      this.ndi.draw();
    } else {
      this.ndi.stop();
    }

    element.classList.toggle('ndi-mode', ndi_layout);
    element.classList.toggle('ndi-grid-mode', grid);
    element.classList.toggle('compact', mode === 'eight');
    element.classList.toggle('details-hidden', store.detailsHidden);
    this.page_root.classList.toggle('fit-screen', store.fitScreen);

    for (const strip of this.strips) strip.root.classList.toggle('selected', strip.index === store.selected);
    for (const channel of shown) if (index === undefined || index === channel) this.strips[channel].redraw();
    for (const update of this.bars) update();
  }
}
