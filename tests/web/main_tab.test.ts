// @vitest-environment jsdom
// The strip's Main tab: which controls each protocol shows, when they can be
// used, what they show and what they send.
import { afterEach, describe, expect, it } from 'vitest';
import { ChannelStrip } from '../../web/src/strip/channel_strip';
import { exposure_time_step, main_tab_outline, rb_gain_step } from '../../web/src/strip/main_tab_rules';
import { tab_channel } from '../../web/src/strip/tab_rules';
import type { ChannelState } from '../../web/src/store/native_types';
import type { ProtocolKind } from '../../web/src/tables/catalogues';
import { cslider, drag, drawn, drawn_controls, mount_strip, online } from './support/strip_mount';

afterEach(() => {
  document.body.innerHTML = '';
});

const mount = (kind: ProtocolKind, change: Partial<ChannelState> = {}) => mount_strip('main', kind, change);

function drawn_outline(strip: ChannelStrip): { controls: string[]; whiteBalance: string[] } {
  const pane = strip.panes.get('main') as HTMLElement;
  const controls = drawn_controls(pane, (element) => element.classList.contains('wb-row'));
  const whiteBalance = [...pane.querySelectorAll<HTMLElement>('.wb-row button')].filter(drawn).map((button) => button.textContent as string);
  return { controls, whiteBalance };
}

const stepper_value = (element: HTMLElement): string | null => element.querySelector('.stepper-value')?.textContent ?? null;
const arrows = (element: HTMLElement): HTMLButtonElement[] => [...element.querySelectorAll<HTMLButtonElement>('.icon-button')];

const EXPOSURE = ['exposure-mode', 'shutter', 'exp-comp', 'shutter-speed', 'backlight', 'flicker'];
const FOCUS_ABSOLUTE = ['focus-group', 'focus-mode', 'one-push-af', 'focus-position', 'focus-near', 'focus-far'];
const FOCUS_RELATIVE = ['focus-group', 'focus-mode', 'one-push-af', 'focus-distance', 'focus-near', 'focus-far'];
const RB = ['r-gain', 'b-gain', 'rb-gain-sliders'];
const STANDARD_WB = ['ATW', 'R/B', 'Man', '1-Push', 'Day', 'Cloud', 'Tung', 'Fluo', 'Set'];

// Each protocol online, in auto exposure and white balance ATW (0), no labels from the camera.
const OUTLINES: [ProtocolKind, string[], string[]][] = [
  ['obsbotTail2', [...EXPOSURE, 'color-temp', ...RB.slice(0, 2), 'colour-temp', RB[2], ...FOCUS_ABSOLUTE], STANDARD_WB],
  ['genericVisca', [...EXPOSURE, 'color-temp', ...RB.slice(0, 2), 'colour-temp', RB[2], ...FOCUS_ABSOLUTE], STANDARD_WB],
  ['panasonicAW', ['exposure-mode', 'shutter', 'gain', 'agc', ...RB, ...FOCUS_RELATIVE], ['ATW', 'A', 'B', 'Set', '3200', '5600', 'VAR']],
  // R/B gains only in wbMode 16.
  ['katoVision', [...EXPOSURE, ...FOCUS_ABSOLUTE], STANDARD_WB],
  // No imaging: the focus group keeps its room but draws nothing.
  ['onvif', ['exposure-mode', 'exp-time', 'exposure-time', ...RB], ['ATW', 'R/B']],
  ['obsbotTailAir', [...EXPOSURE, 'focus-group', 'focus-mode', 'focus-position', 'focus-near', 'focus-far'], ['ATW', 'Man', 'Indoor', 'Outdoor']],
  ['panasonicHcRop', ['exposure-mode', 'wb-channel', 'wb-note', 'shutter', ...RB, ...FOCUS_RELATIVE], ['R/B', 'Set']],
];

