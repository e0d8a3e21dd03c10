// The system's context menu shows only on text inputs and text areas.

const TEXT_INPUT_TYPES = new Set(['text', 'search', 'url', 'tel', 'email', 'password', 'number']);

function takes_text(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && TEXT_INPUT_TYPES.has(target.type);
}

export function install_context_menu_rule(target: Window): void {
  target.addEventListener(
    'contextmenu',
    (event) => {
      if (!takes_text(event.target)) event.preventDefault();
    },
    { capture: true },
  );
}
