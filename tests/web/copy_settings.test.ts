import { describe, expect, it } from 'vitest';
import { copy_settings, type CopiedSettings, type CopyDeps } from '../../web/src/strip/copy_settings';

const SOURCE: CopiedSettings = {
  exposureAuto: false,
  shutterCode: 21,
  iso: 800,
  exposureCompensation: 10,
  backlight: true,
  flicker: 2,
  wbMode: 16,
  rbRed: 20,
  rbBlue: 15,
  colorTemperature: 4300,
  imageStyle: 1,
  brightness: 55,
  contrast: 45,
  saturation: 60,
  sharpness: 40,
  hue: 52,
};

// A target channel whose state takes each action's value at once, except
// for the fields in `ignores`; the clock moves only when the routine sleeps.
function rig(options: { target?: Partial<CopiedSettings> | null; ignores?: (keyof CopiedSettings)[]; landsAs?: Partial<CopiedSettings> } = {}) {
  const FIELD: Record<string, keyof CopiedSettings> = {
    setExposureAuto: 'exposureAuto', setShutter: 'shutterCode', setIso: 'iso', setExposureCompensation: 'exposureCompensation',
    setBacklight: 'backlight', setFlicker: 'flicker', setWbMode: 'wbMode', setRedGain: 'rbRed', setBlueGain: 'rbBlue',
    setColorTemperature: 'colorTemperature', setImageStyle: 'imageStyle', setBrightness: 'brightness', setContrast: 'contrast',
    setSaturation: 'saturation', setSharpness: 'sharpness', setHue: 'hue',
  };
  let state: CopiedSettings | null = options.target === null ? null : { ...SOURCE, hue: 0, iso: 100, ...options.target };
  let clock = 0;
  const sent: [number, string, unknown][] = [];
  const looks: number[] = [];
  const deps: CopyDeps = {
    act: async (index, type, value) => {
      sent.push([index, type, value]);
      const field = FIELD[type];
      if (state && !options.ignores?.includes(field)) state = { ...state, [field]: options.landsAs?.[field] ?? value };
    },
    stateOf: () => {
      looks.push(clock);
      return state;
    },
    sleep: async (ms) => {
      clock += ms;
    },
    now: () => clock,
  };
  return { deps, sent, looks, clock: () => clock };
}

const types = (sent: [number, string, unknown][]): string[] => sent.map(([, type]) => type);

describe('settings copy', () => {
  it('sends every step of a manual source to the target, in order, with the source values', async () => {
    const { deps, sent } = rig();
    expect(await copy_settings(3, SOURCE, deps)).toEqual([]);
    expect(sent).toEqual([
      [3, 'setExposureAuto', false],
      [3, 'setShutter', 21],
      [3, 'setIso', 800],
      [3, 'setExposureCompensation', 10],
      [3, 'setBacklight', true],
      [3, 'setFlicker', 2],
      [3, 'setWbMode', 16],
      [3, 'setRedGain', 20],
      [3, 'setBlueGain', 15],
      [3, 'setImageStyle', 1],
      [3, 'setBrightness', 55],
      [3, 'setContrast', 45],
      [3, 'setSaturation', 60],
      [3, 'setSharpness', 40],
      [3, 'setHue', 52],
    ]);
  });

  it('sends no shutter and no ISO from a source in auto exposure', async () => {
    const { deps, sent } = rig();
    await copy_settings(1, { ...SOURCE, exposureAuto: true }, deps);
    expect(types(sent)).not.toContain('setShutter');
    expect(types(sent)).not.toContain('setIso');
    expect(types(sent)[0]).toBe('setExposureAuto');
  });

  it.each([
    [16, ['setRedGain', 'setBlueGain']],
    [5, ['setColorTemperature']],
    [3, ['setColorTemperature']],
    [9, []],
    [0, []],
  ])('white-balance mode %i sends %o of the gains and colour temperature', async (wbMode, expected) => {
    const { deps, sent } = rig();
    await copy_settings(1, { ...SOURCE, wbMode }, deps);
    expect(types(sent).filter((type) => ['setRedGain', 'setBlueGain', 'setColorTemperature'].includes(type))).toEqual(expected);
  });

  it.each([
    [900, []],
    [700, []],
    [901, ['ISO']],
    [699, ['ISO']],
  ])('an ISO that settles at %i (source 800) reports %o', async (iso, missing) => {
    const { deps } = rig({ landsAs: { iso } });
    expect(await copy_settings(1, SOURCE, deps)).toEqual(missing);
  });

  it('reports a hue the target never shows after the 12 s deadline', async () => {
    const { deps, clock } = rig({ ignores: ['hue'] });
    expect(await copy_settings(1, SOURCE, deps)).toEqual(['Hue']);
    expect(clock()).toBeGreaterThanOrEqual(12000);
    expect(clock()).toBeLessThan(12400 + 1);
  });

  it('counts settings the target already showed at the first look, 400 ms after the last step', async () => {
    const { deps, looks } = rig({ target: SOURCE, ignores: Object.keys(SOURCE) as (keyof CopiedSettings)[] });
    expect(await copy_settings(1, SOURCE, deps)).toEqual([]);
    expect(looks).toEqual([400]);
  });

  it('drops nothing while the store holds no state for the target', async () => {
    const { deps } = rig({ target: null });
    const missing = await copy_settings(1, { ...SOURCE, exposureAuto: true, wbMode: 0 }, deps);
    expect(missing).toEqual(['Exposure mode', 'Exp comp', 'Backlight', 'Flicker', 'White balance', 'Style', 'Bright', 'Contrast', 'Saturation', 'Sharpness', 'Hue']);
  });

  it('sends each step only after the one before it has finished', async () => {
    const { deps } = rig();
    const finish: (() => void)[] = [];
    const calls: string[] = [];
    deps.act = (_, type) => {
      calls.push(type);
      return new Promise<void>((resolve) => finish.push(resolve));
    };
    const copy = copy_settings(1, SOURCE, deps);
    await Promise.resolve();
    expect(calls).toEqual(['setExposureAuto']);
    finish.shift()!();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls).toEqual(['setExposureAuto', 'setShutter']);
    while (finish.length > 0) {
      finish.shift()!();
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    await copy;
    expect(calls).toHaveLength(15);
  });
});
