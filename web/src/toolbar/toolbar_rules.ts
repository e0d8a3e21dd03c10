// What the toolbar shows, as pure functions of the store's values: the view
// buttons, the show's name and tooltip, the page label and the state dots.
import type { ShowState, ViewMode } from '../store/native_types';

export interface ViewButton {
  mode: ViewMode;
  label: string;
  /** Fixed flex width in pixels. */
  width: number;
  tooltip?: string;
}

export const VIEW_BUTTONS: readonly ViewButton[] = [
  { mode: 'four', label: '1–4', width: 46 },
  { mode: 'eight', label: '1–8', width: 46 },
  { mode: 'ndi', label: 'NDI', width: 46, tooltip: 'NDI layout — see every camera, click one to select it' },
  { mode: 'ndiGrid1', label: '2×2 1–4', width: 86, tooltip: 'NDI 2×2 grid — cameras 1–4, click one to select it' },
  { mode: 'ndiGrid2', label: '2×2 5–8', width: 86, tooltip: 'NDI 2×2 grid — cameras 5–8, click one to select it' },
];

export const UNSAVED_SHOW_TOOLTIP = 'Not saved yet — File ▸ Save Show As…';

export function show_name_text(show: ShowState): string {
  return show.dirty ? `${show.name} •` : show.name;
}

export function show_tooltip(show: ShowState): string {
  return show.path !== null && show.path !== '' ? show.path : UNSAVED_SHOW_TOOLTIP;
}

/** "5–8": the first and last of the visible channels, counted from 1. */
export function page_label(visible: readonly number[]): string {
  if (visible.length === 0) return '';
  return `${visible[0] + 1}–${visible[visible.length - 1] + 1}`;
}

export function online_text(online: number, configured: number): string {
  return `${online}/${configured} online`;
}

/** The tally dot: lit while the source works, bad while it is off or reports a failure ("prefix: error"). */
export function tally_dot(status: string): 'lit' | 'bad' {
  return status.startsWith('Off') || status.includes(':') ? 'bad' : 'lit';
}

export const on_off = (on: boolean): string => (on ? 'On' : 'Off');