describe('controls of each protocol', () => {
  it.each(OUTLINES)('%s: the rules and the drawn tab agree with the table', (kind, controls, whiteBalance) => {
    expect(main_tab_outline(tab_channel(kind, online(), true))).toEqual({ controls, whiteBalance });
    expect(drawn_outline(mount(kind).strip)).toEqual({ controls, whiteBalance });
  });

  it('the WB channel row reads PRE for an empty channel; choosing WB A sends setWbChannel "A"', () => {
    const { control, buttons, store, update } = mount('panasonicHcRop', { wbChannel: '' });
    expect(control('wb-note').textContent).toBe('R/B gain needs white balance A or B — the camera is on PRE.');
    expect(buttons('wb-channel').map((b) => [b.textContent, b.classList.contains('active')])).toEqual([
      ['PRE', true],
      ['WB A', false],
      ['WB B', false],
    ]);
    expect(arrows(control('r-gain')).every((b) => b.disabled)).toBe(true);
    expect(cslider(control('rb-gain-sliders')).classList.contains('disabled')).toBe(true);
    buttons('wb-channel')[1].click();
    expect(store.take_actions()).toEqual([['setWbChannel', 'A']]);
    update({ wbChannel: 'A' });
    expect(drawn(control('wb-note'))).toBe(false);
    expect(arrows(control('r-gain')).some((b) => b.disabled)).toBe(false);
  });

  it('an AW channel never shows the WB note, whatever its wbChannel', () => {
    const { control } = mount('panasonicAW', { wbChannel: '' });
    expect(control('wb-note').hidden).toBe(true);
  });

  it('an AW channel with awLegacy shows both colour temperature controls, usable only in VAR', () => {
    const { control, buttons, update, store } = mount('panasonicAW', { awLegacy: true, wbMode: 5, colorTemperature: 3200 });
    expect([drawn(control('color-temp')), drawn(control('colour-temp'))]).toEqual([true, true]);
    expect(stepper_value(control('color-temp'))).toBe('3200K');
    expect(control('colour-temp').querySelector('.slider-value')?.textContent).toBe('3200 K');
    expect(arrows(control('color-temp'))[0].disabled).toBe(true);
    update({ wbMode: 9 });
    expect(arrows(control('color-temp'))[0].disabled).toBe(false);
    arrows(control('color-temp'))[0].click();
    buttons('wb-aw-presets')[0].click();
    expect(store.take_actions()).toEqual([
      ['nudgeColorTemperature', true],
      ['setWbMode', 4],
    ]);
    update({ awLegacy: false });
    expect([control('color-temp').hidden, control('colour-temp').hidden]).toEqual([true, true]);
  });

  it('the AW "Set" can be pressed only in memory A or B', () => {
    const { buttons, update, store } = mount('panasonicAW', { wbMode: 0 });
    const set = (): HTMLButtonElement => buttons('wb-aw-memories')[3];
    expect(set().disabled).toBe(true);
    for (const mode of [1, 2]) {
      update({ wbMode: mode });
      expect(set().disabled).toBe(false);
    }
    set().click();
    expect(store.take_actions()).toEqual([['onePushWb', undefined]]);
    update({ wbMode: 9 });
    expect(set().disabled).toBe(true);
  });

  it('AGC lights and turns automatic gain off only while the camera reads "AGC"', () => {
    const { control, store, update } = mount('panasonicAW', { gainLabel: '6dB' });
    const agc = control<HTMLButtonElement>('agc');
    expect(stepper_value(control('gain'))).toBe('6dB');
    agc.click();
    update({ gainLabel: 'AGC' });
    expect(agc.classList.contains('active')).toBe(true);
    agc.click();
    expect(store.take_actions()).toEqual([
      ['setGainAuto', true],
      ['setGainAuto', false],
    ]);
    update({ gainLabel: '' });
    expect(stepper_value(control('gain'))).toBe('—');
  });
});

