// The Main tab of a channel strip: the exposure, white-balance and focus
// groups. Built once into the strip's pane; every redraw of the strip
// re-reads the channel and applies the rules of main_tab_rules.ts, so a
// change of protocol, mode or connection shows at the next redraw.
import { ConsoleButton, SegmentedControl } from '../widgets/buttons';
import { column, divider, el, fixed_width, row, section_caption, spacer } from '../widgets/dom';
import { FeedbackRow, ReadoutCell, StepperCell } from '../widgets/readouts';
import { LabeledSlider } from '../widgets/slider';
import {
  agc_on,
  blue_gain_text,
  colour_temperature_cell_text,
  colour_temperature_slider_text,
  COLOUR_TEMPERATURE_RANGE,
  exp_comp_text,
  EXPOSURE_TIME_RANGE,
  exposure_time_step,
  focus_distance_text,
  FOCUS_POSITION_RANGE,
  gain_text,
  MAIN_TAB_CONTROLS,
  rb_gain_range,
  rb_gain_step,
  red_gain_text,
  shutter_rows,
  shutter_slider_position,
  shutter_text,
  WB_CHANNELS,
  wb_channel_of,
  wb_note_text,
  WB_ROWS,
  type ControlId,
  type WbRow,
} from './main_tab_rules';
import { apply_presence, can, gesture, governed as governed_by, TINTS, type TabContext } from './tab_parts';

// Tags the element with its control id and keeps its presence up to date.
const governed = <T extends HTMLElement>(tab: TabContext, id: ControlId, element: T): T =>
  governed_by(tab, id, MAIN_TAB_CONTROLS[id].presence, element);

const enabled = (tab: TabContext, id: ControlId) => (): boolean => MAIN_TAB_CONTROLS[id].enabled(tab.channel());

/** Builds the Main tab into `pane`; its updates join the strip's redraw list. */
export function build_main_tab(pane: HTMLElement, tab: TabContext): void {
  pane.append(exposure_group(tab), white_balance_group(tab), focus_group(tab), spacer());
}

function exposure_group(tab: TabContext): HTMLElement {
  const { scope } = tab;
  const state = () => tab.channel().state;

  const mode = governed(
    tab,
    'exposure-mode',
    SegmentedControl<boolean>(scope, {
      options: [
        { value: true, label: 'Auto' },
        { value: false, label: 'Manual' },
      ],
      current: () => state().exposureAuto,
      enabled: enabled(tab, 'exposure-mode'),
      onSelect: (value) => tab.act('setExposureAuto', value),
      tint: (value) => (value ? TINTS.auto : TINTS.manual),
    }),
  );
  const wb_channel = governed(
    tab,
    'wb-channel',
    SegmentedControl<string>(scope, {
      options: WB_CHANNELS,
      current: () => wb_channel_of(state()),
      enabled: enabled(tab, 'wb-channel'),
      onSelect: (value) => tab.act('setWbChannel', value),
      tint: () => TINTS.manual,
    }),
  );
  const note = governed(tab, 'wb-note', el('div', 'ai-none'));
  scope.push(() => (note.textContent = wb_note_text(state())));

  const cells = row('cells');
  cells.append(
    governed(
      tab,
      'shutter',
      StepperCell(scope, {
        caption: 'Shutter',
        value: () => shutter_text(tab.channel()),
        busy: () => state().convergingShutter,
        enabled: enabled(tab, 'shutter'),
        onUp: () => tab.act('nudgeShutter', true),
        onDown: () => tab.act('nudgeShutter', false),
      }),
    ),
    governed(
      tab,
      'gain',
      StepperCell(scope, {
        caption: 'Gain',
        value: () => gain_text(state()),
        enabled: enabled(tab, 'gain'),
        onUp: () => tab.act('nudgeIso', true),
        onDown: () => tab.act('nudgeIso', false),
      }),
    ),
    governed(
      tab,
      'agc',
      fixed_width(
        ConsoleButton(scope, {
          label: 'AGC',
          tooltip: 'Automatic gain on / off',
          tint: TINTS.auto,
          active: () => agc_on(state()),
          disabled: () => !enabled(tab, 'agc')(),
          onClick: () => tab.act('setGainAuto', !agc_on(state())),
        }),
        40,
      ),
    ),
    governed(
      tab,
      'exp-time',
      StepperCell(scope, {
        caption: 'Exp Time',
        value: () => String(state().exposureTime),
        enabled: enabled(tab, 'exp-time'),
        onUp: () => tab.act('setExposureTime', exposure_time_step(state().exposureTime, true)),
        onDown: () => tab.act('setExposureTime', exposure_time_step(state().exposureTime, false)),
      }),
    ),
    governed(
      tab,
      'exp-comp',
      StepperCell(scope, {
        caption: 'Exp Comp',
        value: () => exp_comp_text(state()),
        enabled: enabled(tab, 'exp-comp'),
        // The camera side keeps the index within 0..18.
        onUp: () => tab.act('setExposureCompensation', state().exposureCompensation + 1),
        onDown: () => tab.act('setExposureCompensation', state().exposureCompensation - 1),
      }),
    ),
  );

  const shutter_speed = governed(
    tab,
    'shutter-speed',
    LabeledSlider(scope, {
      caption: 'Shutter Speed',
      valueText: () => shutter_text(tab.channel()),
      min: 0,
      max: () => shutter_rows(tab.channel()).length - 1,
      tint: TINTS.purple,
      value: () => shutter_slider_position(tab.channel()),
      enabled: enabled(tab, 'shutter-speed'),
      onChange: (position) => {
        const chosen = shutter_rows(tab.channel())[position];
        if (chosen) tab.act('setShutter', chosen.code);
      },
      onGesture: gesture(tab),
    }),
  );
  const exposure_time = governed(
    tab,
    'exposure-time',
    LabeledSlider(scope, {
      caption: 'Exposure Time',
      valueText: () => String(state().exposureTime),
      ...EXPOSURE_TIME_RANGE,
      tint: TINTS.purple,
      value: () => state().exposureTime,
      enabled: enabled(tab, 'exposure-time'),
      onChange: (value) => tab.act('setExposureTime', value),
      onGesture: gesture(tab),
    }),
  );

  const extras = row('exposure-extras');
  extras.append(
    governed(
      tab,
      'backlight',
      ConsoleButton(scope, {
        label: 'Backlight',
        tint: TINTS.amber,
        active: () => state().backlight,
        disabled: () => !enabled(tab, 'backlight')(),
        onClick: () => tab.act('setBacklight', !state().backlight),
      }),
    ),
    governed(
      tab,
      'flicker',
      SegmentedControl<number>(scope, {
        options: [
          { value: 0, label: 'Off' },
          { value: 1, label: '50' },
          { value: 2, label: '60' },
        ],
        current: () => state().flicker,
        enabled: enabled(tab, 'flicker'),
        onSelect: (value) => tab.act('setFlicker', value),
      }),
    ),
  );

  const group = column('exposure-group');
  group.append(section_caption('Exposure'), mode, wb_channel, note, cells, shutter_speed, exposure_time, spacer(), extras, divider());
  return group;
}

