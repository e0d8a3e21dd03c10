import { describe, expect, it } from 'vitest';
import { fader_geometry, fader_position } from '../../web/src/widgets/vertical_fader';
import { joystick_reading } from '../../web/src/widgets/joystick_pad';
import { slider_fraction, slider_value } from '../../web/src/widgets/slider';
import { exposure_compensation_text, iso_from_position, position_from_iso, two_digits } from '../../web/src/widgets/values';

const radians = (degrees: number): number => (degrees * Math.PI) / 180;
// A pointer `distance` pixels from the centre at `degrees` above the right-hand side.
const pulled = (degrees: number, distance = 40): [number, number] => [
  distance * Math.cos(radians(degrees)),
  -distance * Math.sin(radians(degrees)),
];

describe('joystick reading', () => {
  it.each([
    ['straight up', pulled(90), 'up'],
    ['20° above right', pulled(20), 'right'],
    ['25° above right', pulled(25), 'upRight'],
    ['straight left', pulled(180), 'left'],
    ['down and left', pulled(225), 'downLeft'],
    ['just below right', pulled(-10), 'right'],
    ['straight down', pulled(270), 'down'],
  ])('%s reports %s', (_, [dx, dy], direction) => {
    expect(joystick_reading(dx, dy).direction).toBe(direction);
  });

  it('reports stop with no magnitude for a tiny move', () => {
    expect(joystick_reading(3, -4)).toMatchObject({ direction: 'stop', magnitude: 0 });
  });

  it('grows the magnitude to 1 at 48 pixels and keeps the knob within 10 pixels', () => {
    expect(joystick_reading(0, -24).magnitude).toBeCloseTo(0.5);
    const far = joystick_reading(300, -400);
    expect(far.magnitude).toBe(1);
    expect(far.knob.x).toBeCloseTo(6);
    expect(far.knob.y).toBeCloseTo(-8);
    expect(joystick_reading(3, 4).knob).toEqual({ x: 3, y: 4 });
  });
});

describe('value helpers', () => {
  it('maps positions to ISO on a logarithmic scale and back', () => {
    expect([0, 0.25, 0.5, 0.75, 1, -1, 2].map(iso_from_position)).toEqual([100, 300, 800, 2300, 6400, 100, 6400]);
    const positions = [50, 100, 800, 6400, 12800].map(position_from_iso);
    [0, 0, 0.5, 1, 1].forEach((expected, i) => expect(positions[i]).toBeCloseTo(expected));
  });

  it('writes exposure compensation in thirds of a stop and numbers with two digits', () => {
    expect([9, 10, 12, 8, 0].map(exposure_compensation_text)).toEqual(['0.0', '+0.3', '+1.0', '-0.3', '-3.0']);
    expect([1, 8, 12].map(two_digits)).toEqual(['01', '08', '12']);
  });
});

describe('slider and fader arithmetic', () => {
  it('rounds a pointer to the step and keeps it within the range', () => {
    expect(slider_value(-0.5, 1, 24, 1)).toBe(1);
    expect(slider_value(1.5, 1, 24, 1)).toBe(24);
    expect(slider_value(0.5, 1, 24, 1)).toBe(13);
    expect(slider_value(0.3, 0, 1, 0.1)).toBe(0.3);
    expect(slider_value(0.5, 0, 5, 2)).toBe(2);
  });

  it('places a value in the range, and at 0 when the range is empty', () => {
    expect(slider_fraction(13, 1, 25)).toBe(0.5);
    expect(slider_fraction(40, 1, 25)).toBe(1);
    expect(slider_fraction(3, 5, 5)).toBe(0);
  });

  it('maps the fader between pointer and handle', () => {
    // 226 pixels high: 200 usable, the handle's centre 13 pixels in from either end.
    expect(fader_position(113, 0, 226)).toBeCloseTo(0.5);
    expect(fader_position(0, 0, 226)).toBe(1);
    expect(fader_position(300, 0, 226)).toBe(0);
    expect(fader_geometry(0.5, 226)).toEqual({ handleTop: 100, fillHeight: 113, bubbleTop: 76 });
    expect(fader_geometry(1, 226)).toEqual({ handleTop: 0, fillHeight: 213, bubbleTop: 0 });
  });
});
