// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { initial_desk } from '../../web/src/store/initial';
import type { ChannelConfig } from '../../web/src/store/native_types';
import { parse_port } from '../../web/src/settings/working_copy';
import { settle } from './support/fake_native';
import { button_named, choose, close_settings, open_settings, press, settings_native, type_into } from './support/settings_fixture';

afterEach(() => {
  document.body.innerHTML = '';
  vi.useRealTimers();
  close_settings();
  vi.restoreAllMocks();
});

const cc7 = { kind: 'controlChange', channel: 0, number: 7 } as const;
const applied = (native: { calls_of(c: string): Record<string, unknown>[] }): ChannelConfig[][] =>
  native.calls_of('apply_configs').map((args) => args.configs as ChannelConfig[]);

describe('channel table', () => {
  it('keeps the port in step with protocol and transport, and Apply sends the trimmed table', async () => {
    const desk = initial_desk();
    desk.channels[0] = { ...desk.channels[0], viscaTransport: 'rawTCP', host: ' 10.0.0.9 ', tallyKey: '   ' };
    desk.tally.kind = 'vMix';
    const { native, store, dialog, find, row } = await open_settings(settings_native(desk));
    expect(document.activeElement).toBe(find('.settings-name'));
    expect(find('.settings-row.head').children[6].textContent).toBe('INPUT NO.');

    const ch1 = row(1);
    const port = ch1.querySelector<HTMLInputElement>('.settings-port')!;
    const transports = ch1.querySelector<HTMLElement>('.protocol-row')!;
    expect(transports.hidden).toBe(true);
    choose(ch1.querySelector('.protocol-select')!, 'genericVisca');
    expect([port.value, transports.hidden]).toEqual(['5678', false]);
    expect(button_named(ch1, 'Raw TCP').classList.contains('active')).toBe(true);
    button_named(ch1, 'Raw UDP').click();
    expect(port.value).toBe('1259');
    choose(ch1.querySelector('.protocol-select')!, 'panasonicAW');
    expect([port.value, transports.hidden]).toEqual(['80', true]);

    // A port text keeps what it can parse; no port leaves the stored one.
    expect([parse_port('80x'), parse_port('0'), parse_port('70000'), parse_port(''), parse_port('65535')]).toEqual([80, null, null, null, 65535]);
    const port2 = row(2).querySelector<HTMLInputElement>('.settings-port')!;
    type_into(port2, '70000');
    type_into(port2, '80x');
    expect(port2.value).toBe('80x');
    type_into(row(3).querySelector<HTMLInputElement>('.settings-port')!, '');
    type_into(ch1.querySelector<HTMLInputElement>('.settings-name')!, '   ');
    // Once the field has lost the focus, the next refresh shows what is stored.
    row(2).querySelector<HTMLButtonElement>('.switch')!.click();
    expect(port2.value).toBe('80');

    button_named(dialog.overlay, 'Apply').click();
    await settle();
    const [configs] = applied(native);
    expect(configs).toHaveLength(8);
    expect(configs[0]).toMatchObject({ name: 'CAM 1', host: '10.0.0.9', protocolKind: 'panasonicAW', viscaTransport: 'rawUDP', port: 80, tallyKey: null });
    expect(configs[1]).toMatchObject({ port: 80, isEnabled: true });
    expect(configs[2].port).toBe(52381);
    expect(store.desk.channels[0].protocolKind).toBe('panasonicAW');
    expect(dialog.overlay.isConnected).toBe(false);
    expect(document.querySelector('.modal-overlay')).toBeNull();
    expect(native.calls_of('midi_cancel_learn')).toHaveLength(1);
  });

  it('learns channel 2\'s select binding, takes it from the channel that had it, and Escape throws the table away', async () => {
    const desk = initial_desk();
    desk.channels[4].midiBinding = { ...cc7 };
    const { native, dialog, row } = await open_settings(settings_native(desk));
    const label = (id: number): string | null => row(id).querySelector('.midi-label')!.textContent;
    expect(label(5)).toBe('CC 7 · CH 1');

    const learn = row(2).querySelector<HTMLButtonElement>('.learn')!;
    learn.click();
    expect(native.calls_of('midi_learn')).toEqual([{ slot: 2 }]);
    native.emit('midi-status', { sources: [], learningFor: 2, lastReceived: null });
    expect([label(2), learn.textContent]).toEqual(['press a button…', '…']);
    learn.click();
    expect(native.calls_of('midi_cancel_learn')).toHaveLength(1);

    native.emit('midi-learned', { slot: 2, binding: cc7 });
    native.emit('midi-status', { sources: [], learningFor: null, lastReceived: 'CC 7' });
    expect([label(2), label(5), learn.textContent]).toEqual(['CC 7 · CH 1', 'unassigned', 'Learn']);
    expect(row(5).querySelector('.midi-label')!.classList.contains('empty')).toBe(true);

    row(2).querySelector<HTMLInputElement>('.settings-host')!.focus();
    press('Escape');
    expect(dialog.overlay.isConnected).toBe(false);
    expect(native.calls_of('midi_cancel_learn')).toHaveLength(2);
    expect(native.calls_of('apply_configs')).toEqual([]);
    // The dialog no longer hears learned bindings.
    native.emit('midi-learned', { slot: 3, binding: cc7 });
    expect(label(3)).toBe('unassigned');
  });

  it('a catalogue slot\'s binding is sent at once, taken from the entry that had it', async () => {
    const native = settings_native().answer('get_midi', {
      map: { bindings: { zoomIn: cc7 } },
      status: { sources: [], learningFor: null, lastReceived: null },
      catalogue: [
        { key: 'zoomIn', label: 'Zoom in', group: 'Zoom', hint: '' },
        { key: 'zoomOut', label: 'Zoom out', group: 'Zoom', hint: '' },
      ],
    });
    await open_settings(native);
    native.emit('midi-learned', { slot: -2, binding: cc7 });
    native.emit('midi-learned', { slot: -9, binding: cc7 });
    expect(native.calls_of('set_midi_map')).toEqual([{ map: { bindings: { zoomOut: cc7 } } }]);
  });

  it('Apply starts from the desk as it is now: a preset stored meanwhile stays', async () => {
    const desk = initial_desk();
    const native = settings_native(desk);
    const { dialog, row } = await open_settings(native);
    type_into(row(1).querySelector<HTMLInputElement>('.settings-name')!, 'Jib');

    const reloaded = structuredClone(desk);
    reloaded.channels[0] = { ...reloaded.channels[0], presetStored: [4], presetTracking: { '4': true }, recordArmed: true, name: 'Old' };
    native.answer('get_desk', reloaded);
    native.emit('desk-reloaded', null);
    await vi.waitFor(() => expect(dialog.store.desk.channels[0].presetStored).toEqual([4]));
    // The working copy keeps the operator's edit.
    expect(row(1).querySelector<HTMLInputElement>('.settings-name')!.value).toBe('Jib');

    await dialog.apply();
    const [configs] = applied(native);
    expect(configs[0]).toMatchObject({ name: 'Jib', presetStored: [4], presetTracking: { '4': true }, recordArmed: true });
  });

  it('a rejected Apply keeps the dialog open with the trimmed table and shows the text in an error dialog', async () => {
    const native = settings_native().reject('apply_configs', 'Desk could not be saved: disk full.');
    const { dialog, row } = await open_settings(native);
    type_into(row(3).querySelector<HTMLInputElement>('.settings-host')!, ' 10.0.0.3 ');
    row(3).querySelector<HTMLInputElement>('.settings-host')!.blur();
    await dialog.apply();
    await settle();
    expect(dialog.overlay.isConnected).toBe(true);
    expect(row(3).querySelector<HTMLInputElement>('.settings-host')!.value).toBe('10.0.0.3');
    const error = document.querySelector<HTMLElement>('.modal.dialog.error')!;
    expect(error.querySelector('.dialog-text')!.textContent).toBe('Desk could not be saved: disk full.');
    error.querySelector<HTMLButtonElement>('.dialog-ok')!.click();
    expect(dialog.overlay.isConnected).toBe(true);
  });

  it('closes on Cancel and on a press beside the box, not on one inside it', async () => {
    const first = await open_settings();
    first.find('.settings-table').dispatchEvent(new Event('pointerdown', { bubbles: true }));
    expect(first.dialog.overlay.isConnected).toBe(true);
    first.dialog.overlay.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    expect(first.dialog.overlay.isConnected).toBe(false);
    const second = await open_settings();
    button_named(second.dialog.overlay, 'Cancel').click();
    expect([second.dialog.overlay.isConnected, document.querySelector('.modal-overlay')]).toEqual([false, null]);
  });

  it('Enable all with an address and Reset ports change only the working copy', async () => {
    const desk = initial_desk();
    desk.channels[1] = { ...desk.channels[1], host: '10.0.0.2', protocolKind: 'panasonicAW', port: 80 };
    desk.channels[2].host = '   ';
    const { native, dialog, row } = await open_settings(settings_native(desk));
    button_named(dialog.overlay, 'Enable all with an address').click();
    button_named(dialog.overlay, 'Reset ports to 52381').click();
    expect([1, 2, 3].map((id) => row(id).querySelector('.switch')!.classList.contains('on'))).toEqual([false, true, false]);
    expect(row(2).querySelector<HTMLInputElement>('.settings-port')!.value).toBe('52381');
    expect(native.calls_of('apply_configs')).toEqual([]);
  });
});

