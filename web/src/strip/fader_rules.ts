// What the strip's fader drives (iris or ISO) and how its positions, labels
// and steppers map to actions. The top of the fader and "+" always mean a
// more open iris, also where the camera counts the other way.
import type { Action } from '../store/native_types';
import { iso_from_position, position_from_iso } from '../widgets/values';
import { ISO_MAXIMUM } from '../tables/catalogues';
import type { ChannelCapabilities, Range } from '../tables/capabilities';
import { clamp } from '../widgets/dom';

export type FaderMode = 'iso' | 'iris';

export function fader_drives_iris(capabilities: ChannelCapabilities, mode: FaderMode): boolean {
  return capabilities.iris && (!capabilities.absoluteExposure || mode === 'iris');
}

/** The ISO/IRIS selector is offered only to channels with both. */
export function fader_offers_choice(capabilities: ChannelCapabilities): boolean {
  return capabilities.iris && capabilities.absoluteExposure;
}

export interface IrisScale {
  range: Range;
  step: number;
  inverted: boolean;
}

export interface FaderRule {
  title: string;
  position: number;
  topLabel: string;
  bottomLabel: string;
  /** The value a position stands for, as the bubble shows it. */
  preview(position: number): string;
  /** The action a drag to a position sends. */
  change(position: number): Action;
  minus: Action;
  plus: Action;
}

function iris_for(scale: IrisScale, position: number): number {
  const p = clamp(position, 0, 1);
  const fraction = scale.inverted ? 1 - p : p;
  return Math.round(scale.range.min + fraction * (scale.range.max - scale.range.min));
}

export function iris_rule(scale: IrisScale, iris: number): FaderRule {
  const { min, max } = scale.range;
  const span = max - min;
  const fraction = span > 0 ? (iris - min) / span : 0;
  const opened = (direction: 1 | -1): Action => ({
    type: 'setIris',
    value: clamp(iris + direction * (scale.inverted ? -scale.step : scale.step), min, max),
  });
  return {
    title: 'IRIS',
    position: clamp(scale.inverted ? 1 - fraction : fraction, 0, 1),
    topLabel: String(scale.inverted ? min : max),
    bottomLabel: String(scale.inverted ? max : min),
    preview: (position) => String(iris_for(scale, position)),
    change: (position) => ({ type: 'setIris', value: iris_for(scale, position) }),
    minus: opened(-1),
    plus: opened(1),
  };
}

export function iso_rule(iso: number): FaderRule {
  return {
    title: 'ISO',
    position: position_from_iso(iso),
    topLabel: String(ISO_MAXIMUM),
    bottomLabel: '100',
    preview: (position) => String(iso_from_position(position)),
    change: (position) => ({ type: 'setIso', value: iso_from_position(position) }),
    minus: { type: 'nudgeIso', value: false },
    plus: { type: 'nudgeIso', value: true },
  };
}
