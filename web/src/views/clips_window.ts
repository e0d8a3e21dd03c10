// The clips window of one camera channel (fragment "#clips=" and the channel
// index): the card's clips as a list or as thumbnails, picked by click and
// Shift-click, with the card line and a status line. It keeps its own
// ClipsModel and never loads the panel store.
import { clip_row, clip_tile, type ClipActions, type ClipItem } from '../clips/clip_items';
import { ClipsModel, RECORDING_POLL_MS } from '../clips/clips_model';
import type { NativeSide } from '../store/native';
import type { FlagStorage } from '../store/panel_store';
import { ConsoleButton } from '../widgets/buttons';
import { el, set_text, type RedrawList } from '../widgets/dom';

export class ClipsWindow {
  readonly header = el('div', 'clips-header');
  readonly body = el('div', 'clips-body');
  readonly status = el('div', 'clips-status');
  readonly #model: ClipsModel;
  readonly #redraw: RedrawList = [];
  readonly #container = el('div');
  readonly #empty = el('div', 'clips-empty');
  #items: ClipItem[] = [];
  // The view and the paths the container was last built for.
  #built: string | null = null;

  constructor(model: ClipsModel) {
    this.#model = model;
    this.#build_header();
    const left = el('div', 'clips-left');
    left.append(this.#tools(), this.#container, this.#more());
    this.body.append(left, this.#player());
    this.#redraw.push(() => {
      this.body.classList.toggle('wide', model.view === 'thumbs');
      const status = model.status();
      set_text(this.status, status.text);
      this.status.classList.toggle('error', status.error);
    });
    model.on_change(() => this.redraw());
  }

  get elements(): HTMLElement[] {
    return [this.header, this.body, this.status];
  }

  redraw(): void {
    this.#rebuild_container();
    for (const item of this.#items) item.update();
    for (const update of this.#redraw) update();
  }

  #build_header(): void {
    const model = this.#model;
    const redraw = this.#redraw;
    const text = el('div', 'clips-head-text');
    const card = el('div', 'clips-card');
    redraw.push(() => set_text(card, model.card_line()));
    text.append(el('div', 'clips-title', `Clips — ${model.name}`), card);
    const buttons = el('div', 'clips-head-buttons');
    buttons.append(
      ConsoleButton(redraw, {
        label: 'Refresh',
        compact: false,
        disabled: () => model.busy !== '',
        onClick: () => void model.read_card(),
      }),
      ConsoleButton(redraw, {
        label: 'Format card…',
        tooltip: 'Erase everything on the card',
        tint: 'var(--danger)',
        compact: false,
        disabled: () => model.busy !== '' || model.recording || !model.card_present(),
        onClick: () => {},
      }),
    );
    this.header.append(text, buttons);
  }

  #tools(): HTMLElement {
    const model = this.#model;
    const redraw = this.#redraw;
    const picked = el('span', 'clips-picked');
    redraw.push(() => set_text(picked, model.picked_text()));
    const tools = el('div', 'clips-tools');
    tools.append(
      ConsoleButton(redraw, {
        label: 'List',
        compact: false,
        active: () => model.view === 'list',
        onClick: () => model.set_view('list'),
      }),
      ConsoleButton(redraw, {
        label: 'Thumbnails',
        compact: false,
        active: () => model.view === 'thumbs',
        onClick: () => model.set_view('thumbs'),
      }),
      el('div', 'clips-tools-gap'),
      ConsoleButton(redraw, {
        label: 'Select all',
        compact: false,
        disabled: () => model.clips.length === 0,
        onClick: () => model.pick_all(),
      }),
      ConsoleButton(redraw, {
        label: 'None',
        compact: false,
        disabled: () => model.picked.size === 0,
        onClick: () => model.pick_none(),
      }),
      picked,
    );
    return tools;
  }

  #more(): HTMLElement {
    const model = this.#model;
    const more = el('div', 'clips-more');
    more.append(
      ConsoleButton(this.#redraw, {
        label: 'Load more',
        compact: false,
        disabled: () => model.busy !== '',
        onClick: () => void model.load_more(),
      }),
    );
    this.#redraw.push(() => {
      more.hidden = !model.more_shown();
    });
    return more;
  }

  #player(): HTMLElement {
    const player = el('div', 'clips-player');
    const stage = el('div', 'clips-stage');
    stage.append(el('div', 'clips-placeholder', 'Pick a clip to play it.'));
    player.append(stage);
    return player;
  }

  // The container is built again only when the view or the listed paths
  // changed; with no clip it holds the one empty-list text.
  #rebuild_container(): void {
    const model = this.#model;
    const key = [model.view, ...model.clips.map((clip) => clip.path)].join('\n');
    if (key !== this.#built) {
      this.#built = key;
      this.#container.className = model.view === 'thumbs' ? 'clips-grid' : 'clips-list';
      const actions: ClipActions = {
        pick: (path, shift) => model.pick(path, shift),
        play: (clip) => model.play(clip),
      };
      const build = model.view === 'thumbs' ? clip_tile : clip_row;
      this.#items = model.clips.map((clip) => build(model, clip, actions));
      this.#container.replaceChildren(...(this.#items.length > 0 ? this.#items.map((item) => item.element) : [this.#empty]));
    }
    const empty = model.empty_text();
    set_text(this.#empty, empty);
    this.#empty.hidden = empty === '';
  }
}

/**
 * Builds the clips window of channel `index` into `root`: asks for the
 * camera, then follows its recording state and reads the card. Without a
 * camera the window shows only the reason.
 */
export async function build_clips_window(
  root: HTMLElement,
  native: NativeSide,
  index: number,
  storage?: FlagStorage,
): Promise<ClipsModel> {
  const app = el('div', 'clips-app');
  root.append(app);
  const model = new ClipsModel(native, index, storage);
  const failure = await model.load_target();
  if (failure !== null) {
    document.title = 'Clips';
    app.append(el('div', 'clips-empty', failure));
    return model;
  }
  document.title = `Clips — ${model.name}`;
  const view = new ClipsWindow(model);
  app.append(...view.elements);
  void model.poll_recording();
  setInterval(() => void model.poll_recording(), RECORDING_POLL_MS);
  view.redraw();
  await model.read_card();
  return model;
}
