// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { initial_desk } from '../../web/src/store/initial';
import type { ControlStatus, MidiStatus, TallySnapshot } from '../../web/src/store/native_types';
import { control_help_text, control_status_text, midi_note_text, RELVO_PAGE_URL } from '../../web/src/settings/section_texts';
import { current_control_config } from '../../web/src/tables/catalogues';
import { settle } from './support/fake_native';
import { button_named, choose, close_settings, open_settings, settings_native } from './support/settings_fixture';

afterEach(() => {
  document.body.innerHTML = '';
  close_settings();
});

const cc7 = { kind: 'controlChange', channel: 0, number: 7 } as const;
const note60 = { kind: 'note', channel: 0, number: 60 } as const;

// A committed edit: the field loses the focus with the text in it.
function commit(field: HTMLInputElement, text: string): void {
  field.focus();
  field.value = text;
  field.dispatchEvent(new Event('change', { bubbles: true }));
  field.blur();
}

function sections_native() {
  return settings_native().answer('apply_tally', null).answer('reconnect_tally', null);
}

describe('MIDI map section', () => {
  const catalogue = [
    { key: 'panAxis', label: 'Pan axis', group: 'Pan / Tilt', hint: 'knob — centre stops' },
    { key: 'zoomIn', label: 'Zoom in', group: 'Zoom', hint: 'button — held' },
    { key: 'tiltAxis', label: 'Tilt axis', group: 'Pan / Tilt', hint: 'knob' },
  ];

  it('groups the catalogue in order of first appearance; ✕ and "Clear all" send the map at once', async () => {
    const desk = initial_desk();
    desk.channels[1].midiBinding = { ...note60 };
    const native = sections_native().answer('get_midi', {
      map: { bindings: { panAxis: cc7, zoomIn: note60 } },
      status: { sources: [], learningFor: null, lastReceived: null },
      catalogue,
    });
    native.answer('get_desk', desk);
    const { find, dialog, store } = await open_settings(native);
    const section = find('.settings-section');
    const groups = [...section.querySelectorAll('.midi-group')].map((group) => ({
      caption: group.querySelector('.section-caption')!.textContent,
      names: [...group.querySelectorAll('.midi-action-name')].map((name) => name.textContent),
      labels: [...group.querySelectorAll('.midi-label')].map((label) => label.textContent),
    }));
    expect(groups).toEqual([
      { caption: 'Pan / Tilt', names: ['Pan axis', 'Tilt axis'], labels: ['CC 7 · CH 1', '—'] },
      { caption: 'Zoom', names: ['Zoom in'], labels: ['NOTE 60 · CH 1'] },
    ]);
    expect(section.querySelector('.midi-label')!.className).toBe('midi-label small');

    // Entry 2 (tilt) learns on slot -3.
    section.querySelectorAll<HTMLButtonElement>('.learn')[1].click();
    expect(native.calls_of('midi_learn')).toEqual([{ slot: -3 }]);

    section.querySelector<HTMLButtonElement>('.midi-group .x')!.click();
    expect(native.calls_of('set_midi_map')).toEqual([{ map: { bindings: { zoomIn: note60 } } }]);
    expect(section.querySelector('.midi-label')!.textContent).toBe('—');

    button_named(section, 'Clear all').click();
    expect(native.calls_of('set_midi_map')[1]).toEqual({ map: { bindings: {} } });
    // The channels' select bindings are not the map's.
    expect(store.desk.channels[1].midiBinding).toEqual(note60);
    expect(dialog.overlay.isConnected).toBe(true);
  });

  it('without a catalogue shows its head only', async () => {
    const { find } = await open_settings(sections_native());
    const section = find('.settings-section');
    expect(section.querySelector('.midi-groups')).toBeNull();
    expect(section.querySelector('.section-head .section-caption')!.textContent).toBe('MIDI Control — Selected Camera');
  });
});