describe('exposure', () => {
  it('Kato Vision shows code 9 as "1/50" and its Shutter Speed slider has 12 positions', () => {
    const { control, store } = mount('katoVision', { shutterCode: 9, exposureAuto: false });
    expect(stepper_value(control('shutter'))).toBe('1/50');
    expect(control('shutter-speed').querySelector('.slider-value')?.textContent).toBe('1/50');
    drag(cslider(control('shutter-speed')), 100);
    // The far right is the twelfth row, code 11.
    expect(store.take_actions()).toEqual([
      ['setInteracting', true],
      ['setShutter', 11],
      ['setInteracting', false],
    ]);
  });

  it('a change from Kato Vision to VISCA gives the Shutter Speed slider 26 positions at the next redraw', () => {
    const { control, store, update } = mount('katoVision', { shutterCode: 9, exposureAuto: false });
    update({ shutterCode: 30 }, { protocolKind: 'genericVisca' });
    expect(stepper_value(control('shutter'))).toBe('1/60');
    drag(cslider(control('shutter-speed')), 100);
    expect(store.take_actions()).toContainEqual(['setShutter', 34]);
    drag(cslider(control('shutter-speed')), 0);
    expect(store.take_actions()).toContainEqual(['setShutter', 9]);
  });

  it('in auto exposure Shutter and Shutter Speed are disabled while Exp Comp still sends', () => {
    const { control, store } = mount('obsbotTail2', { exposureAuto: true, exposureCompensation: 9 });
    expect(arrows(control('shutter')).map((b) => b.disabled)).toEqual([true, true]);
    expect(cslider(control('shutter-speed')).classList.contains('disabled')).toBe(true);
    drag(cslider(control('shutter-speed')), 50);
    const [up, down] = arrows(control('exp-comp'));
    up.click();
    down.click();
    expect(stepper_value(control('exp-comp'))).toBe('0.0');
    expect(store.take_actions()).toEqual([
      ['setExposureCompensation', 10],
      ['setExposureCompensation', 8],
    ]);
  });

  it('Manual then Shutter ▲ sends setExposureAuto false and nudgeShutter true; the strip shows what comes back', () => {
    const { control, buttons, store, update } = mount('genericVisca', { exposureAuto: true, shutterCode: 30 });
    buttons('exposure-mode')[1].click();
    update({ exposureAuto: false });
    arrows(control('shutter'))[0].click();
    expect(store.take_actions()).toEqual([
      ['setExposureAuto', false],
      ['nudgeShutter', true],
    ]);
    expect(stepper_value(control('shutter'))).toBe('1/60');
    update({ shutterCode: 31 });
    expect(stepper_value(control('shutter'))).toBe('1/50');
    update({ shutterLabel: '1/59.94' });
    expect(stepper_value(control('shutter'))).toBe('1/59.94');
  });

  it('while the shutter converges its value is dimmed, still clickable, and the slider is disabled', () => {
    const { control, store } = mount('obsbotTail2', { exposureAuto: false, convergingShutter: true });
    expect(control('shutter').classList.contains('busy')).toBe(true);
    expect(arrows(control('shutter'))[1].disabled).toBe(false);
    expect(cslider(control('shutter-speed')).classList.contains('disabled')).toBe(true);
    arrows(control('shutter'))[1].click();
    expect(store.take_actions()).toEqual([['nudgeShutter', false]]);
  });

  it('the ONVIF Exp Time stepper stops at 21 and 5; its slider sends the value between gesture marks', () => {
    const { control, store, update } = mount('onvif', { exposureAuto: false, exposureTime: 21 });
    const [up, down] = arrows(control('exp-time'));
    up.click();
    update({ exposureTime: 5 });
    down.click();
    drag(cslider(control('exposure-time')), 50, 160);
    expect(store.take_actions()).toEqual([
      ['setExposureTime', 21],
      ['setExposureTime', 5],
      ['setInteracting', true],
      ['setExposureTime', 10],
      ['setInteracting', false],
    ]);
    expect(exposure_time_step(12, true)).toBe(13);
    expect(exposure_time_step(12, false)).toBe(11);
  });

  it('offline or locked, every control is disabled', () => {
    const { control, buttons, store, update } = mount('obsbotTail2', { exposureAuto: false });
    update({ status: 'offline' });
    expect(buttons('exposure-mode').every((b) => b.disabled)).toBe(true);
    expect(arrows(control('exp-comp')).every((b) => b.disabled)).toBe(true);
    update({ status: 'online' });
    store.locked = true;
    update({});
    expect(control<HTMLButtonElement>('backlight').disabled).toBe(true);
    expect(buttons('wb-standard').every((b) => b.disabled)).toBe(true);
    expect(control<HTMLButtonElement>('focus-near').disabled).toBe(true);
  });

  it('Backlight and flicker send their values', () => {
    const { control, buttons, store } = mount('obsbotTail2', { backlight: true, flicker: 1 });
    expect(buttons('flicker').map((b) => b.classList.contains('active'))).toEqual([false, true, false]);
    control<HTMLButtonElement>('backlight').click();
    buttons('flicker')[2].click();
    expect(store.take_actions()).toEqual([
      ['setBacklight', false],
      ['setFlicker', 2],
    ]);
  });
});

