// @vitest-environment jsdom
// The record bar over a real store and the scripted native side: what the
// bar shows of the armed and rolling cameras, what its buttons send, the
// camera-state confirms and alerts, and the record alerts.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { quick_setup_tooltip, QUICK_SETUP_PRESETS } from '../../web/src/record/quick_setup';
import { build_record_bar } from '../../web/src/record/record_bar';
import { recall_camera_state, record_alert, store_camera_state } from '../../web/src/record/record_operations';
import { camera_state_time, card_time_left_text } from '../../web/src/record/record_rules';
import { initial_desk } from '../../web/src/store/initial';
import { subscribe_panel_events } from '../../web/src/store/panel_events';
import { PanelStore } from '../../web/src/store/panel_store';
import type { CameraState, ChannelState } from '../../web/src/store/native_types';
import type { RedrawList } from '../../web/src/widgets/dom';
import { FakeNative, settle } from './support/fake_native';
import { close_open_dialogs } from './support/open_dialogs';

afterEach(async () => {
  await close_open_dialogs();
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

const camera_state: CameraState = {
  takenAt: '2026-03-05T14:05:00',
  cameras: [
    { id: 2, name: 'CAM 2', settings: {} },
    { id: 3, name: 'CAM 3', settings: {} },
  ],
};

function rig(native = new FakeNative().answer('act', null)) {
  const store = new PanelStore(native);
  for (const [index, channel] of store.desk.channels.entries()) Object.assign(channel, { host: `10.0.0.${index + 1}`, isEnabled: true });
  const redraw: RedrawList = [];
  const bar = build_record_bar(store, redraw);
  const draw = (): void => redraw.forEach((update) => update());
  store.subscribe(draw);
  draw();
  document.body.append(bar);
  const set = (index: number, state: Partial<ChannelState>, armed?: boolean): void => {
    Object.assign(store.states[index], state);
    if (armed !== undefined) store.desk.channels[index].recordArmed = armed;
  };
  const text = (selector: string): string => bar.querySelector(selector)!.textContent!;
  const button = (label: string): HTMLButtonElement =>
    [...bar.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === label)!;
  const acts = (): [number, string, unknown][] =>
    native.calls_of('act').map(({ index, action }) => {
      const { type, value } = action as { type: string; value?: unknown };
      return [index as number, type, value];
    });
  return { native, store, bar, draw, set, text, button, acts };
}

const dialog = () => ({
  title: document.querySelector('.dialog-title')?.textContent,
  text: document.querySelector('.dialog-text')?.textContent,
  ok: document.querySelector<HTMLButtonElement>('.dialog-ok')?.textContent,
  cancel: document.querySelector<HTMLButtonElement>('.dialog-cancel')?.textContent,
});
const answer = async (which: 'ok' | 'cancel'): Promise<void> => {
  document.querySelector<HTMLButtonElement>(`.dialog-${which}`)!.click();
  await settle();
};

describe('texts', () => {
  it.each([
    [5400, '1.5 h'],
    [600, '10 min'],
    [3600, '1.0 h'],
  ])('a card with %i s left reads %s', (seconds, text) => expect(card_time_left_text(seconds)).toBe(text));

  it('the camera-state time: the time only today, the day and short month first on another day, an unreadable text as it is', () => {
    const now = new Date('2026-03-05T18:00:00');
    const time = new Date('2026-03-05T14:05:00').toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' });
    const month = new Date('2026-03-04T14:05:00').toLocaleDateString(undefined, { month: 'short' });
    expect(camera_state_time('2026-03-05T14:05:00', now)).toBe(time);
    expect(camera_state_time('2026-03-04T14:05:00', now)).toBe(`4 ${month} ${time}`);
    expect(camera_state_time('yesterday-ish', now)).toBe('yesterday-ish');
  });

  it('Quick Setup tooltips name the mains frequency and the shutter', () => {
    expect(QUICK_SETUP_PRESETS.map(quick_setup_tooltip)).toEqual([
      '50Hz anti-flicker and 1/50 shutter on every camera that is online',
      '60Hz anti-flicker and 1/60 shutter on every camera that is online',
      '50Hz anti-flicker and 1/100 shutter on every camera that is online',
      '60Hz anti-flicker and 1/120 shutter on every camera that is online',
    ]);
  });
});

describe('arming and the master button', () => {
  it('armed offline cameras count for nothing; armed online ones with their cards', () => {
    const { set, draw, text, bar, store } = rig();
    set(0, { status: 'offline' }, true);
    draw();
    expect(text('.master-record-subtitle')).toBe('nothing armed');
    expect(bar.querySelector<HTMLButtonElement>('.master-record')!.disabled).toBe(true);
    set(1, { status: 'online', card: { present: false, secondsLeft: 0 } }, true);
    set(2, { status: 'online', card: { present: true, secondsLeft: 5400 } }, true);
    draw();
    expect([text('.master-record-title'), text('.master-record-subtitle')]).toEqual(['RECORD', '2 armed · 1 with no card']);
    const arms = [...bar.querySelectorAll<HTMLButtonElement>('.arm-button')];
    expect(arms.slice(0, 3).map((b) => [b.classList.contains('armed'), b.classList.contains('no-card'), b.title])).toEqual([
      [true, false, 'CAM 1'],
      [true, true, 'CAM 2 — no card in the camera'],
      [true, false, 'CAM 3 — 1.5 h left on its card'],
    ]);
    store.desk.channels[3].host = ' ';
    store.lock(false);
    expect([arms[3].disabled, arms[4].disabled]).toEqual([true, false]);
  });

  it('while rolling a click stops the armed online cameras only; idle it starts the same set', () => {
    const { set, draw, text, bar, acts } = rig();
    set(0, { status: 'offline' }, true);
    set(1, { status: 'online', isRecording: true, recordSeconds: 3725 }, true);
    set(2, { status: 'online' }, true);
    draw();
    expect(text('.master-record-subtitle')).toBe('1 rolling · 1:02:05 — click to stop');
    expect([...bar.querySelectorAll('.record-readouts .readout')].map((e) => e.textContent)).toEqual(['2', '1', '1:02:05']);
    bar.querySelector<HTMLButtonElement>('.master-record')!.click();
    set(1, { isRecording: false });
    draw();
    expect(text('.master-record-title')).toBe('RECORD');
    bar.querySelector<HTMLButtonElement>('.master-record')!.click();
    expect(acts()).toEqual([
      [1, 'setRecording', false],
      [2, 'setRecording', false],
      [1, 'setRecording', true],
      [2, 'setRecording', true],
    ]);
  });

  it('an arm click sends the opposite flag and shows the desk it gets back', async () => {
    const desk = initial_desk();
    desk.channels[4].recordArmed = true;
    const { bar, button, native } = rig(new FakeNative().answer('set_armed', desk));
    button('05').click();
    await settle();
    expect(native.calls_of('set_armed')).toEqual([{ index: 4, armed: true }]);
    expect(bar.querySelectorAll('.arm-button')[4].classList.contains('armed')).toBe(true);
  });
});

describe('Quick Setup', () => {
  it('"50p": each channel in order, every action after the last was answered; channels side by side', async () => {
    const native = new FakeNative().hold('act');
    const { store, set, draw, button } = rig(native);
    store.desk.channels[0].protocolKind = 'katoVision';
    set(0, { status: 'online', exposureAuto: true });
    set(1, { status: 'online', exposureAuto: false });
    draw();
    button('50p').click();
    const next = async (): Promise<[number, string, unknown][]> => {
      const held = [native.next_held('act'), native.next_held('act')].map((call) => {
        const { index, action } = call.args as { index: number; action: { type: string; value?: unknown } };
        return { call, sent: [index, action.type, action.value] as [number, string, unknown] };
      });
      for (const { call } of held) await call.resolve(null);
      return held.map(({ sent }) => sent);
    };
    expect(await next()).toEqual([
      [0, 'setFlicker', 1],
      [1, 'setFlicker', 1],
    ]);
    expect(await next()).toEqual([
      [0, 'setExposureAuto', false],
      [1, 'setShutter', 28],
    ]);
    expect(native.in_flight('act')).toBe(1);
    expect(native.next_held('act').args).toEqual({ index: 0, action: { type: 'setShutter', value: 10 } });
  });
});

describe('camera state', () => {
  it('Store over a stored state asks first; a refusal shows in an error alert', async () => {
    const native = new FakeNative().reject('store_camera_state', 'No cameras are online, so there is nothing to store.');
    const { store } = rig(native);
    store.desk.cameraState = camera_state;
    void store_camera_state(store);
    await settle();
    expect(dialog()).toMatchObject({ title: 'Store Camera State', ok: 'Replace', cancel: 'Cancel' });
    expect(dialog().text).toBe(`Replace the camera state stored at ${camera_state_time(camera_state.takenAt)} (CAM 2, CAM 3) with what the cameras show now?`);
    await answer('ok');
    expect(dialog()).toMatchObject({ title: 'Store Camera State', text: 'No cameras are online, so there is nothing to store.' });
    expect(document.querySelector('.modal.dialog')!.classList.contains('error')).toBe(true);
  });

  it('a stored state comes back with the desk and shows in the info', async () => {
    const desk = { ...initial_desk(), cameraState: { takenAt: 'yesterday', cameras: [{ id: 1, name: 'Jib', settings: {} }] } };
    const { store, text, bar } = rig(new FakeNative().answer('store_camera_state', desk));
    expect(text('.camera-state-info')).toBe('none stored');
    await store_camera_state(store);
    expect(text('.camera-state-info')).toBe('yesterday · 1 cam');
    expect(bar.querySelector<HTMLElement>('.camera-state-info')!.title).toBe('01 Jib');
  });

  it('Recall while locked does nothing, from a show neither; a recall that skips everything says so', async () => {
    const native = new FakeNative().answer('recall_camera_state', { sent: [], skipped: ['CAM 2', 'CAM 3'] });
    const { store } = rig(native);
    store.desk.cameraState = camera_state;
    store.locked = true;
    await recall_camera_state(store);
    await recall_camera_state(store, true);
    expect(dialog().title).toBeUndefined();
    store.locked = false;
    void recall_camera_state(store);
    await settle();
    expect(dialog()).toMatchObject({ title: 'Recall Camera State', ok: 'Send', cancel: 'Cancel' });
    await answer('ok');
    expect(dialog()).toMatchObject({ title: 'Recall Camera State', text: 'Sent to no cameras. Not online, so skipped: CAM 2, CAM 3.' });
    expect(native.calls_of('recall_camera_state')).toHaveLength(1);
  });

  it('"camera-state-loaded" offers the show\'s state; "Just load" sends nothing', async () => {
    const desk = { ...initial_desk(), cameraState: camera_state };
    const native = new FakeNative().answer('get_desk', desk).answer('snapshot_all', []).answer('get_tally', {}).answer('get_midi', {});
    for (const command of ['show_state', 'control_status', 'audio_all', 'stream_all', 'link_all']) native.answer(command, null);
    const { store } = rig(native);
    store.hooks.offer_camera_state = () => void recall_camera_state(store, true);
    await subscribe_panel_events(store);
    native.emit('camera-state-loaded', camera_state);
    await vi.waitFor(() => expect(dialog().title).toBe('Camera settings in this show'));
    expect(dialog()).toMatchObject({
      text: `This show has saved camera settings for 2 cameras (CAM 2, CAM 3), stored ${camera_state_time(camera_state.takenAt)}. Send them to the cameras now?`,
      ok: 'Send',
      cancel: 'Just load',
    });
    await answer('cancel');
    expect(native.calls_of('recall_camera_state')).toEqual([]);
  });
});

describe('record alerts', () => {
  it('stack on the body with the name or "Camera n", each until its "×"', () => {
    const { store } = rig();
    store.desk.channels[2].name = '';
    record_alert(store, 0);
    record_alert(store, 2);
    const alerts = () => [...document.querySelectorAll('body > .record-alerts > .record-alert span')].map((e) => e.textContent);
    expect(alerts()).toEqual(['CAM 1 — recording stopped', 'Camera 3 — recording stopped']);
    const dismiss = document.querySelector<HTMLButtonElement>('.record-alert button')!;
    expect([dismiss.textContent, dismiss.title]).toEqual(['×', 'Dismiss']);
    dismiss.click();
    expect(alerts()).toEqual(['Camera 3 — recording stopped']);
  });
});
