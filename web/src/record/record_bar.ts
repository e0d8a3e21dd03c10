// The record bar above the PTZ bar: arming for in-camera recording, the
// master record button, Quick Setup, the stored camera state and the take
// readouts. Built once; its redraws join the bar redraw list.
import type { PanelStore } from '../store';
import { ConsoleButton } from '../widgets/buttons';
import { bar_button_width, column, el, row, section_caption, spacer, type RedrawList } from '../widgets/dom';
import { CompactCaption, ReadoutCell } from '../widgets/readouts';
import { quick_setup, quick_setup_tooltip, QUICK_SETUP_PRESETS } from './quick_setup';
import { recall_camera_state, store_camera_state, toggle_armed_recording } from './record_operations';
import * as rules from './record_rules';
import { recording_time_text } from '../strip/strip_texts';
import { two_digits } from '../widgets/values';

const QUICK_SETUP_WIDTH = 54;
const CAMERA_STATE_WIDTH = 64;

const tall_divider = (): HTMLElement => el('div', 'divider tall');

function captioned(name: string, caption: HTMLElement, body: HTMLElement): HTMLElement {
  const group = column(`record-group ${name}`);
  group.append(caption, body);
  return group;
}

// A caption that shortens in the 1080 layout.
const compact_caption = (redraw: RedrawList, store: PanelStore, full: string, short: string): HTMLElement =>
  CompactCaption(redraw, { full, short, fitScreen: () => store.fitScreen });

function arm_button(redraw: RedrawList, store: PanelStore, index: number): HTMLButtonElement {
  const button = el('button', 'console compact arm-button');
  button.type = 'button';
  const lamp = el('span', 'arm-lamp');
  button.append(el('span', 'arm-number', two_digits(index + 1)), lamp);
  button.addEventListener('click', () => {
    if (button.disabled) return;
    // A refused arming leaves the store as it was.
    store.set_armed(index, !store.desk.channels[index].recordArmed).catch(() => {});
  });
  redraw.push(() => {
    const state = store.states[index];
    button.classList.toggle('armed', store.desk.channels[index].recordArmed);
    button.classList.toggle('no-card', state.card?.present === false);
    lamp.classList.toggle('rolling', state.isRecording);
    button.disabled = store.locked || !store.is_configured(index);
    button.title = rules.arm_tooltip(store, index);
  });
  return button;
}

function master_button(redraw: RedrawList, store: PanelStore): HTMLButtonElement {
  const button = el('button', 'master-record bar-flexible');
  button.type = 'button';
  const title = el('span', 'master-record-title');
  const subtitle = el('span', 'master-record-subtitle');
  const words = column('master-record-words');
  words.append(title, subtitle);
  button.append(el('span', 'master-record-dot'), words);
  button.addEventListener('click', () => {
    if (!button.disabled) toggle_armed_recording(store);
  });
  redraw.push(() => {
    const rolling = rules.is_rolling(store);
    button.classList.toggle('rolling', rolling);
    button.disabled = store.locked || rules.armed_cameras(store).length === 0;
    title.textContent = rolling ? 'RECORDING' : 'RECORD';
    subtitle.textContent = rules.master_subtitle(store);
  });
  return button;
}

function quick_setup_group(redraw: RedrawList, store: PanelStore): HTMLElement {
  const buttons = row('record-buttons');
  for (const preset of QUICK_SETUP_PRESETS) {
    const button = ConsoleButton(redraw, {
      label: preset.label,
      tooltip: quick_setup_tooltip(preset),
      disabled: () => store.locked || store.online_count() === 0,
      onClick: () => void quick_setup(store, preset),
    });
    buttons.append(bar_button_width(button, QUICK_SETUP_WIDTH));
  }
  const caption = compact_caption(redraw, store, 'Quick Setup — flicker + 180° shutter, all online cameras', 'Quick Setup');
  return captioned('quick-setup bar-flexible', caption, buttons);
}

function camera_state_group(redraw: RedrawList, store: PanelStore): HTMLElement {
  const save = ConsoleButton(redraw, {
    label: 'Store',
    tooltip: 'Store the current settings of every online camera',
    disabled: () => store.online_count() === 0,
    onClick: () => void store_camera_state(store),
  });
  const recall = ConsoleButton(redraw, {
    label: 'Recall',
    tooltip: 'Send the stored settings back to the cameras',
    disabled: () => store.locked || store.desk.cameraState === undefined,
    onClick: () => void recall_camera_state(store),
  });
  const info = el('span', 'camera-state-info');
  redraw.push(() => {
    info.textContent = rules.camera_state_info(store.desk.cameraState);
    info.title = rules.camera_state_tooltip(store.desk.cameraState);
  });
  const body = row('record-buttons');
  body.append(bar_button_width(save, CAMERA_STATE_WIDTH), bar_button_width(recall, CAMERA_STATE_WIDTH), info);
  return captioned('camera-state bar-flexible', compact_caption(redraw, store, 'Camera State — all online cameras', 'Camera State'), body);
}

function readouts(redraw: RedrawList, store: PanelStore): HTMLElement {
  const cells = row('record-readouts');
  cells.append(
    ReadoutCell(redraw, { caption: 'Armed', value: () => String(rules.armed_cameras(store).length), width: 60, fontSize: 13 }),
    ReadoutCell(redraw, { caption: 'Rolling', value: () => String(rules.rolling_count(store)), width: 60, fontSize: 13 }),
    ReadoutCell(redraw, { caption: 'Take', value: () => recording_time_text(rules.take_seconds(store)), width: 76, fontSize: 13 }),
  );
  return cells;
}

export function build_record_bar(store: PanelStore, redraw: RedrawList): HTMLElement {
  const arms = row('record-buttons');
  for (const index of store.desk.channels.keys()) arms.append(arm_button(redraw, store, index));
  const bar = el('div', 'bottom-bar record-bar');
  bar.append(
    captioned('record-enable', section_caption('Record Enable'), arms),
    tall_divider(),
    master_button(redraw, store),
    tall_divider(),
    quick_setup_group(redraw, store),
    tall_divider(),
    camera_state_group(redraw, store),
    spacer(),
    readouts(redraw, store),
  );
  return bar;
}
