// @vitest-environment jsdom
// How presses and drags end. The document has no layout and no PointerEvent
// here: mouse events stand in for pointer events and rectangles are given.
import { afterEach, describe, expect, it } from 'vitest';
import type { RedrawList } from '../../web/src/widgets/dom';
import { HoldButton } from '../../web/src/widgets/hold_button';
import { JoystickPad } from '../../web/src/widgets/joystick_pad';
import { Slider } from '../../web/src/widgets/slider';
import { VerticalFader } from '../../web/src/widgets/vertical_fader';

afterEach(() => {
  document.body.innerHTML = '';
});

function pointer(target: EventTarget, type: string, init: MouseEventInit = {}): void {
  target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...init }));
}

function give_rect(element: HTMLElement, left: number, top: number, width: number, height: number): void {
  element.getBoundingClientRect = () => new DOMRect(left, top, width, height);
  Object.defineProperty(element, 'clientWidth', { value: width });
  Object.defineProperty(element, 'clientHeight', { value: height });
}

const run = (redraw: RedrawList): void => redraw.forEach((update) => update());

describe('HoldButton', () => {
  const endings: [string, (button: HTMLElement, redraw: RedrawList, state: { enabled: boolean }) => void][] = [
    ['released outside the window', (button) => {
      pointer(window, 'pointerup');
      pointer(button, 'pointerup');
    }],
    ['window losing focus', () => window.dispatchEvent(new FocusEvent('blur'))],
    ['page hidden', () => document.dispatchEvent(new Event('visibilitychange'))],
    ['context menu', (button) => pointer(button, 'contextmenu')],
    ['capture lost', (button) => pointer(button, 'lostpointercapture')],
    ['panel locked', (_, redraw, state) => {
      state.enabled = false;
      run(redraw);
    }],
  ];

  it.each(endings)('releases exactly once: %s', (_, end) => {
    const log: string[] = [];
    const state = { enabled: true };
    const redraw: RedrawList = [];
    const button = HoldButton(redraw, {
      text: 'FOCUS NEAR',
      enabled: () => state.enabled,
      onPress: () => log.push('press'),
      onRelease: () => log.push('release'),
    });
    document.body.append(button);
    pointer(button, 'pointerdown');
    pointer(button, 'pointerdown');
    expect(button.classList.contains('pressed')).toBe(true);
    end(button, redraw, state);
    pointer(window, 'pointerup');
    pointer(button, 'pointercancel');
    expect(log).toEqual(['press', 'release']);
    expect(button.classList.contains('pressed')).toBe(false);
  });

  it('stays held when an element of the page loses the focus', () => {
    const log: string[] = [];
    const field = document.createElement('input');
    const button = HoldButton([], { text: 'X', enabled: () => true, onPress: () => log.push('press'), onRelease: () => log.push('release') });
    document.body.append(field, button);
    field.focus();
    pointer(button, 'pointerdown');
    button.focus();
    expect(log).toEqual(['press']);
  });

  it('ignores all but the primary button and presses while disabled', () => {
    const log: string[] = [];
    const redraw: RedrawList = [];
    let enabled = true;
    const button = HoldButton(redraw, { text: 'X', enabled: () => enabled, onPress: () => log.push('press'), onRelease: () => log.push('release') });
    pointer(button, 'pointerdown', { button: 2 });
    enabled = false;
    run(redraw);
    pointer(button, 'pointerdown');
    expect(log).toEqual([]);
  });
});

