// The settings dialog's fixed notice about NDI.
import { NDI_NOTICE } from './section_texts';
import { el } from '../widgets/dom';

export function NdiNoticeSection(): HTMLDivElement {
  const section = el('div', 'row settings-section');
  section.append(el('span', 'section-caption', 'NDI'), el('p', 'tally-help', NDI_NOTICE));
  return section;
}
