// The recording-settings window (fragment "#recording"): edits the NDI
// recording settings, starts and stops recording and lists the armed cameras
// with their progress. It keeps its own RecordingStore and redraws on every
// change of it; while recording the settings are disabled.
import { open_dialog } from '../bridge';
import { folder_block, type FolderPicker } from '../recording/folder_block';
import { format_field, frame_rate_field, split_field, type FieldContext } from '../recording/recording_fields';
import { RecordingStore } from '../recording/recording_store';
import { camera_line, format_hms } from '../recording/recording_texts';
import type { NativeSide } from '../store/native';
import type { RecordingConfig } from '../store/native_types';
import { is_mac } from '../tables/texts';
import { ConsoleButton } from '../widgets/buttons';
import { el, type RedrawList } from '../widgets/dom';

const INTRO = 'Each camera with a red dot on its thumbnail is recorded to its own file, picture and the audio embedded in ';
const INTRO_MAC =
  'its NDI stream — as the camera sent it (NDI pass-through, lossless), or encoded as ProRes, H.264 or H.265. ' +
  'Roll them together with the NDI REC button.';
const INTRO_ELSEWHERE = 'its NDI stream, written exactly as the camera sent them. Roll them together with the NDI REC button.';
const FOLDER_NOTE =
  'Files go to folder A. When A has less than 2 GB free, recording carries on in folder B in a new file — ' +
  'the same A/B fail-safe as Relvo. Leave B empty to use A only.';
const NONE_ARMED = 'No camera is armed. Click the red dot on a thumbnail in the NDI layout.';

export interface RecordingWindowOptions {
  /** The platform name; the macOS form offers format and frame rate. */
  platform?: string;
  pick_folder?: FolderPicker;
}

const pick_with_dialog: FolderPicker = async (title) => {
  const chosen = await open_dialog({ title, directory: true, multiple: false });
  return typeof chosen === 'string' ? chosen : null;
};

export class RecordingWindow {
  readonly root = el('div', 'rec-page');
  readonly #redraw: RedrawList = [];
  // Changes go out one at a time, each applied to the config the previous
  // one left, so a quick second edit never undoes the first.
  #updates: Promise<void> = Promise.resolve();

  constructor(store: RecordingStore, options: RecordingWindowOptions = {}) {
    const redraw = this.#redraw;
    const mac = is_mac(options.platform);
    const context: FieldContext = {
      store,
      redraw,
      mac,
      update: (change: Partial<RecordingConfig>) => {
        this.#updates = this.#updates.then(() => store.recording_update_config({ ...store.config, ...change }));
      },
    };
    const pick_folder = options.pick_folder ?? pick_with_dialog;

    const toggle = ConsoleButton(redraw, {
      label: () => (store.status.recording ? `■ STOP  ${format_hms(store.status.elapsedSecs)}` : '● START NDI RECORDING'),
      compact: false,
      tint: 'var(--live-red)',
      active: () => store.status.recording,
      onClick: () => void store.recording_toggle(),
    });
    const actions = el('div', 'rec-actions');
    actions.append(toggle);

    const message = el('div', 'rec-message');
    redraw.push(() => {
      message.textContent = store.message || store.status.error;
      message.hidden = message.textContent === '';
    });

    const box = el('div', 'modal rec-window');
    box.append(
      el('h1', 'rec-title', 'NDI Recording'),
      el('p', 'settings-intro', INTRO + (mac ? INTRO_MAC : INTRO_ELSEWHERE)),
      format_field(context),
      frame_rate_field(context),
      split_field(context),
      el('div', 'rec-subtitle', 'Folders'),
      ...folder_block(context, 'A', pick_folder),
      ...folder_block(context, 'B', pick_folder),
      el('p', 'settings-note', FOLDER_NOTE),
      actions,
      message,
      this.#camera_lines(store),
    );
    this.root.append(box);
    store.recording_on_change(() => this.redraw());
    this.redraw();
  }

  redraw(): void {
    for (const update of this.#redraw) update();
  }

  #camera_lines(store: RecordingStore): HTMLDivElement {
    const lines = el('div', 'rec-status');
    this.#redraw.push(() => {
      const { recording, channels } = store.status;
      const armed = channels.flatMap((channel, position) => (channel.armed ? [{ channel, position }] : []));
      if (armed.length === 0) {
        lines.replaceChildren(el('div', undefined, NONE_ARMED));
        return;
      }
      lines.replaceChildren(
        ...armed.map(({ channel, position }) => {
          const line = el('div', 'rec-line', camera_line(position, channel, recording));
          line.dataset.state = channel.state;
          return line;
        }),
      );
    });
    return lines;
  }
}

/** Builds the window's view into `root`, then loads its store and follows the events. */
export function build_recording_window(root: HTMLElement, native: NativeSide): RecordingWindow {
  document.title = 'Recording Settings';
  const store = new RecordingStore(native);
  const view = new RecordingWindow(store);
  root.append(view.root);
  void store.recording_load();
  return view;
}