describe('JoystickPad', () => {
  it('drives from the centre while held and stops once on release', () => {
    const log: string[] = [];
    const pad = JoystickPad([], {
      enabled: () => true,
      onDrive: (direction, magnitude) => log.push(`${direction} ${magnitude.toFixed(2)}`),
      onRelease: () => log.push('release'),
    });
    give_rect(pad, 100, 100, 32, 32);
    document.body.append(pad);
    pointer(pad, 'pointermove', { clientX: 116, clientY: 60 });
    pointer(pad, 'pointerdown', { clientX: 116, clientY: 116 });
    pointer(pad, 'pointermove', { clientX: 116, clientY: 92 });
    expect(pad.querySelector<HTMLElement>('.joystick-knob')!.style.transform).toBe('translate(0px, -10px)');
    window.dispatchEvent(new FocusEvent('blur'));
    pointer(pad, 'pointerup');
    expect(log).toEqual(['stop 0.00', 'up 0.50', 'stop 0.00', 'release']);
    expect(pad.querySelector<HTMLElement>('.joystick-knob')!.style.transform).toBe('translate(0px, 0px)');
  });
});

describe('Slider', () => {
  function mount(value: { now: number }) {
    const log: (number | string)[] = [];
    const redraw: RedrawList = [];
    const slider = Slider(redraw, {
      min: 1,
      max: 24,
      value: () => value.now,
      enabled: () => true,
      onChange: (v) => log.push(v),
      onGesture: (on) => log.push(on ? 'start' : 'end'),
    });
    give_rect(slider, 0, 0, 230, 26);
    document.body.append(slider);
    run(redraw);
    const handle = slider.querySelector<HTMLElement>('.cslider-handle')!;
    return { slider, redraw, log, handle };
  }

  it('reports the far end once and keeps the handle under the pointer while values arrive', () => {
    const value = { now: 12 };
    const { slider, redraw, log, handle } = mount(value);
    pointer(slider, 'pointerdown', { clientX: 100 });
    const dragged_to = handle.style.left;
    value.now = 20;
    run(redraw);
    expect(handle.style.left).toBe(dragged_to);
    for (const x of [-10, -40, -80]) pointer(slider, 'pointermove', { clientX: x });
    pointer(slider, 'pointerup');
    pointer(slider, 'pointermove', { clientX: 200 });
    expect(log).toEqual(['start', 11, 1, 'end']);
    run(redraw);
    expect(handle.style.left).not.toBe('0px');
  });

  it('ends a drag once whichever way it ends', () => {
    const endings: ((slider: HTMLElement) => void)[] = [
      (slider) => pointer(slider, 'lostpointercapture'),
      (slider) => {
        slider.remove();
        pointer(window, 'pointerup');
      },
      () => document.dispatchEvent(new Event('visibilitychange')),
      (slider) => pointer(slider, 'pointercancel'),
    ];
    for (const end of endings) {
      const { slider, log } = mount({ now: 5 });
      pointer(slider, 'pointerdown', { clientX: 0 });
      end(slider);
      pointer(window, 'pointerup');
      pointer(slider, 'pointerup');
      expect(log).toEqual(['start', 1, 'end']);
    }
  });
});

describe('VerticalFader', () => {
  it('sends every move, even without a change, and ends the drag once', () => {
    const log: (number | string)[] = [];
    const fader = VerticalFader([], {
      topLabel: () => 'OPEN',
      bottomLabel: () => 'CLOSE',
      preview: (p) => `F${p.toFixed(1)}`,
      onChange: (p) => log.push(p),
      onGesture: (on) => log.push(on ? 'start' : 'end'),
      enabled: () => true,
      position: () => 0,
    });
    give_rect(fader, 0, 0, 62, 226);
    document.body.append(fader);
    pointer(fader, 'pointerdown', { clientY: 113 });
    pointer(fader, 'pointermove', { clientY: 113 });
    expect(fader.classList.contains('dragging')).toBe(true);
    expect(fader.querySelector('.vfader-bubble')!.textContent).toBe('F0.5');
    window.dispatchEvent(new FocusEvent('blur'));
    pointer(fader, 'pointerup');
    expect(log).toEqual(['start', 0.5, 0.5, 'end']);
    expect(fader.classList.contains('dragging')).toBe(false);
  });
});
