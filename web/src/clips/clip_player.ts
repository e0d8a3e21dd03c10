// The clips window's player: the video straight from the camera, its control
// bar, the info line, the quality choice and the player's keys.
import { ConsoleButton } from '../widgets/buttons';
import { clamp, el, set_text, type RedrawList } from '../widgets/dom';
import { clip_key, is_text_field } from './clip_keys';
import { download_size, duration_text, file_name, file_size, player_time, start_time } from './clip_formats';
import { joined } from './clip_items';
import type { ClipsModel, PlayerControl } from './clips_model';

const SEEK_STEPS = 1000;

function range(className: string, max: number, value: number): HTMLInputElement {
  const input = el('input', className);
  input.type = 'range';
  input.min = '0';
  input.max = String(max);
  input.value = String(value);
  return input;
}

export class ClipPlayer implements PlayerControl {
  readonly video = el('video', 'clips-video');
  readonly element = el('div', 'clips-player');
  readonly #model: ClipsModel;
  readonly #redraw: RedrawList;
  readonly #time = el('span', 'clips-time');
  readonly #seek = range('clips-seek', SEEK_STEPS, 0);
  #dragging = false;

  constructor(model: ClipsModel, redraw: RedrawList) {
    this.#model = model;
    this.#redraw = redraw;
    const video = this.video;
    video.controls = false;
    video.preload = 'metadata';
    video.disablePictureInPicture = true;
    video.addEventListener('error', () => model.player_failed());
    video.addEventListener('click', () => {
      if (model.playing) this.toggle_play();
    });
    video.addEventListener('dblclick', () => void model.set_full_screen(!model.full_screen));
    for (const change of ['timeupdate', 'loadedmetadata', 'durationchange', 'emptied']) {
      video.addEventListener(change, () => this.#show_time());
    }
    for (const change of ['play', 'pause', 'ended', 'volumechange']) {
      video.addEventListener(change, () => this.#refresh());
    }

    const placeholder = el('div', 'clips-placeholder', 'Pick a clip to play it.');
    const stage = el('div', 'clips-stage');
    stage.append(video, placeholder);
    const info = el('div', 'clips-video-info');
    redraw.push(() => {
      const clip = model.playing;
      video.hidden = clip === null;
      placeholder.hidden = clip !== null;
      set_text(info, clip ? joined(file_name(clip.path), start_time(clip.started), duration_text(clip.durationMs), file_size(download_size(clip, model.preview))) : '');
    });
    this.element.append(stage, this.#bar(), info, this.#quality());
  }

  load(address: string | null): void {
    const video = this.video;
    video.pause();
    if (address === null) {
      video.removeAttribute('src');
      video.load();
      return;
    }
    video.src = address;
    video.play().catch(() => {});
  }

  toggle_play(): void {
    if (this.video.paused || this.video.ended) this.video.play().catch(() => {});
    else this.video.pause();
  }

  /** Moves by `seconds`, kept within the clip. */
  seek_by(seconds: number): void {
    const duration = Number.isFinite(this.video.duration) ? this.video.duration : 0;
    this.video.currentTime = clamp(this.video.currentTime + seconds, 0, duration);
  }

  /** The player's keys, anywhere but in a text field or a dialog; all but Escape need a clip. */
  on_key(event: KeyboardEvent): void {
    const model = this.#model;
    if (is_text_field(event.target) || (event.target instanceof Element && event.target.closest('.dialog-overlay'))) return;
    const action = clip_key(event);
    if (action === null) return;
    if (action.kind === 'leave-full-screen') {
      if (!model.full_screen) return;
      event.preventDefault();
      void model.set_full_screen(false);
      return;
    }
    if (!model.playing) return;
    if (action.kind !== 'mute') event.preventDefault();
    switch (action.kind) {
      case 'full-screen':
        void model.set_full_screen(!model.full_screen);
        break;
      case 'play':
        this.toggle_play();
        break;
      case 'seek':
        this.seek_by(action.seconds);
        break;
      case 'mute':
        this.video.muted = !this.video.muted;
        break;
    }
  }

  #bar(): HTMLElement {
    const model = this.#model;
    const video = this.video;
    const redraw = this.#redraw;
    const no_clip = (): boolean => model.playing === null;
    const seek = this.#seek;
    seek.addEventListener('pointerdown', () => (this.#dragging = true));
    seek.addEventListener('change', () => (this.#dragging = false));
    seek.addEventListener('pointerup', () => (this.#dragging = false));
    seek.addEventListener('input', () => {
      if (Number.isFinite(video.duration) && video.duration > 0) video.currentTime = (Number(seek.value) / SEEK_STEPS) * video.duration;
    });
    const volume = range('clips-volume', 100, 100);
    volume.title = 'Volume';
    volume.addEventListener('input', () => {
      video.volume = Number(volume.value) / 100;
      video.muted = volume.value === '0';
    });
    const bar = el('div', 'clips-bar');
    bar.append(
      ConsoleButton(redraw, {
        label: () => (video.paused || video.ended ? '▶' : '⏸'),
        tooltip: 'Play / pause (Space)',
        compact: false,
        disabled: no_clip,
        onClick: () => this.toggle_play(),
      }),
      this.#time,
      seek,
      ConsoleButton(redraw, {
        label: () => (video.muted || video.volume === 0 ? '🔇' : '🔊'),
        tooltip: 'Mute (M)',
        compact: false,
        disabled: no_clip,
        onClick: () => (video.muted = !video.muted),
      }),
      volume,
      ConsoleButton(redraw, {
        label: '⛶',
        tooltip: 'Full screen (F · Esc to come back)',
        compact: false,
        disabled: no_clip,
        onClick: () => void model.set_full_screen(!model.full_screen),
      }),
    );
    redraw.push(() => {
      bar.classList.toggle('idle', no_clip());
      this.#show_time();
    });
    return bar;
  }

  #quality(): HTMLElement {
    const model = this.#model;
    const quality = el('div', 'clips-quality');
    quality.append(
      ConsoleButton(this.#redraw, {
        label: '720p preview',
        compact: false,
        active: () => model.preview,
        onClick: () => model.set_preview(true),
      }),
      ConsoleButton(this.#redraw, {
        label: 'Full quality',
        compact: false,
        active: () => !model.preview,
        onClick: () => model.set_preview(false),
      }),
    );
    return quality;
  }

  #show_time(): void {
    const video = this.video;
    const duration = Number.isFinite(video.duration) ? video.duration : 0;
    set_text(this.#time, `${player_time(video.currentTime)} / ${player_time(duration)}`);
    if (!this.#dragging) this.#seek.value = String(duration > 0 ? Math.round((video.currentTime / duration) * SEEK_STEPS) : 0);
  }

  #refresh(): void {
    for (const update of this.#redraw) update();
  }
}