describe('tally section', () => {
  const tally_section = (root: HTMLElement): HTMLElement => root.querySelectorAll<HTMLElement>('.settings-section')[1];

  it('a kind keeps host and password and takes its port; the address fields send only what they parse', async () => {
    const desk = initial_desk();
    desk.tally = { kind: 'relvo', host: 'Studio A', port: 0, password: 'pw ' };
    const native = sections_native();
    native.answer('get_desk', desk).answer('get_tally', { config: desk.tally, snapshot: { status: 'Searching…', states: {}, discoveredRelvo: [] } });
    const { dialog } = await open_settings(native);
    const section = tally_section(dialog.overlay);
    const buttons = [...section.querySelectorAll<HTMLButtonElement>('.tally-row > button.console')];
    expect(buttons.map((b) => [b.textContent, b.style.flex, b.classList.contains('active')])).toEqual([
      ['Off', '0 0 62px', false],
      ['Relvo', '0 0 62px', true],
      ['vMix', '0 0 62px', false],
      ['OBS', '0 0 62px', false],
      ['ATEM', '0 0 62px', false],
    ]);
    const [relvo, address] = section.querySelectorAll<HTMLElement>('.tally-group');
    expect([relvo.hidden, address.hidden]).toEqual([false, true]);

    button_named(section, 'vMix').click();
    expect(native.calls_of('apply_tally')).toEqual([{ config: { kind: 'vMix', host: 'Studio A', port: 8099, password: 'pw ' } }]);
    expect([relvo.hidden, address.hidden, buttons[2].classList.contains('active')]).toEqual([true, false, true]);
    const host = section.querySelector<HTMLInputElement>('.tally-host')!;
    const port = section.querySelector<HTMLInputElement>('.tally-port')!;
    const password = section.querySelector<HTMLInputElement>('.tally-password')!;
    expect([host.value, port.value, password.hidden]).toEqual(['Studio A', '8099', true]);
    expect(section.querySelector('.settings-intro')!.textContent).toMatch(/^vMix TCP API, normally port 8099/);

    commit(port, '70000');
    commit(port, 'abc');
    expect(native.calls_of('apply_tally')).toHaveLength(1);
    commit(port, '8100');
    commit(host, '  10.0.0.7 ');
    expect(native.calls_of('apply_tally').slice(1)).toEqual([
      { config: { kind: 'vMix', host: 'Studio A', port: 8100, password: 'pw ' } },
      { config: { kind: 'vMix', host: '10.0.0.7', port: 8100, password: 'pw ' } },
    ]);

    button_named(section, 'OBS').click();
    expect(password.hidden).toBe(false);
    commit(password, ' secret ');
    expect(native.calls_of('apply_tally').at(-1)).toEqual({ config: { kind: 'obs', host: '10.0.0.7', port: 4455, password: ' secret ' } });

    // A field being edited is not rewritten by a "tally" event; the others are.
    port.value = '44';
    host.focus();
    host.value = '10.0.0.';
    native.emit('tally', { status: 'OBS: connecting', states: {}, discoveredRelvo: [] });
    await settle();
    expect([host.value, port.value, password.value]).toEqual(['10.0.0.', '4455', ' secret ']);
    expect(section.querySelector('.tally-status-text')!.textContent).toBe('OBS: connecting');

    button_named(section, 'Off').click();
    expect(native.calls_of('apply_tally').at(-1)).toEqual({ config: { kind: 'none', host: '10.0.0.7', port: 0, password: ' secret ' } });
    expect(address.hidden).toBe(true);
  });

  it('Relvo: one instance is named, several are offered with "First found"', async () => {
    const desk = initial_desk();
    desk.tally = { kind: 'relvo', host: '', port: 0, password: '' };
    const snapshot = (discoveredRelvo: string[]): TallySnapshot => ({ status: 'Relvo: connected', states: {}, discoveredRelvo });
    const native = sections_native();
    native.answer('get_desk', desk).answer('get_tally', { config: desk.tally, snapshot: snapshot(['Studio A']) });
    const { dialog } = await open_settings(native);
    const section = tally_section(dialog.overlay);
    const found = section.querySelector<HTMLElement>('.tally-found')!;
    const instance = section.querySelector<HTMLSelectElement>('.tally-instance')!;
    expect([found.hidden, found.textContent, instance.hidden]).toEqual([false, 'Found: Studio A', true]);

    native.emit('tally', snapshot(['Studio A', 'Studio B']));
    await settle();
    expect([found.hidden, instance.hidden]).toEqual([true, false]);
    expect([...instance.options].map((o) => [o.value, o.textContent])).toEqual([
      ['', 'First found'],
      ['Studio A', 'Studio A'],
      ['Studio B', 'Studio B'],
    ]);
    choose(instance, 'Studio B');
    expect(native.calls_of('apply_tally')).toEqual([{ config: { kind: 'relvo', host: 'Studio B', port: 0, password: '' } }]);
    expect(instance.value).toBe('Studio B');

    button_named(section, 'Rescan').click();
    expect(native.calls_of('reconnect_tally')).toHaveLength(1);
    native.emit('tally', snapshot([]));
    await settle();
    expect(found.textContent).toBe('Searching…');
  });

  it('"Get Relvo" without a browser shows the address in an error dialog', async () => {
    const { dialog } = await open_settings(sections_native());
    button_named(tally_section(dialog.overlay), 'Get Relvo').click();
    await settle();
    await settle();
    const shown = document.querySelector('.dialog.error .dialog-text');
    expect(shown?.textContent).toContain(RELVO_PAGE_URL);
  });

  it('the MIDI note appears with the first MIDI message', async () => {
    const { dialog, native } = await open_settings(sections_native());
    const note = tally_section(dialog.overlay).querySelector<HTMLElement>('.settings-note')!;
    expect(note.hidden).toBe(true);
    native.emit('midi-status', { sources: ['Pad'], learningFor: null, lastReceived: 'CC 7 · CH 1' });
    await settle();
    expect([note.hidden, note.textContent]).toEqual([false, 'Last MIDI in: CC 7 · CH 1  ·  1 source(s) connected']);
    const status = (lastReceived: string | null, sources: string[]): MidiStatus => ({ sources, learningFor: null, lastReceived });
    expect([midi_note_text(status('', ['Pad'])), midi_note_text(status('NOTE 60 · CH 2', []))]).toEqual([
      null,
      'Last MIDI in: NOTE 60 · CH 2  ·  0 source(s) connected',
    ]);
  });
});

