// The NDI view's rules: which cameras a layout shows and where, how big the
// thumbnails are, what the message box and the recording note say.
import { format_gigabytes, format_hms } from '../recording/recording_texts';
import type { Desk, RecordingChannelStatus, RecordingStatus, StreamStatus, ViewMode } from '../store/native_types';
import { two_digits } from '../widgets/values';

export const BIG_STREAM = 8;
export const NDI_CAMERAS = 8;
export const NDI_LEGAL_LINE = 'NDI® is a registered trademark of Vizrt NDI AB';

/** 1 and 2 for the two 2×2 grids, 0 for the stage with its column. */
export function layout_number(mode: ViewMode): number {
  if (mode === 'ndiGrid1') return 1;
  if (mode === 'ndiGrid2') return 2;
  return 0;
}

/** The first camera of a layout's grid: 0 for cameras 1–4, 4 for 5–8. */
export const first_camera = (layout: number): number => (layout === 2 ? 4 : 0);

export function layout_covers(layout: number, index: number): boolean {
  if (layout === 0) return index >= 0 && index < NDI_CAMERAS;
  const first = first_camera(layout);
  return index >= first && index < first + 4;
}

/** The enabled channels the layout covers, in index order. */
export function cameras_shown(desk: Pick<Desk, 'channels'>, layout: number): number[] {
  return desk.channels.flatMap((channel, index) => (channel.isEnabled && layout_covers(layout, index) ? [index] : []));
}

/** The grid cell of a camera, counted from 1: the four fill it left to right, top to bottom. */
export function grid_cell(layout: number, index: number): { column: number; row: number } {
  const offset = index - first_camera(layout);
  return { column: (offset % 2) + 1, row: Math.floor(offset / 2) + 1 };
}

/** The 16:9 cell of the 2×2 grid in a box of `width` × `height`; null for an empty box. */
export function grid_size(width: number, height: number): { width: number; height: number } | null {
  if (width === 0 || height === 0) return null;
  let w = (width - 6) / 2;
  let h = (height - 6) / 2;
  if ((w * 9) / 16 > h) w = (h * 16) / 9;
  else h = (w * 9) / 16;
  return { width: Math.floor(w), height: Math.floor(h) };
}

/** What the column rule reads of the rack. */
export interface ColumnBox {
  height: number;
  rackWidth: number;
  /** The strip's width in the rack; null when there is none. */
  stripWidth: number | null;
  shown: number;
}

/** The thumbnails column's width and each thumbnail's height; null when nothing fits. */
export function column_size(box: ColumnBox): { width: number; thumbHeight: number } | null {
  if (box.height === 0 || box.shown === 0) return null;
  const strip = box.stripWidth ?? 320;
  const cap = Math.max(140, Math.floor((box.rackWidth - strip - 8 - 16) * 0.34));
  const fit = (((box.height - 6 * (box.shown - 1)) / box.shown) * 16) / 9;
  const width = Math.round(Math.max(140, Math.min(fit, cap)));
  return { width, thumbHeight: Math.round((width * 9) / 16) };
}

/** The stage's info chip over a live picture. */
export function info_chip_text(selected: number, name: string, stream: StreamStatus): string {
  const { source, width, height, fps, shown } = stream;
  return `${two_digits(selected + 1)}  ${name}   ${source}   ${width}×${height}  camera ${fps} fps · shown ${shown} fps`;
}

/** What the view knows when it says why there is no picture. */
export interface MessageFacts {
  startError: string;
  camerasShown: number;
  streams: StreamStatus[] | null;
  host: string;
}

export function message_box(facts: MessageFacts): { title: string; detail: string } {
  if (facts.startError !== '') return { title: 'NDI IS NOT AVAILABLE', detail: facts.startError };
  if (facts.camerasShown === 0) return { title: 'NO CAMERAS ARE ON', detail: 'Switch a channel on in Settings and it appears here.' };
  if (facts.streams === null) return { title: 'LOOKING FOR NDI SOURCES…', detail: '' };
  const source = facts.streams[BIG_STREAM]?.source ?? '';
  if (source !== '') return { title: 'NO SIGNAL', detail: source };
  const host = facts.host.trim();
  if (host !== '') return { title: 'NO NDI SOURCE', detail: `Nothing on the network is at ${host}. Pick this camera's source in Settings.` };
  return { title: 'NO NDI SOURCE', detail: "Give this channel an address, or pick its NDI source in Settings." };
}

/** The recording note: its text, whether it is an error, or null while there is nothing to say. */
export function recording_note(message: string, status: RecordingStatus): { text: string; error: boolean } | null {
  if (message !== '') return { text: message, error: true };
  if (status.error !== '') return { text: status.error, error: true };
  if (!status.recording) return null;
  const k = status.channels.filter((channel) => channel.armed).length;
  const free = format_gigabytes(status.activeSlot === 'A' ? status.freeA : status.freeB);
  const cameras = `${k} camera${k === 1 ? '' : 's'}`;
  return { text: `● REC ${format_hms(status.elapsedSecs)}   ${cameras}   folder ${status.activeSlot}: ${free} free`, error: false };
}

/** An arm dot's classes and tooltip. */
export function arm_dot(index: number, armed: boolean, recording: boolean, channel: RecordingChannelStatus | undefined) {
  const n = index + 1;
  const warn = recording && armed && channel !== undefined && channel.state !== 'recording';
  let tooltip: string;
  if (recording) tooltip = armed ? `Recording camera ${n}: ${channel?.state ?? '…'}` : `Camera ${n} is not armed`;
  else tooltip = armed ? `Camera ${n} is armed for NDI recording — click to disarm` : `Arm camera ${n} for NDI recording`;
  return { armed, rolling: recording && armed, warn, locked: recording, tooltip };
}

/** The focus-peaking level kept as text: a number clamped to 0..3, else 0. */
export function peaking_level_from(text: string | null): number {
  if (text === null || text.trim() === '') return 0;
  const level = Number(text);
  if (!Number.isFinite(level)) return 0;
  return Math.min(3, Math.max(0, Math.round(level)));
}
