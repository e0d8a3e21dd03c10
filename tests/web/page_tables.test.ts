import { describe, expect, it } from 'vitest';
import { current_preset_tracking_delay, default_port, type ProtocolKind } from '../../web/src/tables/catalogues';
import { capabilities_of, type ChannelCapabilities } from '../../web/src/tables/capabilities';
import {
  channel_capabilities,
  has_rb_gain_cells,
  iris_inverted,
  iris_range,
  iris_step,
  rb_gain_editable,
  shutter_label,
  shutter_position,
  type ChannelRulesSource,
} from '../../web/src/tables/channel_rules';
import { ShutterTable, KatoShutterTable } from '../../web/src/tables/shutter';
import { is_ndi_view_mode, midi_binding_label, modifier_key_name, same_midi_binding, signed_offset_text } from '../../web/src/tables/texts';

const PROTOCOLS: ProtocolKind[] = ['obsbotTail2', 'genericVisca', 'panasonicAW', 'katoVision', 'onvif', 'obsbotTailAir', 'panasonicHcRop'];

// One channel of a store: channel 0 with the given protocol and state.
function store(protocolKind: ProtocolKind, state: Partial<{ awLegacy: boolean; wbMode: number; wbChannel: string }> = {}): ChannelRulesSource {
  return {
    desk: { channels: [{ protocolKind }] },
    states: [{ awLegacy: false, wbMode: 0, wbChannel: '', ...state }],
  };
}

describe('shutter lookups go by code', () => {
  it.each([
    ['katoVision', 9, '1/50', 9],
    ['genericVisca', 9, '1/8000', 0],
    ['genericVisca', 34, '1/25', 25],
    ['katoVision', 35, '—', 0],
    ['genericVisca', 35, '—', 0],
    ['obsbotTail2', 8, '—', 0],
  ] as const)('%s code %i reads %s at position %i', (kind, code, label, position) => {
    expect(shutter_label(store(kind), 0, code)).toBe(label);
    expect(shutter_position(store(kind), 0, code)).toBe(position);
  });

  it('has 26 rows from 9 and 12 Kato rows from 0', () => {
    expect(ShutterTable.map((row) => row.code)).toEqual(Array.from({ length: 26 }, (_, i) => i + 9));
    expect(KatoShutterTable.map((row) => row.code)).toEqual(Array.from({ length: 12 }, (_, i) => i));
  });
});

describe('signed offset text', () => {
  it.each([
    [18, 18, '0'],
    [20, 18, '+2'],
    [15, 18, '\u22123'],
    [-150, 0, '\u2212150'],
  ])('%i around %i reads %s', (value, neutral, text) => {
    expect(signed_offset_text(value, neutral)).toBe(text);
  });

  it('uses the minus sign, never a hyphen', () => {
    expect(signed_offset_text(15, 18)).not.toContain('-');
  });
});

describe('R/B gain rules', () => {
  it.each([
    ['panasonicAW', { wbMode: 9 }, true],
    ['panasonicAW', { wbMode: 4 }, false],
    ['panasonicAW', { wbMode: 0 }, false],
    ['panasonicAW', { wbMode: 5 }, false],
    ['panasonicAW', { wbMode: 1 }, true],
    ['panasonicHcRop', { wbChannel: 'A' }, true],
    ['panasonicHcRop', { wbChannel: 'B' }, true],
    ['panasonicHcRop', { wbChannel: 'PRE', wbMode: 16 }, false],
    ['genericVisca', { wbMode: 16 }, true],
    ['genericVisca', { wbMode: 9 }, false],
    ['obsbotTail2', { wbMode: 16 }, true],
  ] as const)('%s in %o: editable %s', (kind, state, editable) => {
    expect(rb_gain_editable(store(kind, state), 0)).toBe(editable);
  });

  it('gives every protocol but the Tail Air gain cells, whatever its mode', () => {
    for (const kind of PROTOCOLS) expect(has_rb_gain_cells(store(kind, { wbMode: 16 }), 0)).toBe(kind !== 'obsbotTailAir');
  });
});

describe('iris', () => {
  it.each([
    ['panasonicAW', 1365, 4095, 46, false],
    ['panasonicHcRop', 1695, 8000, 105, true],
    ['obsbotTail2', 0, 13, 1, false],
    ['genericVisca', 0, 17, 1, false],
  ] as const)('%s: %i..%i in steps of %i, inverted %s', (kind, min, max, step, inverted) => {
    expect(iris_range(store(kind), 0)).toEqual({ min, max });
    expect(iris_step(store(kind), 0)).toBe(step);
    expect(iris_inverted(store(kind), 0)).toBe(inverted);
  });
});