describe('tally key and NDI source columns', () => {
  it('follows the tally kind: Off disables the column, Relvo offers its input names', async () => {
    const { native, store, find, row } = await open_settings();
    const field = row(1).querySelector<HTMLInputElement>('.tally-cell input')!;
    const menu = row(1).querySelector<HTMLSelectElement>('.tally-menu')!;
    expect([find('.settings-row.head').children[6].textContent, field.disabled, menu.hidden]).toEqual(['—', true, true]);
    expect(row(1).querySelector('.tally-cell')!.classList.contains('disabled')).toBe(true);

    store.tally.config.kind = 'relvo';
    store.render();
    expect([find('.settings-row.head').children[6].textContent, field.disabled, menu.hidden, field.placeholder]).toEqual(['INPUT NAME', false, false, '1']);
    expect([...menu.options].map((o) => [o.text, o.disabled])).toEqual([['▾', false], ['No inputs seen yet', true]]);

    native.emit('tally', { status: 'Relvo: connected', states: { 'Cam B': 'off', 'Cam A': 'program' }, discoveredRelvo: [] });
    expect([...menu.options].map((o) => o.text)).toEqual(['▾', 'Cam A', 'Cam B']);
    choose(menu, 'Cam B');
    expect([field.value, menu.selectedIndex]).toEqual(['Cam B', 0]);
    expect([...menu.options].map((o) => o.text)).toEqual(['▾', 'Cam A', 'Cam B', 'Clear']);
    menu.selectedIndex = 3;
    menu.dispatchEvent(new Event('change'));
    expect(field.value).toBe('');

    store.tally.config.kind = 'obs';
    store.render();
    expect([field.placeholder, field.classList.contains('mono'), menu.hidden]).toEqual(['Source name', false, true]);
  });

  it('asks for the NDI sources at once and every 2 s while open; a failure offers Auto only', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const desk = initial_desk();
    desk.channels[0].ndiSource = 'STUDIO (Gone)';
    const native = settings_native(desk).answer('ndi_sources', [{ name: 'STUDIO (Cam 1)', url: '10.0.0.1:5961' }]);
    const { dialog, row } = await open_settings(native);
    const select = row(1).querySelector<HTMLSelectElement>('.ndi-source-select')!;
    expect([...select.options].map((o) => o.text)).toEqual(["Auto — this camera's address", 'STUDIO (Cam 1)', 'STUDIO (Gone) (not found)']);
    expect([select.value, select.title]).toEqual(['STUDIO (Gone)', 'The NDI source shown for this camera in the NDI layout']);
    const untouched = select.options[1];
    dialog.refresh();
    expect(select.options[1]).toBe(untouched);

    native.reject('ndi_sources', 'The NDI runtime could not be loaded.');
    vi.advanceTimersByTime(2000);
    await settle();
    expect(native.calls_of('ndi_sources')).toHaveLength(2);
    expect([...select.options].map((o) => o.text)).toEqual(['Auto (NDI unavailable)', 'STUDIO (Gone) (not found)']);
    expect(select.title).toBe('The NDI runtime could not be loaded.');
    choose(select, '');
    expect(dialog.channels[0].ndiSource).toBe('');

    dialog.close();
    vi.advanceTimersByTime(6000);
    expect(native.calls_of('ndi_sources')).toHaveLength(2);
  });
});
