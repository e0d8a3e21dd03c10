// The Data tab of a channel strip: the camera link's diagnostics, read-only.
// Built once into the strip's pane; every redraw refreshes its values from
// the channel's published state.
import { column, divider, el, section_caption, type RedrawList } from '../widgets/dom';
import { FeedbackRow } from '../widgets/readouts';
import { link_lines, READING_ROWS, reading_lines, type ReadingLine } from './data_rows';
import type { StripStore } from './strip_types';

/** Builds the Data tab into `pane`; its updates join the strip's redraw list. */
export function build_data_tab(pane: HTMLElement, store: StripStore, index: number, scope: RedrawList): void {
  const state = () => store.states[index];
  let lines: ReadingLine[] = reading_lines(state());
  let links = link_lines(state());
  scope.push(() => {
    lines = reading_lines(state());
    links = link_lines(state());
  });

  const readings = READING_ROWS.map((row, at) =>
    FeedbackRow(scope, { name: row.name, value: () => lines[at].value, unsupported: () => lines[at].unsupported }),
  );

  // Readings the camera answered that no row of the table shows, each on a row of its own.
  const others = column('fb-others');
  const others_scope: RedrawList = [];
  const other = (at: number): ReadingLine | undefined => lines[READING_ROWS.length + at];
  const draw_others = (): void => {
    const count = lines.length - READING_ROWS.length;
    for (let at = others.children.length; at < count; at += 1) {
      others.append(
        FeedbackRow(others_scope, {
          name: () => other(at)?.name ?? '',
          value: () => other(at)?.value ?? '',
          unsupported: () => other(at)?.unsupported ?? false,
        }),
      );
    }
    [...others.children].forEach((line, at) => ((line as HTMLElement).hidden = at >= count));
    for (const update of others_scope) update();
  };
  draw_others();
  scope.push(draw_others);

  const link = links.map(([name], at) => FeedbackRow(scope, { name, value: () => links[at][1] }));

  const bytes_caption = section_caption('Last reply bytes');
  const bytes = el('div', 'fb-bytes');
  const error_caption = section_caption('Last error');
  const error = el('div', 'fb-error');
  const draw_last = (): void => {
    const hex = state().diagnostics.lastReplyHex;
    const last_error = state().lastError ?? '';
    bytes.textContent = hex;
    bytes_caption.hidden = bytes.hidden = hex === '';
    error.textContent = last_error;
    error_caption.hidden = error.hidden = last_error === '';
  };
  draw_last();
  scope.push(draw_last);

  const list = column('data-list');
  list.append(...readings, others, divider(), ...link, bytes_caption, bytes, error_caption, error);
  pane.append(list);
}
