// @vitest-environment jsdom
// The strip's Paint, AI and Data tabs: what each protocol shows, when the
// controls can be used, what they show and what they send.
import { afterEach, describe, expect, it } from 'vitest';
import { link_lines, reading_lines } from '../../web/src/strip/data_rows';
import { AI_TAB_CONTROLS, PAINT_TAB_CONTROLS } from '../../web/src/strip/paint_ai_rules';
import { drawn_controls as rule_controls, tab_channel } from '../../web/src/strip/tab_rules';
import { initial_channel_state } from '../../web/src/store/initial';
import type { ChannelState } from '../../web/src/store/native_types';
import type { ProtocolKind } from '../../web/src/tables/catalogues';
import { cslider, drag, drawn, drawn_controls, mount_strip, online, pointer } from './support/strip_mount';

afterEach(() => {
  document.body.innerHTML = '';
});

const PAINT_ALL = ['image-style', 'brightness', 'contrast', 'saturation', 'sharpness', 'hue', 'zoom', 'orientation'];

// Each protocol online: the Paint controls and the AI parts it draws.
const OUTLINES: [ProtocolKind, Partial<ChannelState>, string[], string[]][] = [
  ['obsbotTail2', {}, PAINT_ALL, ['tracking', 'only-me', 'ai-advanced']],
  ['genericVisca', {}, PAINT_ALL, ['ai-none']],
  ['panasonicAW', {}, ['brightness'], ['tracking']],
  ['panasonicAW', { awLegacy: true }, ['brightness', 'chroma'], ['tracking']],
  ['katoVision', {}, ['image-style', 'brightness', 'contrast', 'sharpness', 'zoom', 'orientation'], ['tracking']],
  ['onvif', {}, ['saturation', 'zoom'], ['ai-none']],
  ['obsbotTailAir', {}, PAINT_ALL, ['tracking', 'ai-tail-air']],
  ['panasonicHcRop', {}, ['brightness'], ['ai-none']],
];

describe('what each protocol shows', () => {
  it.each(OUTLINES)('%s %o: the rules and the drawn panes agree with the table', (kind, change, paint, ai) => {
    const channel = tab_channel(kind, online(change), true);
    expect(rule_controls(PAINT_TAB_CONTROLS, channel)).toEqual(paint);
    expect(rule_controls(AI_TAB_CONTROLS, channel)).toEqual(ai);
    const { strip } = mount_strip('paint', kind, change);
    expect(drawn_controls(strip.panes.get('paint') as HTMLElement)).toEqual(paint);
    expect(drawn_controls(strip.panes.get('ai') as HTMLElement)).toEqual(ai);
  });

  it('an AW channel keeps the room of what it lacks, and takes none for the zoom or the Tail Air rows', () => {
    const { control, pane } = mount_strip('paint', 'panasonicAW', { awLegacy: true });
    for (const id of ['image-style', 'contrast', 'saturation', 'sharpness', 'hue', 'orientation']) {
      expect(control(id).classList.contains('invisible')).toBe(true);
    }
    expect(control('zoom').hidden).toBe(true);
    expect(pane.parentElement?.querySelector<HTMLElement>('[data-control="ai-advanced"]')?.classList.contains('invisible')).toBe(true);
    expect(pane.parentElement?.querySelector<HTMLElement>('[data-control="ai-tail-air"]')?.hidden).toBe(true);
  });
});

const caption = (element: HTMLElement): string | null => element.querySelector('.section-caption')?.textContent ?? null;
const value_text = (element: HTMLElement): string | null => element.querySelector('.slider-value')?.textContent ?? null;

