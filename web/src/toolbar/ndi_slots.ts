// The places of the NDI stage and thumbnails in the rack's NDI layouts,
// empty until the NDI view draws into them: nothing runs, nothing is drawn.
import { el } from '../widgets/dom';
import type { RackNdiView } from './rack_arrangement';

export function empty_ndi_view(): RackNdiView {
  return {
    stage: el('div', 'ndi-stage'),
    thumbnails: el('div', 'ndi-thumbs'),
    start: () => {},
    draw: () => {},
    stop: () => {},
  };
}
