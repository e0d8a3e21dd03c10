// What a strip's Data tab shows of a channel: the text each polled reading
// last answered and whether the camera refused it, then the link's counters
// and last reply. Pure functions of the published channel state.
import type { ChannelState } from '../store/native_types';

/** One reading row: its name on the page and the names the engine may report it under. */
interface ReadingRow {
  name: string;
  readings: readonly string[];
}

// Some protocols report a reading under a name of their own: the Kato
// Vision's flicker and sharpness, a VISCA camera's tracking, and readings
// named like the row itself ("Zoom", "Pan/tilt").
const reading = (name: string, ...readings: string[]): ReadingRow => ({ name, readings: [...readings, name] });

export const READING_ROWS: readonly ReadingRow[] = [
  reading('Exposure', 'ExposureMode'),
  reading('Shutter', 'Shutter'),
  reading('Gain', 'Gain'),
  reading('Exp comp', 'ExposureCompensation'),
  reading('Backlight', 'Backlight'),
  reading('Flicker', 'Flicker', 'FlickerKato'),
  reading('WB mode', 'WhiteBalanceMode'),
  reading('Colour temp', 'ColorTemperature'),
  reading('R gain', 'RedGain'),
  reading('B gain', 'BlueGain'),
  reading('Focus mode', 'FocusMode'),
  reading('Focus pos', 'FocusPosition'),
  reading('Style', 'ImageStyle'),
  reading('Bright', 'Brightness'),
  reading('Contrast', 'Contrast'),
  reading('Saturation', 'Saturation'),
  reading('Sharpness', 'Sharpness', 'SharpnessKato'),
  reading('Hue', 'Hue'),
  reading('Zoom', 'ZoomPosition'),
  reading('Pan/tilt', 'PanTiltPosition'),
  reading('Record', 'Record'),
  reading('Orientation', 'Orientation'),
  reading('AI track', 'AiTracking', 'AiTrackingGeneric'),
  reading('Track mode', 'TrackMode'),
  reading('Track speed', 'TrackSpeed'),
  reading('Auto zoom', 'AutoZoom'),
  reading('Only me', 'OnlyMe'),
];

export interface ReadingLine {
  name: string;
  value: string;
  unsupported: boolean;
}

type Diagnosed = Pick<ChannelState, 'diagnostics'>;

/**
 * A row per reading of the table, then one per reading the camera answered
 * that no row shows (named as the engine reports it).
 */
export function reading_lines({ diagnostics }: Diagnosed): ReadingLine[] {
  const { feedback, unsupported } = diagnostics;
  const line = (name: string, readings: readonly string[]): ReadingLine => {
    const answered = readings.find((key) => Object.prototype.hasOwnProperty.call(feedback, key));
    return {
      name,
      value: answered === undefined ? '—' : feedback[answered],
      unsupported: readings.some((key) => unsupported.includes(key)),
    };
  };
  const named = new Set(READING_ROWS.flatMap((row) => row.readings));
  const others = Object.keys(feedback).filter((key) => !named.has(key));
  return [...READING_ROWS.map((row) => line(row.name, row.readings)), ...others.map((key) => line(key, [key]))];
}

type Linked = Pick<ChannelState, 'gainRaw' | 'gainLabel' | 'supportsDirectShutter' | 'diagnostics'>;

/** The rows below the divider: gain, shutter path, counters, round trip and last reply. */
export function link_lines(state: Linked, time_of_day: (ms: number) => string = locale_time): [string, string][] {
  const { diagnostics } = state;
  const direct = state.supportsDirectShutter;
  return [
    ['Gain raw', String(state.gainRaw)],
    ['ISO', state.gainLabel !== '' ? state.gainLabel : String(state.gainRaw * 100)],
    ['ISO path', 'OSC'],
    ['Direct shutter', direct === null ? 'untested' : direct ? 'yes' : 'stepped'],
    ['Replies', String(diagnostics.repliesReceived)],
    ['Failed', String(diagnostics.requestsFailed)],
    ['Late replies', String(diagnostics.staleReplies ?? 0)],
    ['RTT', `${diagnostics.roundTripMs.toFixed(1)} ms`],
    ['Last reply', diagnostics.lastReplyAt === null ? '—' : time_of_day(diagnostics.lastReplyAt)],
  ];
}

export const locale_time = (ms: number): string => new Date(ms).toLocaleTimeString();
