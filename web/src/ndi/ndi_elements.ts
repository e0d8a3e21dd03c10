// The NDI view's elements, built once: the stage with its picture, notes,
// message box, tool row, VU meter and legal line; the eight thumbnails and
// the grid bar.
import { el } from '../widgets/dom';
import { NDI_CAMERAS, NDI_LEGAL_LINE } from './ndi_rules';

const VU_MARKS = [0, -6, -12, -24, -40, -60];

export interface NdiThumb {
  root: HTMLButtonElement;
  canvas: HTMLCanvasElement;
  name: HTMLElement;
  badge: HTMLElement;
  dot: HTMLElement;
}

export interface NdiStage {
  root: HTMLElement;
  canvas: HTMLCanvasElement;
  chip: HTMLElement;
  note: HTMLElement;
  message: HTMLElement;
  messageTitle: HTMLElement;
  messageDetail: HTMLElement;
  tools: HTMLElement;
  vu: HTMLElement;
  badge: HTMLElement;
}

function vu_meter(): HTMLElement {
  const vu = el('div', 'ndi-vu');
  vu.hidden = true;
  const scale = el('div', 'ndi-vu-scale');
  for (const db of VU_MARKS) {
    const mark = el('span', 'ndi-vu-mark', String(db));
    mark.style.bottom = `${((db + 60) / 60) * 100}%`;
    scale.append(mark);
  }
  const body = el('div', 'ndi-vu-body');
  body.append(scale);
  for (let bar = 0; bar < 2; bar += 1) {
    const element = el('div', 'ndi-vu-bar');
    element.append(el('div', 'ndi-vu-fill'), el('div', 'ndi-vu-hold'));
    body.append(element);
  }
  vu.append(el('span', 'ndi-vu-label', 'AUDIO'), body);
  return vu;
}

export function build_stage(): NdiStage {
  const root = el('div', 'ndi-stage');
  const canvas = el('canvas', 'ndi-canvas ndi-big');
  const message = el('div', 'ndi-message');
  const messageTitle = el('div', 'ndi-message-title');
  const messageDetail = el('div', 'ndi-message-detail');
  message.append(messageTitle, messageDetail);
  const parts: NdiStage = {
    root,
    canvas,
    chip: el('div', 'ndi-chip'),
    note: el('div', 'ndi-rec-note'),
    message,
    messageTitle,
    messageDetail,
    tools: el('div', 'ndi-tools'),
    vu: vu_meter(),
    badge: el('div', 'ndi-tally-badge'),
  };
  root.append(
    canvas,
    el('div', 'ndi-tally'),
    parts.chip,
    parts.note,
    message,
    parts.tools,
    parts.vu,
    parts.badge,
    el('div', 'ndi-legal', NDI_LEGAL_LINE),
  );
  return parts;
}

function thumb(index: number): NdiThumb {
  const root = el('button', 'ndi-thumb');
  root.type = 'button';
  root.dataset.camera = String(index);
  root.title = `Select camera ${index + 1}`;
  const parts = {
    root,
    canvas: el('canvas', 'ndi-canvas'),
    name: el('span', 'ndi-name'),
    badge: el('span', 'ndi-tally-badge'),
    dot: el('span', 'ndi-rec-dot'),
  };
  parts.dot.setAttribute('role', 'button');
  root.append(parts.canvas, el('div', 'ndi-tally'), el('span', 'ndi-num', String(index + 1)), parts.name, parts.badge, parts.dot);
  return parts;
}

export function build_thumbs(): { root: HTMLElement; thumbs: NdiThumb[]; gridbar: HTMLElement } {
  const root = el('div', 'ndi-thumbs');
  const thumbs = Array.from({ length: NDI_CAMERAS }, (_, index) => thumb(index));
  const gridbar = el('div', 'ndi-gridbar');
  root.append(...thumbs.map((t) => t.root), gridbar);
  return { root, thumbs, gridbar };
}
