// @vitest-environment jsdom
// The strip's Setup tab over a real store and the scripted native side: what
// each control sends and when it may, the notes, and the NDI recording lock.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChannelStrip } from '../../web/src/strip/channel_strip';
import { bitrate_text } from '../../web/src/strip/setup_rules';
import type { StripRecording } from '../../web/src/strip/setup_rules';
import { PanelStore } from '../../web/src/store/panel_store';
import type { CameraAudioState, CameraStreamState } from '../../web/src/store/native_types';
import { FakeNative } from './support/fake_native';

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

const AUDIO: CameraAudioState = { volume: 40, mute: false, agc: true, noiseReduction: true, noiseLevel: 'medium', source: 'micIn' };
const STREAM: CameraStreamState = {
  output: 'ndi', height: 1080, fps: 25, resolution: '1920x1080@25', recordHeight: 1080, recordFps: 25,
  recordResolution: '1920x1080', recordBitrate: 40, recordMaxBitrate: 50, recordEncoder: 'h264',
};

function rig({ audio = AUDIO as CameraAudioState | null, stream = STREAM as CameraStreamState | null, host = '10.0.0.5' } = {}) {
  const native = new FakeNative()
    .answer_with('audio_set', () => audio)
    .answer_with('stream_set', () => stream)
    .answer('album_open', null);
  const store = new PanelStore(native);
  Object.assign(store.desk.channels[0], { protocolKind: 'obsbotTail2', host, isEnabled: true });
  store.states[0].status = 'online';
  store.audio[0] = audio && { ...audio };
  store.stream[0] = stream && { ...stream };
  const recording: StripRecording = { status: { recording: false }, config: { armed: [true, ...Array(7).fill(false)] } };
  const strip = new ChannelStrip(store, 0, recording);
  store.subscribe(() => strip.redraw());
  strip.tab = 'audio';
  strip.redraw();
  document.body.append(strip.root);
  const pane = strip.panes.get('audio')!;
  const button = (label: string, nth = 0): HTMLButtonElement =>
    [...pane.querySelectorAll<HTMLButtonElement>('button')].filter((b) => b.textContent === label)[nth];
  const notes = (): string[] =>
    [...pane.querySelectorAll<HTMLElement>('.audio-note')].filter((n) => !n.hidden).map((n) => n.textContent!);
  const lit = (labels: string[]): string[] => labels.filter((label) => button(label).classList.contains('active'));
  return { native, store, strip, pane, recording, button, notes, lit };
}

describe('what each control sends', () => {
  it.each([
    ['OFF', 0, 'audio_set', { type: 'noise', on: false, level: 'medium' }],
    ['STRONG', 0, 'audio_set', { type: 'noise', on: true, level: 'strong' }],
    ['LINE', 0, 'audio_set', { type: 'source', source: 'LineIn' }],
    ['Mute', 0, 'audio_set', { type: 'mute', on: true }],
    ['Auto gain', 0, 'audio_set', { type: 'agc', on: false }],
    ['RTSP', 0, 'stream_set', { type: 'output', value: 'rtsp' }],
    ['4K', 0, 'stream_set', { type: 'height', value: 2160 }],
    ['60', 0, 'stream_set', { type: 'frameRate', value: 60 }],
    ['4K', 1, 'stream_set', { type: 'recordQuality', height: 2160 }],
    ['H.265', 0, 'stream_set', { type: 'recordCodec', value: 'h265' }],
    ['Best bitrate', 0, 'stream_set', { type: 'recordBest' }],
    ['Match all', 0, 'stream_set', { type: 'recordMatchAll' }],
    ['Clips…', 0, 'album_open', undefined],
  ])('"%s" (#%i) sends %s %j', (label, nth, command, change) => {
    const { native, button } = rig();
    button(label, nth).click();
    expect(native.calls_of(command)).toEqual([change === undefined ? { index: 0 } : { index: 0, change }]);
  });

  it('"OFF" with no level known keeps "weak"; the lit buttons show the camera\'s state', () => {
    const { native, button, lit } = rig({ audio: { ...AUDIO, noiseLevel: '' } });
    expect(lit(['MIC', 'LINE', 'Mute', 'Auto gain', 'OFF', 'NDI', '1080p', '25', 'HD', 'H.264', 'Best bitrate'])).toEqual([
      'MIC', 'Auto gain', 'NDI', '1080p', '25', 'HD', 'H.264',
    ]);
    button('OFF').click();
    expect(native.calls_of('audio_set')).toEqual([{ index: 0, change: { type: 'noise', on: false, level: 'weak' } }]);
  });

  it('dragging Volume sends volume changes and no setInteracting', () => {
    const { native, pane } = rig();
    const slider = pane.querySelector<HTMLElement>('.cslider')!;
    slider.getBoundingClientRect = () => ({ left: 0, width: 100, top: 0, height: 20, right: 100, bottom: 20, x: 0, y: 0, toJSON() {} });
    slider.setPointerCapture = () => {};
    slider.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true, clientX: 50, button: 0 }));
    slider.dispatchEvent(new MouseEvent('pointerup', { bubbles: true, clientX: 50, button: 0 }));
    expect(native.calls_of('audio_set').map((args) => (args.change as { type: string }).type)).toContain('volume');
    expect(native.calls_of('act')).toEqual([]);
  });
});

