// The system's context menu shows only on text inputs and text areas.
import { takes_text } from './text_fields';

export function install_context_menu_rule(target: Window): void {
  target.addEventListener(
    'contextmenu',
    (event) => {
      if (!takes_text(event.target)) event.preventDefault();
    },
    { capture: true },
  );
}
