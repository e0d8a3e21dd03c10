// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ProtocolKind } from '../../web/src/tables/catalogues';
import { ChannelStrip } from '../../web/src/strip/channel_strip';
import { copy_menu_model, run_copy_flow } from '../../web/src/strip/copy_menu';
import { iris_rule, iso_rule } from '../../web/src/strip/fader_rules';
import { link_badge, recording_time_text } from '../../web/src/strip/strip_texts';
import { PanelStore } from '../../web/src/store/panel_store';
import type { ChannelConfig, ChannelState, TallyState } from '../../web/src/store/native_types';
import { FakeNative } from './support/fake_native';

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

// The page store over a native side that takes every command the strip sends;
// `sent` lists them as [index, command or action type, value].
class FakeStore extends PanelStore {
  readonly fake: FakeNative;

  constructor() {
    const fake = new FakeNative();
    for (const command of ['act', 'connect_channel', 'disconnect_channel', 'set_selected']) fake.answer(command, null);
    super(fake);
    this.fake = fake;
  }

  get sent(): [number, string, unknown][] {
    return this.fake.calls.map(({ command, args }) => {
      const action = args.action as { type: string; value?: unknown } | undefined;
      return action ? [args.index as number, action.type, action.value] : [args.index as number, command, undefined];
    });
  }

  set(index: number, change: Partial<ChannelState>, desk: Partial<ChannelConfig> = {}): void {
    this.states[index] = { ...this.states[index], ...change };
    this.desk.channels[index] = { ...this.desk.channels[index], ...desk };
  }

  set_tally(index: number, tally: TallyState): void {
    this.tally.config.kind = 'vMix';
    this.desk.channels[index].tallyKey = String(index + 1);
    this.tally.snapshot.states[String(index + 1)] = tally;
  }
}

const online_camera = (kind: ProtocolKind = 'obsbotTail2') => ({ protocolKind: kind, host: '10.0.0.5', isEnabled: true });

function mount(store: FakeStore, index = 0): { strip: ChannelStrip; find: <T extends HTMLElement>(selector: string) => T } {
  const strip = new ChannelStrip(store, index);
  document.body.append(strip.root);
  return { strip, find: <T extends HTMLElement>(selector: string) => strip.root.querySelector<T>(selector)! };
}

const mode_buttons = (strip: ChannelStrip): HTMLButtonElement[] => [...strip.root.querySelectorAll<HTMLButtonElement>('.strip-modes button')];

