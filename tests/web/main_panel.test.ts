// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { initial_channel_state, initial_desk } from '../../web/src/store/initial';
import { PanelStore } from '../../web/src/store/panel_store';
import { build_main_panel } from '../../web/src/views/main_panel';
import { FakeNative } from './support/fake_native';

const nulls = Array.from({ length: 8 }, () => null);

function desk_native(): FakeNative {
  const desk = initial_desk();
  desk.viewMode = 'eight';
  desk.channels[2].name = 'Wide';
  desk.channels[5].name = '  ';
  return new FakeNative()
    .answer('get_desk', desk)
    .answer('snapshot_all', Array.from({ length: 8 }, (_, i) => ({ ...initial_channel_state(), status: i === 4 ? 'connecting' : 'offline' })))
    .answer('get_tally', { config: { kind: 'none', host: '', port: 8099, password: '' }, snapshot: { status: 'Off', states: {}, discoveredRelvo: [] } })
    .answer('get_midi', { map: { bindings: {} }, status: { sources: [], learningFor: null, lastReceived: null }, catalogue: [] })
    .answer('show_state', { name: 'Untitled', path: null, dirty: false })
    .answer('control_status', { listening: true, port: 9110, clients: 0, error: null, addresses: [] })
    .answer('audio_all', nulls)
    .answer('stream_all', nulls)
    .answer('link_all', nulls)
    .answer('set_speeds', null);
}

async function built(native: FakeNative): Promise<{ root: HTMLElement; store: PanelStore }> {
  const store = new PanelStore(native);
  const root = document.createElement('div');
  await build_main_panel(root, store);
  return { root, store };
}

const texts = (root: HTMLElement, selector: string): (string | null)[] =>
  [...root.querySelectorAll(selector)].map((e) => e.textContent);
const statuses = (root: HTMLElement): (string | undefined)[] =>
  [...root.querySelectorAll<HTMLElement>('.status-dot')].map((e) => e.dataset.status);

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('rack of strips', () => {
  it('draws each strip\'s name and status from the store, then subscribes to the events', async () => {
    const native = desk_native();
    const { root } = await built(native);
    // The strip shows the desk name as it is, blanks and all.
    expect(texts(root, '.channel-name')).toEqual(['CAM 1', 'CAM 2', 'Wide', 'CAM 4', 'CAM 5', '  ', 'CAM 7', 'CAM 8']);
    expect(statuses(root)[4]).toBe('connecting');
    expect(texts(root, '.status-label')[4]).toBe('CONNECTING');
    expect(native.subscribed[0]).toBe('ndi-levels');
    expect(native.subscribed).toHaveLength(17);
  });

  it('a "channel-state" for index 2 redraws strip 03 only', async () => {
    const native = desk_native();
    const { root } = await built(native);
    root.querySelector<HTMLElement>('.status-dot')!.dataset.status = 'untouched';
    native.emit('channel-state', { index: 2, state: { ...initial_channel_state(), status: 'online' } });
    expect(statuses(root).slice(0, 3)).toEqual(['untouched', 'offline', 'online']);
    expect(root.querySelector('[data-index="2"] .status-label')?.textContent).toBe('ONLINE');
  });

  it('a name change from a reload reaches the strips', async () => {
    const native = desk_native();
    const { root } = await built(native);
    const desk = initial_desk();
    desk.channels[0].name = 'Jib';
    native.answer('get_desk', desk);
    native.emit('desk-reloaded');
    await vi.waitFor(() => expect(texts(root, '.channel-name')[0]).toBe('Jib'));
  });

  it('a speed change still waiting when the page goes is sent on "pagehide"', async () => {
    const native = desk_native();
    const { store } = await built(native);
    vi.useFakeTimers();
    store.set_speed('zoom', 7);
    window.dispatchEvent(new Event('pagehide'));
    expect(native.calls_of('set_speeds')).toEqual([{ speeds: { pan: 12, tilt: 10, zoom: 7 } }]);
    vi.advanceTimersByTime(1000);
    expect(native.calls_of('set_speeds')).toHaveLength(1);
  });
});

describe('record bar', () => {
  it('a camera that stopped recording by itself raises its alert on the body', async () => {
    const native = desk_native();
    await built(native);
    native.emit('recording-stopped-unexpectedly', 2);
    expect(document.querySelector('body > .record-alerts span')?.textContent).toBe('Wide — recording stopped');
  });
});

describe('PTZ bar', () => {
  it('stands in the bottom stack and follows the selected channel\'s state', async () => {
    const native = desk_native();
    const { root } = await built(native);
    expect([...root.querySelector('.bottom-stack')!.children].map((bar) => bar.classList[1])).toEqual(['record-bar', 'ptz-bar']);
    native.emit('selected', 2);
    expect(texts(root, '.selected-name')).toEqual(['03  Wide']);
    native.emit('channel-state', { index: 2, state: { ...initial_channel_state(), panDegrees: 41.25 } });
    expect(texts(root, '.ptz-readout .readout')[0]).toBe('41.3°');
  });
});

describe('menu and show events', () => {
  it('"menu" runs the command in the panel and "show-error" shows the error dialog', async () => {
    const native = desk_native().answer('set_view_mode', null);
    const { root } = await built(native);
    native.emit('menu', 'show-four');
    expect(native.calls_of('set_view_mode')).toEqual([{ mode: 'four' }]);
    expect(root.querySelectorAll('.rack .strip')).toHaveLength(4);
    native.emit('show-error', 'Could not open the show: no such file');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(document.querySelector('.dialog-title')?.textContent).toBe('Tavrin');
    expect(document.querySelector('.dialog-text')?.textContent).toBe('Could not open the show: no such file');
    document.querySelector<HTMLButtonElement>('.dialog-ok')!.click();
  });
});