describe('Paint', () => {
  it('AW: "Pedestal" over −150..150 and "Chroma" with "%", both sending setSaturation / setBrightness', () => {
    const { control, store } = mount_strip('paint', 'panasonicAW', { awLegacy: true, brightness: -20, saturation: -5 });
    expect(caption(control('brightness'))).toBe('Pedestal');
    expect(value_text(control('brightness'))).toBe('-20');
    expect(value_text(control('chroma'))).toBe('-5%');
    drag(cslider(control('brightness')), 100);
    drag(cslider(control('brightness')), 0);
    drag(cslider(control('chroma')), 0);
    expect(store.take_actions()).toEqual([
      ['setInteracting', true],
      ['setBrightness', 150],
      ['setInteracting', false],
      ['setInteracting', true],
      ['setBrightness', -150],
      ['setInteracting', false],
      ['setInteracting', true],
      ['setSaturation', -99],
      ['setInteracting', false],
    ]);
  });

  it('Tail 2: "Bright" over 0..100; style, contrast, sharpness, hue and orientation send their actions', () => {
    const { control, buttons, store } = mount_strip('paint', 'obsbotTail2', { imageStyle: 2, orientation: 1 });
    expect(caption(control('brightness'))).toBe('Bright');
    expect(buttons('image-style').map((b) => [b.textContent, b.classList.contains('active')])).toEqual([
      ['Std', false],
      ['Out', false],
      ['Pastel', true],
      ['Custom', false],
    ]);
    expect(buttons('orientation').map((b) => b.classList.contains('active'))).toEqual([false, true]);
    buttons('image-style')[3].click();
    buttons('orientation')[0].click();
    drag(cslider(control('brightness')), 100);
    for (const id of ['contrast', 'saturation', 'sharpness', 'hue']) drag(cslider(control(id)), 50);
    const sent = store.take_actions().filter(([type]) => type !== 'setInteracting');
    expect(sent).toEqual([
      ['setImageStyle', 3],
      ['setOrientation', 0],
      ['setBrightness', 100],
      ['setContrast', 50],
      ['setSaturation', 50],
      ['setSharpness', 50],
      ['setHue', 50],
    ]);
  });

  it('Zoom dragged to its right end sends setZoom 12 in one gesture; its text keeps the camera\'s ratio', () => {
    const { control, store } = mount_strip('paint', 'genericVisca', { zoomRatio: 2.5 });
    expect(value_text(control('zoom'))).toBe('2.50×');
    const slider = cslider(control('zoom'));
    slider.getBoundingClientRect = () => new DOMRect(0, 0, 100, 26);
    pointer(slider, 'pointerdown', { clientX: 90 });
    pointer(slider, 'pointermove', { clientX: 100 });
    pointer(slider, 'pointermove', { clientX: 140 });
    pointer(slider, 'pointerup', { clientX: 140 });
    expect(store.take_actions()).toEqual([
      ['setInteracting', true],
      ['setZoom', 10.9],
      ['setZoom', 12],
      ['setInteracting', false],
    ]);
    expect(value_text(control('zoom'))).toBe('2.50×');
  });
});

describe('AI', () => {
  it('the tracking button names and flips the state; Only Me flips its own', () => {
    const { control, store, update } = mount_strip('ai', 'obsbotTail2');
    const [tracking, only_me] = [...control('tracking').querySelectorAll('button')];
    expect([tracking.textContent, tracking.classList.contains('active')]).toEqual(['Track Off', false]);
    tracking.click();
    only_me.click();
    update({ aiTracking: true, onlyMe: true });
    expect([tracking.textContent, tracking.classList.contains('active'), only_me.classList.contains('active')]).toEqual(['Tracking', true, true]);
    tracking.click();
    only_me.click();
    expect(store.take_actions()).toEqual([
      ['setAiTracking', true],
      ['setOnlyMe', true],
      ['setAiTracking', false],
      ['setOnlyMe', false],
    ]);
  });

  const lit = (panel: HTMLElement): string[] =>
    [...panel.querySelectorAll<HTMLElement>('button.active')].filter(drawn).map((button) => button.textContent as string);

  it.each([
    ['obsbotTail2', { trackMode: 1, trackSpeed: 4, autoZoom: 2 }, ['Group', 'Crazy', '½ Body']],
    // Upper is a Tail Air subject; the Tail 2 has no mode 2, nor a framing button for 4.
    ['obsbotTail2', { trackMode: 2, trackSpeed: 5, autoZoom: 4 }, ['Custom']],
    ['obsbotTailAir', { trackMode: 2, trackSpeed: 1 }, ['Upper', 'Standard']],
  ] as [ProtocolKind, Partial<ChannelState>, string[]][])('%s %o lights %o', (kind, change, shown) => {
    const { pane } = mount_strip('ai', kind, change);
    expect(lit(pane.querySelector('.ai-overlay') as HTMLElement)).toEqual(shown);
  });

  it('the advanced panel reads the tracker per axis and sends subject, speed and framing', () => {
    const { control, store } = mount_strip('ai', 'obsbotTail2', { trackPanAuto: true, trackPanSpeed: 3, trackPitchAuto: false, trackPitchSpeed: 7 });
    const panel = control('ai-advanced');
    expect([...panel.querySelectorAll('.readout-cell')].map((cell) => cell.textContent)).toEqual(['PanAUTO 3', 'TiltMAN 7']);
    const press = (label: string): void => [...panel.querySelectorAll('button')].find((b) => b.textContent === label)?.click();
    for (const label of ['Single', 'Fast', 'Long']) press(label);
    expect(store.take_actions()).toEqual([
      ['setTrackMode', 0],
      ['setTrackSpeed', 3],
      ['setAutoZoom', 6],
    ]);
  });

  it('the note shows for a camera without tracking', () => {
    const { control } = mount_strip('ai', 'onvif');
    expect(control('ai-none').textContent).toBe('This camera has no AI tracking.');
    expect(drawn(control('ai-none'))).toBe(true);
  });
});

describe('every control follows the channel', () => {
  it.each([
    ['offline', { status: 'offline' }, false],
    ['locked', { locked: true }, false],
    ['online', {}, true],
  ] as [string, { status?: ChannelState['status']; locked?: boolean }, boolean][])('%s', (_, { status, locked }, usable) => {
    const { strip, store, update } = mount_strip('paint', 'obsbotTail2');
    store.locked = locked ?? false;
    update(status ? { status } : {});
    for (const id of ['paint', 'ai'] as const) {
      const pane = strip.panes.get(id) as HTMLElement;
      const buttons = [...pane.querySelectorAll<HTMLButtonElement>('button')];
      const sliders = [...pane.querySelectorAll<HTMLElement>('.cslider')];
      expect(buttons.length + sliders.length).toBeGreaterThan(0);
      expect(buttons.every((button) => button.disabled === !usable)).toBe(true);
      expect(sliders.every((slider) => slider.classList.contains('disabled') === !usable)).toBe(true);
    }
  });
});