describe('strip header and mode row', () => {
  it('shows an online channel\'s detail in amber and "Online"', () => {
    const store = new FakeStore();
    store.set(0, { status: 'online', statusDetail: '2 late replies' }, online_camera());
    const { strip, find } = mount(store);
    const label = find('.status-label');
    expect(label.textContent).toBe('2 late replies');
    expect(label.dataset.warn).toBe('true');
    expect(label.title).toBe('2 late replies');
    expect(mode_buttons(strip)[0].textContent).toBe('Online');
    expect(find('.status-link').textContent).toBe('LINK OK');
    expect(find('.channel-number').classList.contains('offline')).toBe(false);
    expect(find('.channel-host').textContent).toBe('10.0.0.5');
  });

  it('shows "ERROR" for a failed channel with its detail as tooltip', () => {
    const store = new FakeStore();
    store.set(0, { status: 'failed', statusDetail: 'Cannot reach 10.0.0.5' }, online_camera());
    const { find } = mount(store);
    expect(find('.status-label').textContent).toBe('ERROR');
    expect(find('.status-label').dataset.warn).toBe('');
    expect(find('.status-label').title).toBe('Cannot reach 10.0.0.5');
    expect(find('.status-dot').dataset.status).toBe('failed');
    expect(find('.channel-number').classList.contains('offline')).toBe(true);
  });

  it('shows "no address" and a disabled Connect for a channel without a host, unlocked', () => {
    const store = new FakeStore();
    store.set(0, {}, { isEnabled: true, host: '  ' });
    const { strip, find } = mount(store);
    expect(find('.channel-host').textContent).toBe('no address');
    const [connect] = mode_buttons(strip);
    expect(connect.textContent).toBe('Connect');
    expect(connect.disabled).toBe(true);
  });

  it('keeps Connect of an online strip usable while locked, and everything else disabled', () => {
    const store = new FakeStore();
    store.set(0, { status: 'online', exposureAuto: false }, online_camera());
    store.set(1, { status: 'online' }, online_camera());
    store.locked = true;
    const { strip, find } = mount(store);
    const [connect, track, rec] = mode_buttons(strip);
    expect(connect.textContent).toBe('Online');
    expect(connect.disabled).toBe(false);
    expect([track.disabled, rec.disabled]).toEqual([true, true]);
    expect(find('.vfader').classList.contains('disabled')).toBe(true);
    expect([...strip.root.querySelectorAll<HTMLButtonElement>('.fader-stepper button')].map((b) => b.disabled)).toEqual([true, true]);
    expect(find<HTMLSelectElement>('.copy-menu').disabled).toBe(true);
    store.locked = false;
    strip.redraw();
    expect([track.disabled, rec.disabled, find<HTMLSelectElement>('.copy-menu').disabled]).toEqual([false, false, false]);
  });

  it('shows recording time, no card, and the tally badge', () => {
    const store = new FakeStore();
    store.set(0, { status: 'online', isRecording: true, recordSeconds: 75 }, online_camera());
    store.set_tally(0, 'program');
    const { strip, find } = mount(store);
    const rec = mode_buttons(strip)[2];
    expect(rec.textContent).toBe('1:15');
    expect(strip.root.classList.contains('tally-program')).toBe(true);
    expect(find('.tally-badge').textContent).toBe('PGM');
    store.set(0, { isRecording: false, card: { present: false, secondsLeft: 0 } });
    store.tally.config.kind = 'none';
    strip.redraw();
    expect(rec.textContent).toBe('No card');
    expect(rec.disabled).toBe(true);
    expect(find('.tally-badge').hidden).toBe(true);
    expect(strip.root.classList.contains('tally-program')).toBe(false);
  });

  it('formats recording times and link readings', () => {
    expect([59, 600, 3599, 3600, 3661].map(recording_time_text)).toEqual(['0:59', '10:00', '59:59', '1:00:00', '1:01:01']);
    expect(link_badge({ medium: 'eth', mbitS: 940, gigabit: true })).toEqual({
      text: 'ETH 1G',
      speed: 'gigabit',
      tooltip: 'ETH link — measured 117.5 MB/s (940 Mbit/s): gigabit. Click to measure again.',
    });
    expect(link_badge({ medium: '', mbitS: 94, gigabit: false }).text).toBe('100M');
    expect(link_badge({ medium: '', mbitS: 94, gigabit: false }).tooltip).toMatch(/^Network link — measured 11\.8 MB\/s \(94 Mbit\/s\): only 100 Mb/);
  });

  it('measures the link through the store on a badge click and leaves the measuring look when it settles', async () => {
    const store = new FakeStore();
    store.link[2] = { medium: 'eth', mbitS: 940, gigabit: true };
    store.fake.hold('link_test');
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { find } = mount(store, 2);
    const badge = find<HTMLButtonElement>('.net-badge');
    expect(badge.hidden).toBe(false);
    badge.click();
    expect(store.fake.calls).toEqual([{ command: 'link_test', args: { index: 2 } }]);
    expect(badge.classList.contains('measuring')).toBe(true);
    await store.fake.next_held('link_test').reject('Camera refused: busy');
    expect(badge.classList.contains('measuring')).toBe(false);
    expect(errors).toHaveBeenCalledWith('link', 'Camera refused: busy');
  });
});

describe('strip tabs', () => {
  const pane_shown = (strip: ChannelStrip): string[] =>
    [...strip.panes].filter(([, pane]) => !pane.hidden && !pane.classList.contains('pane-hidden')).map(([id]) => id);

  it('falls back to Main when the Setup tab loses its camera audio, and hides its button', () => {
    const store = new FakeStore();
    const { strip, find } = mount(store);
    find('.tab-audio').click();
    expect(pane_shown(strip)).toEqual(['audio']);
    store.set(0, {}, { protocolKind: 'genericVisca' });
    strip.redraw();
    expect(pane_shown(strip)).toEqual(['main']);
    expect(find('.tab-audio').hidden).toBe(true);
  });

  it('in Compact shows Main for Data and keeps every pane in place, marked pane-hidden', () => {
    const store = new FakeStore();
    const { strip, find } = mount(store);
    find('.tab-data').click();
    store.detailsHidden = true;
    strip.redraw();
    expect(strip.tab).toBe('main');
    expect([...strip.panes.values()].every((pane) => !pane.hidden)).toBe(true);
    expect([...strip.panes].filter(([, pane]) => pane.classList.contains('pane-hidden')).map(([id]) => id)).toEqual(['paint', 'ai', 'audio', 'data']);
  });
});

