// The PTZ bar under the rack: the selected channel's name, the pan/tilt pad
// with its knob, zoom, the three desk-wide speeds, the presets, the preset
// tracking delay and the selected camera's readouts. Built once; its redraw
// list runs after every render.
import { SpeedRanges, current_preset_tracking_delay, PresetTrackingDelayRange } from '../tables/catalogues';
import { shutter_label } from '../tables/channel_rules';
import type { SpeedAxis } from '../store';
import { IconButton } from '../widgets/buttons';
import { column, el, row, section_caption, spacer, type RedrawList } from '../widgets/dom';
import { HoldButton } from '../widgets/hold_button';
import { JoystickPad } from '../widgets/joystick_pad';
import { CompactCaption, ReadoutCell } from '../widgets/readouts';
import { LabeledSlider } from '../widgets/slider';
import { ArrowKeys, type KeyDirection } from './arrow_keys';
import { PresetGroup } from './preset_group';
import { PtzDrive, type PanTiltDirection } from './ptz_drive';
import { can_act, can_move, type PtzStore } from './ptz_store';
import * as texts from './ptz_texts';

// The pad's three rows; null is the knob's place.
const PAD: readonly (readonly ([string, PanTiltDirection] | null)[])[] = [
  [['↖', 'upLeft'], ['↑', 'up'], ['↗', 'upRight']],
  [['←', 'left'], null, ['→', 'right']],
  [['↙', 'downLeft'], ['↓', 'down'], ['↘', 'downRight']],
];

const SPEEDS: readonly { axis: SpeedAxis; caption: string; tint: string }[] = [
  { axis: 'pan', caption: 'Pan Speed · all', tint: 'var(--brand-purple)' },
  { axis: 'tilt', caption: 'Tilt Speed · all', tint: 'var(--brand-purple)' },
  { axis: 'zoom', caption: 'Zoom Speed · all', tint: 'var(--brand-teal)' },
];

export interface PtzBar {
  readonly root: HTMLElement;
  readonly drive: PtzDrive;
  readonly keys: ArrowKeys;
  /** Brings the bar up to date with the store. */
  redraw(): void;
}

function selected_group(redraw: RedrawList, store: PtzStore): HTMLElement {
  const name = el('span', 'selected-name');
  redraw.push(() => {
    name.textContent = texts.selected_label(store.selected, store.desk.channels[store.selected].name);
  });
  const group = column('selected-block');
  group.append(section_caption('Selected'), name);
  return group;
}

function pad_group(redraw: RedrawList, store: PtzStore, drive: PtzDrive, buttons: Map<PanTiltDirection, HTMLElement>): HTMLElement {
  const pad = el('div', 'ptz-pad');
  for (const line of PAD) {
    for (const cell of line) {
      if (cell === null) {
        pad.append(
          JoystickPad(redraw, {
            size: 32,
            enabled: () => can_move(store),
            onDrive: (direction, magnitude) => drive.knob(direction, magnitude),
            onRelease: () => {},
          }),
        );
        continue;
      }
      const [symbol, direction] = cell;
      const button = HoldButton(redraw, {
        text: symbol,
        extraClass: 'pad-button',
        enabled: () => can_move(store),
        onPress: () => drive.start(direction),
        onRelease: () => drive.stop(),
      });
      button.dataset.direction = direction;
      buttons.set(direction, button);
      pad.append(button);
    }
  }
  return pad;
}

function zoom_group(redraw: RedrawList, store: PtzStore, drive: PtzDrive): HTMLElement {
  const zoom = (text: string, direction: -1 | 1) =>
    HoldButton(redraw, {
      text,
      enabled: () => can_act(store),
      onPress: () => drive.zoom_start(direction),
      onRelease: () => drive.zoom_stop(),
    });
  const buttons = row('zoom-buttons');
  buttons.append(zoom('− Wide', -1), zoom('+ Tele', 1));
  const group = column('zoom-group');
  group.append(section_caption('Zoom'), buttons);
  return group;
}