// A row of white-balance modes, with its "Set" button when it has one.
function wb_row(tab: TabContext, wb: WbRow): HTMLElement {
  const { scope } = tab;
  const modes = SegmentedControl<number>(scope, {
    options: wb.choices,
    current: () => tab.channel().state.wbMode,
    enabled: can(tab),
    onSelect: (value) => tab.act('setWbMode', value),
    tint: (value) => TINTS[wb.choices.find((choice) => choice.value === value)?.tint ?? 'manual'],
  });
  const buttons = [...modes.children] as HTMLElement[];
  scope.push(() => wb.choices.forEach((choice, at) => (buttons[at].hidden = !(choice.shown?.(tab.channel()) ?? true))));

  const line = row(`wb-row ${wb.id}`);
  line.dataset.control = wb.id;
  line.append(modes);
  const set = wb.set;
  if (set) {
    line.append(
      fixed_width(
        ConsoleButton(scope, {
          label: 'Set',
          tooltip: set.tooltip,
          disabled: () => !set.enabled(tab.channel()),
          onClick: () => tab.act('onePushWb'),
        }),
        34,
      ),
    );
  }
  const update = (): void => apply_presence(line, wb.presence(tab.channel()));
  update();
  scope.push(update);
  return line;
}

function white_balance_group(tab: TabContext): HTMLElement {
  const { scope } = tab;
  const state = () => tab.channel().state;
  const range = () => rb_gain_range(tab.channel());

  const cells = row('cells');
  cells.append(
    governed(
      tab,
      'color-temp',
      StepperCell(scope, {
        caption: 'Color Temp',
        value: () => colour_temperature_cell_text(state()),
        enabled: enabled(tab, 'color-temp'),
        onUp: () => tab.act('nudgeColorTemperature', true),
        onDown: () => tab.act('nudgeColorTemperature', false),
      }),
    ),
    governed(
      tab,
      'r-gain',
      StepperCell(scope, {
        caption: 'R Gain',
        tint: TINTS.red,
        value: () => red_gain_text(tab.channel()),
        enabled: enabled(tab, 'r-gain'),
        onUp: () => tab.act('setRedGain', rb_gain_step(state().rbRed, range(), true)),
        onDown: () => tab.act('setRedGain', rb_gain_step(state().rbRed, range(), false)),
      }),
    ),
    governed(
      tab,
      'b-gain',
      StepperCell(scope, {
        caption: 'B Gain',
        tint: TINTS.blue,
        value: () => blue_gain_text(tab.channel()),
        enabled: enabled(tab, 'b-gain'),
        onUp: () => tab.act('setBlueGain', rb_gain_step(state().rbBlue, range(), true)),
        onDown: () => tab.act('setBlueGain', rb_gain_step(state().rbBlue, range(), false)),
      }),
    ),
  );

  const colour_temp = governed(
    tab,
    'colour-temp',
    LabeledSlider(scope, {
      caption: 'Colour Temp',
      valueText: () => colour_temperature_slider_text(state()),
      ...COLOUR_TEMPERATURE_RANGE,
      tint: TINTS.amber,
      value: () => state().colorTemperature,
      enabled: enabled(tab, 'colour-temp'),
      onChange: (value) => tab.act('setColorTemperature', value),
      onGesture: gesture(tab),
    }),
  );

  const rb_enabled = enabled(tab, 'rb-gain-sliders');
  const rb_sliders = governed(tab, 'rb-gain-sliders', column('rb-gain-group'));
  rb_sliders.append(
    LabeledSlider(scope, {
      caption: 'R Gain',
      valueText: () => red_gain_text(tab.channel()),
      min: () => range().min,
      max: () => range().max,
      tint: TINTS.red,
      value: () => state().rbRed,
      enabled: rb_enabled,
      onChange: (value) => tab.act('setRedGain', value),
      onGesture: gesture(tab),
    }),
    LabeledSlider(scope, {
      caption: 'B Gain',
      valueText: () => blue_gain_text(tab.channel()),
      min: () => range().min,
      max: () => range().max,
      tint: TINTS.blue,
      value: () => state().rbBlue,
      enabled: rb_enabled,
      onChange: (value) => tab.act('setBlueGain', value),
      onGesture: gesture(tab),
    }),
  );

  const group = column('wb-group');
  group.append(
    section_caption('White Balance'),
    ...WB_ROWS.map((wb) => wb_row(tab, wb)),
    cells,
    colour_temp,
    rb_sliders,
    spacer(),
    divider(),
  );
  return group;
}

