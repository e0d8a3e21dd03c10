// Sends one camera's exposure, white-balance and paint settings to another
// as ordinary camera actions, one after the other, then watches the target's
// published state until each has arrived or the deadline passes.

import type { ActionArgs, ActionType, ActionTypeOf, ChannelState } from '../store/native_types';

/** The settings of a channel state that a copy reads and compares. */
export type CopiedSettings = Pick<
  ChannelState,
  | 'exposureAuto'
  | 'shutterCode'
  | 'iso'
  | 'exposureCompensation'
  | 'backlight'
  | 'flicker'
  | 'wbMode'
  | 'rbRed'
  | 'rbBlue'
  | 'colorTemperature'
  | 'imageStyle'
  | 'brightness'
  | 'contrast'
  | 'saturation'
  | 'sharpness'
  | 'hue'
>;

type Field = keyof CopiedSettings;

interface CopyStep {
  label: string;
  action: ActionTypeOf<number | boolean>;
  field: Field;
  /** Whether the step is sent for this source at all. */
  applies: (source: CopiedSettings) => boolean;
  /** How far the target's value may lie from the source's and still count. */
  tolerance?: number;
}

const always = (): boolean => true;
const manual_exposure = (source: CopiedSettings): boolean => !source.exposureAuto;
const manual_rb = (source: CopiedSettings): boolean => source.wbMode === 16;
const colour_temperature_mode = (source: CopiedSettings): boolean => source.wbMode === 5 || source.wbMode === 3;

const STEPS: readonly CopyStep[] = [
  { label: 'Exposure mode', action: 'setExposureAuto', field: 'exposureAuto', applies: always },
  { label: 'Shutter', action: 'setShutter', field: 'shutterCode', applies: manual_exposure },
  { label: 'ISO', action: 'setIso', field: 'iso', applies: manual_exposure, tolerance: 100 },
  { label: 'Exp comp', action: 'setExposureCompensation', field: 'exposureCompensation', applies: always },
  { label: 'Backlight', action: 'setBacklight', field: 'backlight', applies: always },
  { label: 'Flicker', action: 'setFlicker', field: 'flicker', applies: always },
  { label: 'White balance', action: 'setWbMode', field: 'wbMode', applies: always },
  { label: 'R gain', action: 'setRedGain', field: 'rbRed', applies: manual_rb },
  { label: 'B gain', action: 'setBlueGain', field: 'rbBlue', applies: manual_rb },
  { label: 'Colour temp', action: 'setColorTemperature', field: 'colorTemperature', applies: colour_temperature_mode },
  { label: 'Style', action: 'setImageStyle', field: 'imageStyle', applies: always },
  { label: 'Bright', action: 'setBrightness', field: 'brightness', applies: always },
  { label: 'Contrast', action: 'setContrast', field: 'contrast', applies: always },
  { label: 'Saturation', action: 'setSaturation', field: 'saturation', applies: always },
  { label: 'Sharpness', action: 'setSharpness', field: 'sharpness', applies: always },
  { label: 'Hue', action: 'setHue', field: 'hue', applies: always },
];

function taken(step: CopyStep, source: CopiedSettings, target: CopiedSettings): boolean {
  const want = source[step.field];
  const have = target[step.field];
  if (step.tolerance !== undefined && typeof want === 'number' && typeof have === 'number')
    return Math.abs(have - want) <= step.tolerance;
  return have === want;
}

export const COPY_TIMING = { lookEveryMs: 400, deadlineMs: 12000 } as const;

export interface CopyDeps {
  /** The store's act: resolves once the action has run on the native side; never rejects. */
  act: <T extends ActionType>(index: number, type: T, ...value: ActionArgs<T>) => Promise<void>;
  /** The target's channel state as the store holds it now, if any. */
  stateOf: (index: number) => CopiedSettings | null | undefined;
  sleep?: (ms: number) => Promise<void>;
  now?: () => number;
  timing?: { lookEveryMs: number; deadlineMs: number };
}

const real_sleep = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Copies `source`'s settings to channel `target`. Resolves the labels of the
 * steps the target did not show in time, in step order; empty when all arrived.
 */
export async function copy_settings(target: number, source: CopiedSettings, deps: CopyDeps): Promise<string[]> {
  const sleep = deps.sleep ?? real_sleep;
  const now = deps.now ?? Date.now;
  const timing = deps.timing ?? COPY_TIMING;

  const steps = STEPS.filter((step) => step.applies(source));
  for (const step of steps) {
    await deps.act(target, step.action, source[step.field]).catch(() => undefined);
  }

  let pending = steps;
  const deadline = now() + timing.deadlineMs;
  while (pending.length > 0 && now() < deadline) {
    await sleep(timing.lookEveryMs);
    const state = deps.stateOf(target);
    if (state) pending = pending.filter((step) => !taken(step, source, state));
  }
  return pending.map((step) => step.label);
}