describe('capabilities', () => {
  // The flags that hold, per protocol.
  const table: Record<ProtocolKind, (keyof ChannelCapabilities)[]> = {
    obsbotTail2: ['aiTracking', 'advancedAiTracking', 'cameraAudio', 'record', 'colorTemperature', 'saturationHue', 'saturation', 'imaging', 'paintExtras', 'wbModes', 'absoluteZoom', 'absoluteFocus', 'panTilt', 'absoluteExposure'],
    genericVisca: ['record', 'colorTemperature', 'saturationHue', 'saturation', 'imaging', 'iris', 'paintExtras', 'wbModes', 'absoluteZoom', 'absoluteFocus', 'panTilt', 'absoluteExposure'],
    panasonicAW: ['aiTracking', 'imaging', 'iris', 'pedestal', 'wbModes', 'panTilt'],
    katoVision: ['aiTracking', 'imaging', 'iris', 'paintExtras', 'wbModes', 'absoluteZoom', 'absoluteFocus', 'panTilt', 'absoluteExposure'],
    onvif: ['saturation', 'iris', 'wbModes', 'absoluteZoom', 'absoluteFocus', 'panTilt', 'absoluteExposure'],
    obsbotTailAir: ['aiTracking', 'tailAirTracking', 'record', 'saturationHue', 'saturation', 'imaging', 'paintExtras', 'wbModes', 'absoluteZoom', 'absoluteFocus', 'panTilt', 'absoluteExposure'],
    panasonicHcRop: ['record', 'imaging', 'iris', 'pedestal'],
  };

  it.each(PROTOCOLS)('%s has exactly its flags', (kind) => {
    const flags = channel_capabilities(store(kind), 0);
    const held = Object.entries(flags)
      .filter(([, on]) => on)
      .map(([flag]) => flag);
    expect(held.sort()).toEqual([...table[kind]].sort());
  });

  it('gives AW colour temperature and chroma only once its state says legacy', () => {
    expect(capabilities_of('panasonicAW', { awLegacy: false })).toMatchObject({ colorTemperature: false, chroma: false });
    expect(capabilities_of('panasonicAW', { awLegacy: true })).toMatchObject({ colorTemperature: true, chroma: true });
    expect(capabilities_of('genericVisca', { awLegacy: true })).toMatchObject({ colorTemperature: true, chroma: false });
  });
});

describe('catalogues and small texts', () => {
  it('gives a VISCA protocol its transport port and others their own', () => {
    expect(default_port('genericVisca', 'rawTCP')).toBe(5678);
    expect(default_port('katoVision', 'rawUDP')).toBe(1259);
    expect(default_port('panasonicAW', 'rawTCP')).toBe(80);
    expect(default_port('panasonicHcRop', 'encapsulatedUDP')).toBe(49152);
  });

  it('reads the preset tracking delay or its default', () => {
    expect(current_preset_tracking_delay({})).toBe(1);
    expect(current_preset_tracking_delay({ presetTrackingDelay: 0 })).toBe(0);
    expect(current_preset_tracking_delay({ presetTrackingDelay: 2.5 })).toBe(2.5);
  });

  it('labels MIDI bindings from channel 1 and compares them', () => {
    expect(midi_binding_label({ kind: 'controlChange', channel: 0, number: 7 })).toBe('CC 7 · CH 1');
    expect(midi_binding_label({ kind: 'note', channel: 15, number: 60 })).toBe('NOTE 60 · CH 16');
    const cc = { kind: 'controlChange', channel: 0, number: 7 } as const;
    expect(same_midi_binding(cc, { ...cc })).toBe(true);
    expect(same_midi_binding(cc, { ...cc, kind: 'note' })).toBe(false);
    expect(same_midi_binding(cc, null)).toBe(false);
    expect(same_midi_binding(null, null)).toBe(false);
  });

  it('knows the NDI view modes and the modifier key', () => {
    expect(['ndi', 'ndiGrid1', 'ndiGrid2', 'four', 'eight'].map(is_ndi_view_mode)).toEqual([true, true, true, false, false]);
    expect(modifier_key_name('MacIntel')).toBe('Option');
    expect(modifier_key_name('Linux x86_64')).toBe('Alt');
  });
});