function focus_group(tab: TabContext): HTMLElement {
  const { scope } = tab;
  const state = () => tab.channel().state;

  const modes = row('focus-modes');
  modes.append(
    governed(
      tab,
      'focus-mode',
      SegmentedControl<boolean>(scope, {
        options: [
          { value: true, label: 'Auto' },
          { value: false, label: 'Manual' },
        ],
        current: () => state().focusAuto,
        enabled: enabled(tab, 'focus-mode'),
        onSelect: (value) => tab.act('setFocusAuto', value),
        tint: (value) => (value ? TINTS.auto : TINTS.manual),
      }),
    ),
    governed(
      tab,
      'one-push-af',
      ConsoleButton(scope, {
        label: '1-Push AF',
        disabled: () => !enabled(tab, 'one-push-af')(),
        onClick: () => tab.act('onePushAf'),
      }),
    ),
  );

  const position = governed(
    tab,
    'focus-position',
    LabeledSlider(scope, {
      caption: 'Focus Position',
      valueText: () => String(state().focusPosition),
      ...FOCUS_POSITION_RANGE,
      tint: TINTS.purple,
      value: () => state().focusPosition,
      enabled: enabled(tab, 'focus-position'),
      onChange: (value) => tab.act('setFocusPosition', value),
      onGesture: gesture(tab),
    }),
  );
  const readout = governed(tab, 'focus-readout', ReadoutCell(scope, { caption: 'Focus', value: () => state().focusLabel }));
  const distance = governed(tab, 'focus-distance', FeedbackRow(scope, { name: 'Distance', value: () => focus_distance_text(state()) }));

  const steps = row('focus-steps');
  steps.append(
    governed(
      tab,
      'focus-near',
      ConsoleButton(scope, {
        label: 'Near',
        icon: '▾',
        disabled: () => !enabled(tab, 'focus-near')(),
        onClick: () => tab.act('stepFocus', false),
      }),
    ),
    governed(
      tab,
      'focus-far',
      ConsoleButton(scope, {
        label: 'Far',
        icon: '▴',
        disabled: () => !enabled(tab, 'focus-far')(),
        onClick: () => tab.act('stepFocus', true),
      }),
    ),
  );

  const group = governed(tab, 'focus-group', column('focus-group'));
  group.append(section_caption('Focus'), modes, position, readout, distance, steps);
  return group;
}