function speed_column(redraw: RedrawList, store: PtzStore): HTMLElement {
  const speeds = column('speed-column bar-flexible');
  for (const { axis, caption, tint } of SPEEDS) {
    speeds.append(
      LabeledSlider(redraw, {
        caption,
        valueText: () => String(store.desk.speeds[axis]),
        min: SpeedRanges[axis].min,
        max: SpeedRanges[axis].max,
        tint,
        value: () => store.desk.speeds[axis],
        enabled: () => true,
        onChange: (value) => store.set_speed(axis, value),
        onGesture: (on) => {
          if (!on && can_act(store)) void store.act(store.selected, 'confirmPtzSpeed');
        },
      }),
    );
  }
  return speeds;
}

function track_delay_group(redraw: RedrawList, store: PtzStore): HTMLElement {
  const { min, max, step } = PresetTrackingDelayRange;
  const delay = () => current_preset_tracking_delay(store.desk);
  const value = el('span', 'track-delay-value');
  redraw.push(() => {
    value.textContent = texts.delay_text(delay());
  });
  const stepper = row('track-delay-row');
  stepper.append(
    IconButton(redraw, { symbol: '−', size: 26, disabled: () => delay() <= min, onClick: () => store.set_preset_tracking_delay(delay() - step) }),
    value,
    IconButton(redraw, { symbol: '+', size: 26, disabled: () => delay() >= max, onClick: () => store.set_preset_tracking_delay(delay() + step) }),
  );
  const group = column('track-delay-group bar-flexible');
  group.append(CompactCaption(redraw, { full: 'Track Delay — after a preset recall', short: 'Track Delay', fitScreen: () => store.fitScreen }), stepper);
  return group;
}

function readouts(redraw: RedrawList, store: PtzStore): HTMLElement {
  const state = () => store.states[store.selected];
  const cells: [string, () => string, number][] = [
    ['Pan', () => texts.pan_text(state()), 56],
    ['Tilt', () => texts.tilt_text(state()), 56],
    ['Zoom', () => texts.zoom_text(state()), 56],
    ['ISO', () => texts.iso_text(state()), 56],
    ['Shutter', () => texts.shutter_text(state(), (code) => shutter_label(store, store.selected, code)), 60],
    ['Temp', () => texts.temperature_text(state()), 60],
  ];
  const group = row('ptz-readouts');
  for (const [caption, value, width] of cells) {
    // Width and type size come from the style sheet, which narrows them in the 1080 layout.
    const cell = ReadoutCell(redraw, { caption, value });
    cell.classList.add('ptz-readout');
    cell.style.setProperty('--readout-width', `${width}px`);
    cell.querySelector<HTMLElement>('.readout')!.style.removeProperty('font-size');
    group.append(cell);
  }
  return group;
}

/** Builds the bar and starts listening to the arrow keys on `target`. */
export function build_ptz_bar(store: PtzStore, target: Window = window): PtzBar {
  const redraw: RedrawList = [];
  const drive = new PtzDrive(store);
  const pad_buttons = new Map<PanTiltDirection, HTMLElement>();
  const keys = new ArrowKeys({
    drive,
    selected: () => store.selected,
    canMove: () => can_move(store),
    showPressed: (direction: KeyDirection) => {
      for (const [each, button] of pad_buttons) button.classList.toggle('pressed', each === direction);
    },
  });

  const root = el('div', 'bottom-bar ptz-bar');
  root.append(
    selected_group(redraw, store),
    pad_group(redraw, store, drive, pad_buttons),
    zoom_group(redraw, store, drive),
    speed_column(redraw, store),
    PresetGroup(redraw, store),
    track_delay_group(redraw, store),
    spacer(),
    readouts(redraw, store),
  );
  keys.install(target);

  const bar: PtzBar = {
    root,
    drive,
    keys,
    redraw: () => {
      for (const update of redraw) update();
      keys.redraw();
    },
  };
  bar.redraw();
  return bar;
}