describe('control port section', () => {
  const listening = (clients: number, addresses: string[] = []): ControlStatus => ({ listening: true, port: 9110, clients, error: null, addresses });

  it('reads a desk without control as on at 9110; the switch and the port send at once', async () => {
    expect(current_control_config({})).toEqual({ enabled: true, port: 9110 });
    const native = sections_native()
      .answer('control_status', listening(0))
      .answer_with('set_control', (args) => {
        const config = args.config as { enabled: boolean; port: number };
        return config.enabled ? listening(0) : { listening: false, port: 0, clients: 0, error: null, addresses: [] };
      });
    const { dialog } = await open_settings(native);
    const section = dialog.overlay.querySelectorAll<HTMLElement>('.settings-section')[2];
    const on = section.querySelector<HTMLButtonElement>('.switch')!;
    const port = section.querySelector<HTMLInputElement>('.tally-port')!;
    const status = section.querySelector('.tally-status-text')!;
    expect([on.classList.contains('on'), port.disabled, port.value, status.textContent]).toEqual([true, false, '9110', 'Listening · 0 clients connected']);
    expect(section.querySelector('.settings-intro')!.textContent).toContain('point it at this PC, port 9110 (or 127.0.0.1');

    on.click();
    await settle();
    expect(native.calls_of('set_control')).toEqual([{ config: { enabled: false, port: 9110 } }]);
    expect([on.classList.contains('on'), port.disabled, status.textContent]).toEqual([false, true, 'Off']);

    on.click();
    await settle();
    commit(port, '0');
    commit(port, '9200');
    await settle();
    expect(native.calls_of('set_control').slice(1)).toEqual([{ config: { enabled: true, port: 9110 } }, { config: { enabled: true, port: 9200 } }]);
    expect(port.value).toBe('9200');
  });

  it('words the status and the help from the listener', () => {
    const on = { enabled: true, port: 9110 };
    const cases: [ControlStatus, string][] = [
      [listening(1), 'Listening · 1 client connected'],
      [listening(2), 'Listening · 2 clients connected'],
      [{ ...listening(0), listening: false }, 'Starting…'],
      [{ ...listening(0), listening: false, error: 'Port 9110 is not available: Address in use' }, 'Port 9110 is not available: Address in use'],
    ];
    for (const [status, text] of cases) expect(control_status_text(on, status)).toBe(text);
    expect(control_status_text({ enabled: false, port: 9110 }, listening(3))).toBe('Off');
    expect(control_help_text({ enabled: true, port: 9200 }, listening(0, ['192.168.1.5', '10.0.0.2']))).toBe(
      'Lets Bitfocus Companion control Tavrin with the "Kelmworks Tavrin" module: in Companion, add the module and point it at ' +
        '192.168.1.5:9200, 10.0.0.2:9200 (or 127.0.0.1 when Companion runs on this PC). The panel LOCK blocks camera commands from Companion as it does on screen.',
    );
  });
});
