// The Paint tab of a channel strip: the image-style group (style, brightness
// or pedestal, contrast, saturation or chroma, sharpness, hue) and the zoom
// and orientation group. Built once into the strip's pane; every redraw
// re-reads the channel and applies the rules of paint_ai_rules.ts.
import type { ActionTypeOf } from '../store/native_types';
import { SegmentedControl } from '../widgets/buttons';
import { column, divider, section_caption, spacer } from '../widgets/dom';
import { LabeledSlider } from '../widgets/slider';
import {
  brightness_caption,
  brightness_range,
  CHROMA_RANGE,
  chroma_text,
  PAINT_TAB_CONTROLS,
  PERCENT_RANGE,
  zoom_position,
  ZOOM_RANGE,
  zoom_ratio_of,
  zoom_text,
  type PaintControlId,
} from './paint_ai_rules';
import { can, gesture, governed as governed_by, TINTS, type TabContext } from './tab_parts';

type PercentSetting = 'contrast' | 'saturation' | 'sharpness' | 'hue';

const governed = <T extends HTMLElement>(tab: TabContext, id: PaintControlId, element: T): T =>
  governed_by(tab, id, PAINT_TAB_CONTROLS[id], element);

/** Builds the Paint tab into `pane`; its updates join the strip's redraw list. */
export function build_paint_tab(pane: HTMLElement, tab: TabContext): void {
  pane.append(image_style_group(tab), spacer(), zoom_orientation_group(tab), spacer());
}

// A 0..100 slider of one picture setting, showing and sending its value.
function percent_slider(tab: TabContext, id: PercentSetting, caption: string, tint: string, action: ActionTypeOf<number>): HTMLElement {
  return governed(
    tab,
    id,
    LabeledSlider(tab.scope, {
      caption,
      valueText: () => String(tab.channel().state[id]),
      ...PERCENT_RANGE,
      tint,
      value: () => tab.channel().state[id],
      enabled: can(tab),
      onChange: (value) => tab.act(action, value),
      onGesture: gesture(tab),
    }),
  );
}

function image_style_group(tab: TabContext): HTMLElement {
  const { scope } = tab;
  const state = () => tab.channel().state;
  const style = governed(
    tab,
    'image-style',
    SegmentedControl<number>(scope, {
      options: [
        { value: 0, label: 'Std' },
        { value: 1, label: 'Out' },
        { value: 2, label: 'Pastel' },
        { value: 3, label: 'Custom' },
      ],
      current: () => state().imageStyle,
      enabled: can(tab),
      onSelect: (value) => tab.act('setImageStyle', value),
    }),
  );
  const brightness = governed(
    tab,
    'brightness',
    LabeledSlider(scope, {
      caption: () => brightness_caption(tab.channel()),
      valueText: () => String(state().brightness),
      min: () => brightness_range(tab.channel()).min,
      max: () => brightness_range(tab.channel()).max,
      tint: TINTS.accent,
      value: () => state().brightness,
      enabled: can(tab),
      onChange: (value) => tab.act('setBrightness', value),
      onGesture: gesture(tab),
    }),
  );
  const chroma = governed(
    tab,
    'chroma',
    LabeledSlider(scope, {
      caption: 'Chroma',
      valueText: () => chroma_text(state()),
      ...CHROMA_RANGE,
      tint: TINTS.purple,
      value: () => state().saturation,
      enabled: can(tab),
      onChange: (value) => tab.act('setSaturation', value),
      onGesture: gesture(tab),
    }),
  );
  const group = column('image-style-group');
  group.append(
    section_caption('Image Style'),
    style,
    divider(),
    brightness,
    percent_slider(tab, 'contrast', 'Contrast', TINTS.accent, 'setContrast'),
    percent_slider(tab, 'saturation', 'Saturation', TINTS.purple, 'setSaturation'),
    chroma,
    percent_slider(tab, 'sharpness', 'Sharpness', TINTS.purple, 'setSharpness'),
    percent_slider(tab, 'hue', 'Hue', TINTS.amber, 'setHue'),
  );
  return group;
}

function zoom_orientation_group(tab: TabContext): HTMLElement {
  const { scope } = tab;
  const state = () => tab.channel().state;
  const zoom = governed(
    tab,
    'zoom',
    LabeledSlider(scope, {
      caption: 'Zoom',
      valueText: () => zoom_text(state()),
      ...ZOOM_RANGE,
      tint: TINTS.teal,
      value: () => zoom_position(state()),
      enabled: can(tab),
      onChange: (value) => tab.act('setZoom', zoom_ratio_of(value)),
      onGesture: gesture(tab),
    }),
  );
  const orientation = governed(tab, 'orientation', column('orientation-group'));
  orientation.append(
    section_caption('Orientation'),
    SegmentedControl<number>(scope, {
      options: [
        { value: 0, label: 'Landscape' },
        { value: 1, label: 'Portrait' },
      ],
      current: () => state().orientation,
      enabled: can(tab),
      onSelect: (value) => tab.act('setOrientation', value),
    }),
  );
  const group = column('zoom-orientation-group');
  group.append(divider(), zoom, orientation);
  return group;
}