describe('Data', () => {
  const diagnosed = (change: Partial<ChannelState['diagnostics']>, state: Partial<ChannelState> = {}): ChannelState => {
    const base = initial_channel_state();
    return { ...base, ...state, diagnostics: { ...base.diagnostics, ...change } };
  };

  it('reads the 27 readings in order, by the names each protocol reports them under, then the others', () => {
    const lines = reading_lines(
      diagnosed({
        feedback: { ExposureMode: 'Manual', FlickerKato: '50 Hz', SharpnessKato: '8', AiTrackingGeneric: 'On', Zoom: '3.2×', 'Pan/tilt': '10° / 5°', ND: '1/4', Iris: 'F2.8' },
        unsupported: ['Backlight', 'ND'],
      }),
    );
    expect(lines).toHaveLength(29);
    const by_name = Object.fromEntries(lines.map((line) => [line.name, [line.value, line.unsupported]]));
    expect(by_name).toMatchObject({
      Exposure: ['Manual', false],
      Backlight: ['—', true],
      Flicker: ['50 Hz', false],
      Sharpness: ['8', false],
      'AI track': ['On', false],
      Zoom: ['3.2×', false],
      'Pan/tilt': ['10° / 5°', false],
      Hue: ['—', false],
    });
    expect(lines.slice(0, 3).map((line) => line.name)).toEqual(['Exposure', 'Shutter', 'Gain']);
    expect(lines.at(26)?.name).toBe('Only me');
    expect(lines.slice(27)).toEqual([
      { name: 'ND', value: '1/4', unsupported: true },
      { name: 'Iris', value: 'F2.8', unsupported: false },
    ]);
  });

  it.each([
    ['untested shutter, ISO from the raw gain, no reply yet', { supportsDirectShutter: null, gainRaw: 12, gainLabel: '' }, {},
      { 'Gain raw': '12', ISO: '1200', 'ISO path': 'OSC', 'Direct shutter': 'untested', Replies: '0', Failed: '0', 'Late replies': '0', RTT: '0.0 ms', 'Last reply': '—' }],
    ['stepped shutter, the camera\'s ISO, counters and a reply', { supportsDirectShutter: false, gainRaw: 3, gainLabel: 'ISO 800' },
      { repliesReceived: 41, requestsFailed: 2, staleReplies: 1, roundTripMs: 12.345, lastReplyAt: 5000 },
      { ISO: 'ISO 800', 'Direct shutter': 'stepped', Replies: '41', Failed: '2', 'Late replies': '1', RTT: '12.3 ms', 'Last reply': 'at 5000' }],
    ['direct shutter', { supportsDirectShutter: true }, {}, { 'Direct shutter': 'yes' }],
  ] as [string, Partial<ChannelState>, Partial<ChannelState['diagnostics']>, Record<string, string>][])('%s', (_, state, diagnostics, rows) => {
    const lines = Object.fromEntries(link_lines(diagnosed(diagnostics, state), (ms) => `at ${ms}`));
    expect(lines).toMatchObject(rows);
  });

  it('the pane strikes refused readings, shows the last bytes and error only when there are some, and sends nothing', () => {
    const { pane, update, store } = mount_strip('data', 'katoVision');
    const row = (name: string) => [...pane.querySelectorAll<HTMLElement>('.feedback-row')].find((r) => r.querySelector('.fb-name')?.textContent === name);
    const shown = (selector: string) => !(pane.querySelector(selector) as HTMLElement).hidden;
    expect([shown('.fb-bytes'), shown('.fb-error')]).toEqual([false, false]);
    expect(row('Last reply')?.querySelector('.fb-value')?.textContent).toBe('—');
    update({ ...diagnosed({ feedback: { FlickerKato: '50 Hz', ND: '1/4' }, unsupported: ['Hue'], lastReplyHex: '90 50 02 FF' }), status: 'online', lastError: 'Camera busy' });
    expect(row('Flicker')?.querySelector('.fb-value')?.textContent).toBe('50 Hz');
    expect(row('Hue')?.classList.contains('unsupported')).toBe(true);
    expect(row('ND')?.querySelector('.fb-value')?.textContent).toBe('1/4');
    expect([pane.querySelector('.fb-bytes')?.textContent, pane.querySelector('.fb-error')?.textContent]).toEqual(['90 50 02 FF', 'Camera busy']);
    expect([shown('.fb-bytes'), shown('.fb-error')]).toEqual([true, true]);
    update({ ...diagnosed({}), status: 'online', lastError: '' });
    expect((pane.querySelector('.fb-others .feedback-row') as HTMLElement).hidden).toBe(true);
    expect([shown('.fb-bytes'), shown('.fb-error')]).toEqual([false, false]);
    expect(store.take_actions()).toEqual([]);
  });
});