describe('output changes', () => {
  it('a held change shows the busy note and drops a second click; a rejection stays red until the next change', async () => {
    const { native, button, notes, pane } = rig();
    native.hold('stream_set');
    button('4K').click();
    expect(notes()).toEqual(["Changing the camera's output… a few seconds."]);
    expect(button('720p').disabled).toBe(true);
    button('4K').click();
    expect(native.calls_of('stream_set')).toHaveLength(1);
    await native.next_held('stream_set').reject("This camera's output is already being changed.");
    expect(notes()).toEqual(["This camera's output is already being changed."]);
    expect(pane.querySelector('.audio-note.error')?.textContent).toBe("This camera's output is already being changed.");
    expect(native.calls_of('stream_set')).toHaveLength(1);
    button('720p').click();
    await native.next_held('stream_set').resolve(STREAM);
    expect(notes()).toEqual([]);
  });

  it('a stream of height 0 names what the camera sends and lights no picture size', () => {
    const { notes, lit } = rig({ stream: { ...STREAM, height: 0, resolution: '3840x2160@29.97' } });
    expect(notes()).toEqual(['The camera is sending 3840x2160@29.97. Pick a size and rate below to change it.']);
    expect(lit(['720p', '1080p', '4K'])).toEqual([]);
  });

  it('an NDI recording of this channel locks the output and card controls but not the audio, until it stops', () => {
    const { store, recording, button, notes } = rig();
    recording.status.recording = true;
    store.render();
    const output_and_card = ['NDI', '720p', '50', 'HD', 'H.265', 'Best bitrate', 'Match all'];
    expect(output_and_card.filter((label) => !button(label).disabled)).toEqual([]);
    expect(notes()).toEqual(['This camera is being recorded: its output cannot be changed until you stop.']);
    expect([button('LINE').disabled, button('Mute').disabled, button('Clips…').disabled]).toEqual([false, false, false]);
    recording.status.recording = false;
    store.render();
    expect(output_and_card.filter((label) => button(label).disabled)).toEqual([]);
  });

  it.each([
    [{ recordBitrate: 40, recordMaxBitrate: null }, '40 of ? Mbit/s'],
    [{ recordBitrate: 40, recordMaxBitrate: 0 }, '40 of ? Mbit/s'],
    [{ recordBitrate: null }, '—'],
    [{ recordBitrate: 0 }, '—'],
    [{ recordBitrate: 50, recordMaxBitrate: 50 }, '50 of 50 Mbit/s'],
  ])('bitrate %j reads %s', (change, text) => expect(bitrate_text({ ...STREAM, ...change })).toBe(text));

  it('"Best bitrate" is lit at 50 of 50', () => {
    expect(rig({ stream: { ...STREAM, recordBitrate: 50 } }).lit(['Best bitrate'])).toEqual(['Best bitrate']);
  });
});

describe('without audio state', () => {
  it.each([
    ['10.0.0.5', "This camera's audio settings are not answering."],
    ['', "Give this channel the camera's address to control its audio."],
  ])('host %j: %s, audio controls disabled', (host, text) => {
    const { notes, button } = rig({ audio: null, host });
    expect(notes()).toEqual([text]);
    expect(['MIC', 'Mute', 'Auto gain', 'OFF'].map((label) => button(label).disabled)).toEqual([true, true, true, true]);
  });
});
