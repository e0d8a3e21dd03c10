// The clip container's entries: a row of the list view and a tile of the
// thumbnail view. Each marks itself picked or playing on every redraw.
import type { ClipEntry } from '../store/native_types';
import { el } from '../widgets/dom';
import { thumbnail_address } from './camera_address';
import { clip_format, duration_text, file_name, file_size, start_time } from './clip_formats';
import type { ClipsModel } from './clips_model';

/** What a click on an entry does. */
export interface ClipActions {
  pick(path: string, shift: boolean): void;
  play(clip: ClipEntry): void;
}

/** A built entry and its update for each redraw. */
export interface ClipItem {
  element: HTMLElement;
  update(): void;
}

/** The parts that are known, joined by " · ". */
export const joined = (...parts: string[]): string => parts.filter((part) => part !== '').join(' · ');

// A lazy image with no alternative text that hides, keeping its room, when it
// does not load (or when the camera's host builds no address).
function thumbnail(className: string, host: string, path: string): HTMLImageElement {
  const image = el('img', className);
  image.alt = '';
  image.loading = 'lazy';
  image.addEventListener('error', () => image.classList.add('invisible'));
  const address = thumbnail_address(host, path);
  if (address === null) image.classList.add('invisible');
  else image.src = address;
  return image;
}

function marker(element: HTMLElement, model: ClipsModel, path: string): () => void {
  return () => {
    element.classList.toggle('playing', model.playing?.path === path);
    element.classList.toggle('selected', model.picked.has(path));
  };
}

export function clip_row(model: ClipsModel, clip: ClipEntry, actions: ClipActions): ClipItem {
  const row = el('div', 'clips-row');
  row.dataset.path = clip.path;
  const check = el('input', 'clips-check');
  check.type = 'checkbox';
  check.addEventListener('click', (event) => {
    event.stopPropagation();
    actions.pick(clip.path, event.shiftKey);
  });
  const text = el('div', 'clips-row-text');
  text.append(
    el('div', 'clips-row-name', file_name(clip.path)),
    el('div', 'clips-row-when', start_time(clip.started)),
    el('div', 'clips-row-meta', joined(duration_text(clip.durationMs), file_size(clip.size), clip_format(clip))),
  );
  row.append(check, thumbnail('clips-thumb', model.host, clip.path), text);
  row.addEventListener('click', () => actions.play(clip));
  const mark = marker(row, model, clip.path);
  return {
    element: row,
    update: () => {
      mark();
      check.checked = model.picked.has(clip.path);
    },
  };
}

export function clip_tile(model: ClipsModel, clip: ClipEntry, actions: ClipActions): ClipItem {
  const tile = el('div', 'clips-tile');
  tile.dataset.path = clip.path;
  const play = el('button', 'clips-tile-play', '▶');
  play.type = 'button';
  play.title = 'Play';
  play.addEventListener('click', (event) => {
    event.stopPropagation();
    actions.play(clip);
  });
  const label = el('div', 'clips-tile-label');
  label.append(
    el('div', 'clips-tile-name', file_name(clip.path)),
    el('div', 'clips-tile-meta', joined(start_time(clip.started), file_size(clip.size))),
  );
  tile.append(
    thumbnail('clips-tile-img', model.host, clip.path),
    el('span', 'clips-tile-check', '✓'),
    el('span', 'clips-tile-dur', duration_text(clip.durationMs)),
    play,
    label,
  );
  tile.addEventListener('click', (event) => actions.pick(clip.path, event.shiftKey));
  tile.addEventListener('dblclick', () => actions.play(clip));
  return { element: tile, update: marker(tile, model, clip.path) };
}