describe('white balance', () => {
  it('Kato Vision shows R/B gains only in mode 16, editable there', () => {
    const { control, update } = mount('katoVision', { wbMode: 0 });
    expect([control('r-gain').hidden, control('rb-gain-sliders').hidden]).toEqual([true, true]);
    update({ wbMode: 16 });
    expect([control('r-gain').hidden, control('rb-gain-sliders').hidden]).toEqual([false, false]);
    expect(arrows(control('b-gain'))[0].disabled).toBe(false);
  });

  it('R/B steppers show the offset from neutral and stop at the ends of the range', () => {
    const { control, store, update } = mount('obsbotTail2', { wbMode: 16, rbRed: 34, rbBlue: 2 });
    expect([stepper_value(control('r-gain')), stepper_value(control('b-gain'))]).toEqual(['+16', '−16']);
    arrows(control('r-gain'))[0].click();
    arrows(control('b-gain'))[1].click();
    update({ rbRed: 18, rbBlue: 20 });
    expect([stepper_value(control('r-gain')), stepper_value(control('b-gain'))]).toEqual(['0', '+2']);
    arrows(control('r-gain'))[1].click();
    expect(store.take_actions()).toEqual([
      ['setRedGain', 34],
      ['setBlueGain', 2],
      ['setRedGain', 17],
    ]);
    expect(rb_gain_step(-150, { min: -150, neutral: 0, max: 150 }, false)).toBe(-150);
  });

  it('a Tail 2 channel changed to VISCA gets R/B gain sliders of 0..255', () => {
    const { control, store, update } = mount('obsbotTail2', { wbMode: 16 });
    const red = cslider(control('rb-gain-sliders'));
    drag(red, 100);
    update({}, { protocolKind: 'genericVisca' });
    drag(red, 100);
    drag(red, 0);
    expect(store.take_actions().filter(([type]) => type === 'setRedGain')).toEqual([
      ['setRedGain', 34],
      ['setRedGain', 255],
      ['setRedGain', 0],
    ]);
  });

  it('colour temperature is usable only in Man (5) or 1-Push (3); the slider steps by 100', () => {
    const { control, buttons, store, update } = mount('obsbotTail2', { wbMode: 0 });
    const slider = cslider(control('colour-temp'));
    expect(slider.classList.contains('disabled')).toBe(true);
    update({ wbMode: 3 });
    expect(slider.classList.contains('disabled')).toBe(false);
    drag(slider, 51);
    buttons('wb-light-presets')[4].click();
    buttons('wb-standard')[1].click();
    expect(store.take_actions()).toEqual([
      ['setInteracting', true],
      ['setColorTemperature', 6100],
      ['setInteracting', false],
      ['onePushWb', undefined],
      ['setWbMode', 16],
    ]);
  });

  it('the Tail Air row offers Indoor and Outdoor', () => {
    const { buttons, store } = mount('obsbotTailAir', { wbMode: 2 });
    const row = buttons('wb-tail-air');
    expect(row.map((b) => [b.textContent, b.classList.contains('active')])).toContainEqual(['Outdoor', true]);
    row[2].click();
    expect(store.take_actions()).toEqual([['setWbMode', 1]]);
  });
});

describe('focus', () => {
  it('position and Near/Far work in manual focus only; 1-Push AF in either', () => {
    const { control, buttons, store, update } = mount('obsbotTail2', { focusAuto: true });
    expect(control<HTMLButtonElement>('focus-far').disabled).toBe(true);
    expect(cslider(control('focus-position')).classList.contains('disabled')).toBe(true);
    control<HTMLButtonElement>('one-push-af').click();
    buttons('focus-mode')[1].click();
    update({ focusAuto: false });
    control<HTMLButtonElement>('focus-near').click();
    control<HTMLButtonElement>('focus-far').click();
    drag(cslider(control('focus-position')), 25);
    expect(store.take_actions()).toEqual([
      ['onePushAf', undefined],
      ['setFocusAuto', false],
      ['stepFocus', false],
      ['stepFocus', true],
      ['setInteracting', true],
      ['setFocusPosition', 25],
      ['setInteracting', false],
    ]);
  });

  it('a camera without absolute focus shows its focus label, or "—" and no readout while it has none', () => {
    const { control, update } = mount('panasonicAW', { focusLabel: '' });
    expect(control('focus-readout').hidden).toBe(true);
    expect(control('focus-distance').querySelector('.fb-value')?.textContent).toBe('—');
    update({ focusLabel: '2.4 m' });
    expect(control('focus-readout').hidden).toBe(false);
    expect(control('focus-readout').querySelector('.readout')?.textContent).toBe('2.4 m');
    expect(control('focus-distance').querySelector('.fb-value')?.textContent).toBe('2.4 m');
  });
});
