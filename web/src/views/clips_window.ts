// The clips window of one camera channel (fragment "#clips=" and the channel
// index): the card's clips as a list or as thumbnails, picked by click and
// Shift-click, a player straight from the camera, copies to this computer,
// deleting and formatting, with the card line and a status line. It keeps its
// own ClipsModel and never loads the panel store.
import { is_fullscreen, open_dialog, set_fullscreen } from '../bridge';
import { delete_label, download_label } from '../clips/card_texts';
import { clip_row, clip_tile, type ClipActions, type ClipItem } from '../clips/clip_items';
import { ClipPlayer } from '../clips/clip_player';
import { ClipsModel, RECORDING_POLL_MS, type ClipsModelOptions, type ClipsShell } from '../clips/clips_model';
import { ModalDialog } from '../modal_dialog';
import type { NativeSide } from '../store/native';
import { ConsoleButton } from '../widgets/buttons';
import { el, set_text, type RedrawList } from '../widgets/dom';

/** The application's shell: its folder dialog, the page's dialogs and the window's full screen. */
export const shell_clips: ClipsShell = {
  async pick_folder(start) {
    const options = { title: 'Save clips to…', directory: true, multiple: false };
    const chosen = await open_dialog(start === null ? options : { ...options, defaultPath: start });
    return typeof chosen === 'string' ? chosen : null;
  },
  confirm: (text, options) => ModalDialog.confirm(text, options),
  set_fullscreen,
  is_fullscreen,
};

export class ClipsWindow {
  readonly header = el('div', 'clips-header');
  readonly body = el('div', 'clips-body');
  readonly status = el('div', 'clips-status');
  readonly player: ClipPlayer;
  readonly #model: ClipsModel;
  readonly #redraw: RedrawList = [];
  readonly #container = el('div');
  readonly #empty = el('div', 'clips-empty');
  #items: ClipItem[] = [];
  // The view and the paths the container was last built for.
  #built: string | null = null;

  /** Builds the window's elements into `root`, the element of class `clips-app`. */
  constructor(root: HTMLElement, model: ClipsModel) {
    this.#model = model;
    this.#build_header();
    const left = el('div', 'clips-left');
    left.append(this.#tools(), this.#container, this.#more());
    this.player = new ClipPlayer(model, this.#redraw);
    model.attach_player(this.player);
    this.player.element.append(this.#actions());
    this.body.append(left, this.player.element);
    root.append(this.header, this.body, this.status);
    this.#redraw.push(() => {
      root.classList.toggle('theater', model.full_screen);
      this.body.classList.toggle('wide', model.view === 'thumbs');
      const status = model.status();
      set_text(this.status, status.text);
      this.status.classList.toggle('error', status.error);
    });
    model.on_change(() => this.redraw());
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
        onClick: () => void model.format_card(),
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

  #actions(): HTMLElement {
    const model = this.#model;
    const actions = el('div', 'clips-actions');
    actions.append(
      ConsoleButton(this.#redraw, {
        label: () => {
          const targets = model.targets();
          return download_label(targets.length, model.download_bytes(targets));
        },
        tooltip: "Copy the picked clips from the camera's card to a folder on this computer",
        tint: 'var(--accent)',
        compact: false,
        disabled: () => model.busy !== '' || model.targets().length === 0,
        onClick: () => void model.download(),
      }),
      ConsoleButton(this.#redraw, {
        label: () => delete_label(model.targets().length),
        tooltip: "Delete from the camera's card",
        tint: 'var(--danger)',
        compact: false,
        disabled: () => model.busy !== '' || model.recording || model.targets().length === 0,
        onClick: () => void model.delete_targets(),
      }),
    );
    return actions;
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
  options: ClipsModelOptions = { shell: shell_clips },
): Promise<ClipsModel> {
  const app = el('div', 'clips-app');
  root.append(app);
  const model = new ClipsModel(native, index, options);
  const failure = await model.load_target();
  if (failure !== null) {
    document.title = 'Clips';
    app.append(el('div', 'clips-empty', failure));
    return model;
  }
  document.title = `Clips — ${model.name}`;
  const view = new ClipsWindow(app, model);
  window.addEventListener('keydown', (event) => view.player.on_key(event));
  window.addEventListener('resize', () => void model.window_resized());
  void model.poll_recording();
  setInterval(() => void model.poll_recording(), RECORDING_POLL_MS);
  await model.follow_progress();
  view.redraw();
  await model.read_card();
  return model;
}