describe('strip fader', () => {
  it('drives AW iris from 1365 at the bottom to 4095 at the top, with no ISO/IRIS choice', () => {
    const store = new FakeStore();
    store.set(0, { status: 'online', exposureAuto: false, iris: 2000 }, online_camera('panasonicAW'));
    const { find } = mount(store);
    expect(find('.fader-column .mode-row').classList.contains('invisible')).toBe(true);
    expect(find('.fader-title').textContent).toBe('IRIS');
    expect([...document.querySelectorAll('.vfader-tick-label')].map((l) => l.textContent)).toEqual(['4095', '1365']);
    const rule = iris_rule({ range: { min: 1365, max: 4095 }, step: 46, inverted: false }, 2000);
    expect(rule.change(1)).toEqual({ type: 'setIris', value: 4095 });
    expect(rule.change(1.3)).toEqual({ type: 'setIris', value: 4095 });
    expect(rule.change(0)).toEqual({ type: 'setIris', value: 1365 });
  });

  it('shows HC ROP iris upside down: 1695 at the top, and "+" lowers the value by 105', () => {
    const store = new FakeStore();
    store.set(0, { status: 'online', exposureAuto: false, iris: 4000 }, online_camera('panasonicHcRop'));
    const { strip } = mount(store);
    expect([...document.querySelectorAll('.vfader-tick-label')].map((l) => l.textContent)).toEqual(['1695', '8000']);
    const [minus, plus] = strip.root.querySelectorAll<HTMLButtonElement>('.fader-stepper button');
    plus.click();
    minus.click();
    expect(store.sent).toEqual([
      [0, 'setIris', 3895],
      [0, 'setIris', 4105],
    ]);
  });

  it('offers the choice where both exist and drives ISO until IRIS is chosen', () => {
    const store = new FakeStore();
    store.set(0, { status: 'online', exposureAuto: false, iso: 0, iris: 5 }, online_camera('genericVisca'));
    const { strip, find } = mount(store);
    expect(find('.fader-column .mode-row').classList.contains('invisible')).toBe(false);
    expect(find('.fader-title').textContent).toBe('ISO');
    expect(find('.fader-column .readout').textContent).toBe('—');
    strip.root.querySelectorAll<HTMLButtonElement>('.fader-column .mode-row button')[1].click();
    expect(find('.fader-title').textContent).toBe('IRIS');
    expect(find('.fader-column .readout').textContent).toBe('5');
    expect(iso_rule(800).plus).toEqual({ type: 'nudgeIso', value: true });
  });
});

describe('copy menu and flow', () => {
  function desk_of_kinds(kinds: ProtocolKind[]): FakeStore {
    const store = new FakeStore();
    kinds.forEach((kind, i) => store.set(i, {}, online_camera(kind)));
    return store;
  }

  it('lists only the other channels of the same protocol, and says when none is online', () => {
    const store = desk_of_kinds(['obsbotTail2', 'genericVisca', 'obsbotTail2', 'onvif', 'obsbotTail2', 'onvif', 'onvif', 'onvif']);
    store.set(0, { status: 'online' });
    let model = copy_menu_model(store, 0);
    expect(model.entries.filter((e) => !e.hidden).map((e) => e.index)).toEqual([2, 4]);
    expect(model).toMatchObject({ disabled: true, placeholder: 'No camera online' });
    store.set(4, { status: 'online' });
    model = copy_menu_model(store, 0);
    expect(model).toMatchObject({ disabled: false, placeholder: 'Copy to…' });
    expect(model.entries.filter((e) => !e.disabled).map((e) => e.index)).toEqual([4]);
    expect(copy_menu_model(store, 1).placeholder).toBe('No camera of this kind');
  });

  it('asks, then copies the source state as it was to the chosen channel', async () => {
    const store = desk_of_kinds(Array(8).fill('obsbotTail2'));
    store.set(0, { status: 'online', hue: 61 }, { name: '' });
    store.set(4, { status: 'online' }, { name: 'Wide' });
    const asked: string[] = [];
    const copied: [number, number][] = [];
    await run_copy_flow(store, 0, 4, {
      confirm: async (text, options) => {
        asked.push(text);
        expect(options).toEqual({ title: 'Copy Settings', kind: 'warning', okLabel: 'Copy', cancelLabel: 'Cancel' });
        store.set(0, { hue: 10 }, { name: 'Renamed' });
        return true;
      },
      alert: async (text) => void asked.push(text),
      copy: async (target, source) => {
        copied.push([target, source.hue]);
        return ['Hue', 'ISO'];
      },
    });
    expect(copied).toEqual([[4, 61]]);
    expect(asked).toEqual([
      "Copy CAM 01's exposure, white balance and paint settings to Wide? Pan, tilt, zoom, focus and position are not copied. This changes the live picture.",
      "Wide did not take: Hue, ISO.\n\nEverything else arrived. On a wireless link this is usually lost commands — check Late replies in that camera's Data tab, and copy again.",
    ]);
  });

  it('sends nothing on Cancel and sends the copy actions to the target through act after OK', async () => {
    const store = desk_of_kinds(Array(8).fill('obsbotTail2'));
    const alert = vi.fn(async () => {});
    await run_copy_flow(store, 0, 2, { confirm: async () => false, alert });
    expect(store.sent).toEqual([]);
    // Not the animation frames: the strip meters' frame loop never ends.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    try {
      const flow = run_copy_flow(store, 0, 2, { confirm: async () => true, alert });
      await vi.runAllTimersAsync();
      await flow;
    } finally {
      vi.useRealTimers();
    }
    expect(store.sent.map(([index]) => index)).toEqual(Array(11).fill(2));
    expect(store.sent.map(([, type]) => type).slice(0, 3)).toEqual(['setExposureAuto', 'setExposureCompensation', 'setBacklight']);
    expect(alert).not.toHaveBeenCalled();
  });
});
