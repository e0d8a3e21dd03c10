// The rules of a strip's Paint and AI tabs: which controls each channel
// draws, from its protocol's capabilities, and the texts and values of the
// sliders. Every control of both tabs is enabled exactly when the channel
// can be controlled.
import type { ChannelState } from '../store/native_types';
import { pedestal_range_of, type Range } from '../tables/capabilities';
import { drawn_if, shown_if, type Presence, type TabChannel } from './tab_rules';

type Rule = (c: TabChannel) => Presence;

/** The controls of the Paint tab, by the id their element carries (`data-control`), top to bottom. */
export const PAINT_TAB_CONTROLS = {
  'image-style': (c) => drawn_if(c.capabilities.paintExtras),
  brightness: (c) => shown_if(c.capabilities.paintExtras || c.capabilities.pedestal),
  contrast: (c) => drawn_if(c.capabilities.paintExtras),
  saturation: (c) => drawn_if(c.capabilities.saturation),
  chroma: (c) => shown_if(c.capabilities.chroma),
  sharpness: (c) => drawn_if(c.capabilities.paintExtras),
  hue: (c) => drawn_if(c.capabilities.saturationHue),
  zoom: (c) => shown_if(c.capabilities.absoluteZoom),
  orientation: (c) => drawn_if(c.capabilities.paintExtras),
} satisfies Record<string, Rule>;

/** The parts of the AI tab; the advanced panel keeps its room so that the pane keeps its height. */
export const AI_TAB_CONTROLS = {
  tracking: (c) => shown_if(c.capabilities.aiTracking),
  'only-me': (c) => drawn_if(c.capabilities.advancedAiTracking),
  'ai-none': (c) => shown_if(!c.capabilities.aiTracking),
  'ai-advanced': (c) => drawn_if(c.capabilities.advancedAiTracking),
  'ai-tail-air': (c) => shown_if(c.capabilities.tailAirTracking),
} satisfies Record<string, Rule>;

export type PaintControlId = keyof typeof PAINT_TAB_CONTROLS;
export type AiControlId = keyof typeof AI_TAB_CONTROLS;

// ---- Sliders ----

export const PERCENT_RANGE: Range = { min: 0, max: 100 };
export const CHROMA_RANGE: Range = { min: -99, max: 40 };
/** Thousandths of the zoom ratio. */
export const ZOOM_RANGE: Range = { min: 1000, max: 12000 };

export const brightness_caption = (c: TabChannel): string => (c.capabilities.pedestal ? 'Pedestal' : 'Bright');
export const brightness_range = (c: TabChannel): Range => (c.capabilities.pedestal ? pedestal_range_of(c.kind) : PERCENT_RANGE);

export const chroma_text = (state: Pick<ChannelState, 'saturation'>): string => `${state.saturation}%`;
export const zoom_text = (state: Pick<ChannelState, 'zoomRatio'>): string => `${state.zoomRatio.toFixed(2)}×`;
export const zoom_position = (state: Pick<ChannelState, 'zoomRatio'>): number => Math.round(state.zoomRatio * 1000);
/** The ratio `setZoom` takes for a slider position. */
export const zoom_ratio_of = (position: number): number => position / 1000;

/** "AUTO" or "MAN", a space and the speed: one axis of the tracker as the camera reports it. */
export const track_axis_text = (auto: boolean, speed: number): string => `${auto ? 'AUTO' : 'MAN'} ${speed}`;
