// The AI tab of a channel strip: tracking on and off and "Only Me", the note
// for cameras without tracking, and over one place the Tail 2's advanced
// panel or the Tail Air's own rows. Built once into the strip's pane; every
// redraw re-reads the channel and applies the rules of paint_ai_rules.ts.
import type { ActionTypeOf } from '../store/native_types';
import { ConsoleButton, SegmentedControl } from '../widgets/buttons';
import { column, el, row, section_caption } from '../widgets/dom';
import { ReadoutCell } from '../widgets/readouts';
import { AI_TAB_CONTROLS, track_axis_text, type AiControlId } from './paint_ai_rules';
import { can, governed as governed_by, TINTS, type TabContext } from './tab_parts';

type Choices = readonly { value: number; label: string }[];
type Field = 'trackMode' | 'trackSpeed' | 'autoZoom';

const governed = <T extends HTMLElement>(tab: TabContext, id: AiControlId, element: T): T =>
  governed_by(tab, id, AI_TAB_CONTROLS[id], element);

/** Builds the AI tab into `pane`; its updates join the strip's redraw list. */
export function build_ai_tab(pane: HTMLElement, tab: TabContext): void {
  const overlay = el('div', 'ai-overlay');
  overlay.append(advanced_panel(tab), tail_air_panel(tab));
  pane.append(tracking_row(tab), governed(tab, 'ai-none', el('div', 'ai-none', 'This camera has no AI tracking.')), overlay);
}

// A row of choices of one tracking field, each sending `action` with its value.
function choices(tab: TabContext, field: Field, options: Choices, action: ActionTypeOf<number>): HTMLElement {
  return SegmentedControl<number>(tab.scope, {
    options,
    current: () => tab.channel().state[field],
    enabled: can(tab),
    onSelect: (value) => tab.act(action, value),
  });
}

function tracking_row(tab: TabContext): HTMLElement {
  const { scope } = tab;
  const state = () => tab.channel().state;
  const buttons = row('ai-buttons');
  buttons.append(
    ConsoleButton(scope, {
      label: () => (state().aiTracking ? 'Tracking' : 'Track Off'),
      tint: TINTS.amber,
      active: () => state().aiTracking,
      disabled: () => !tab.channel().can,
      onClick: () => tab.act('setAiTracking', !state().aiTracking),
    }),
    governed(
      tab,
      'only-me',
      ConsoleButton(scope, {
        label: 'Only Me',
        active: () => state().onlyMe,
        disabled: () => !tab.channel().can,
        onClick: () => tab.act('setOnlyMe', !state().onlyMe),
      }),
    ),
  );
  const tracking = governed(tab, 'tracking', column('ai-tracking'));
  tracking.append(section_caption('Tracking'), buttons);
  return tracking;
}

function advanced_panel(tab: TabContext): HTMLElement {
  const state = () => tab.channel().state;
  const axis = (caption: string, value: () => string): HTMLElement => ReadoutCell(tab.scope, { caption, value, fontSize: 10 });
  const readouts = row('ai-readouts');
  readouts.append(
    axis('Pan', () => track_axis_text(state().trackPanAuto, state().trackPanSpeed)),
    axis('Tilt', () => track_axis_text(state().trackPitchAuto, state().trackPitchSpeed)),
  );
  const panel = governed(tab, 'ai-advanced', column('ai-advanced'));
  panel.append(
    section_caption('Subject'),
    choices(tab, 'trackMode', [{ value: 0, label: 'Single' }, { value: 1, label: 'Group' }], 'setTrackMode'),
    section_caption('Track Speed'),
    choices(tab, 'trackSpeed', [{ value: 0, label: 'S-Lazy' }, { value: 1, label: 'Lazy' }, { value: 2, label: 'Slow' }], 'setTrackSpeed'),
    choices(tab, 'trackSpeed', [{ value: 3, label: 'Fast' }, { value: 4, label: 'Crazy' }, { value: 5, label: 'Custom' }], 'setTrackSpeed'),
    readouts,
    section_caption('Auto Framing'),
    choices(tab, 'autoZoom', [{ value: 0, label: 'Off' }, { value: 1, label: 'Close' }, { value: 2, label: '½ Body' }], 'setAutoZoom'),
    // The camera's framing 4 has no button.
    choices(tab, 'autoZoom', [{ value: 3, label: 'Knees' }, { value: 5, label: 'Full' }, { value: 6, label: 'Long' }], 'setAutoZoom'),
  );
  return panel;
}

function tail_air_panel(tab: TabContext): HTMLElement {
  const panel = governed(tab, 'ai-tail-air', column('ai-tail-air'));
  panel.append(
    section_caption('Subject'),
    choices(tab, 'trackMode', [{ value: 0, label: 'Off' }, { value: 1, label: 'Track' }, { value: 2, label: 'Upper' }, { value: 3, label: 'Close' }], 'setTrackMode'),
    section_caption('Speed'),
    choices(tab, 'trackSpeed', [{ value: 0, label: 'Slow' }, { value: 1, label: 'Standard' }, { value: 2, label: 'Fast' }], 'setTrackSpeed'),
  );
  return panel;
}
