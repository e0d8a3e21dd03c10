// Small element builders of the settings dialog and its sections.
import { parse_port } from './working_copy';
import { el } from '../widgets/dom';

/** A text input; every keystroke hands the whole text to `on_input`. */
export function text_field(value: string, placeholder: string, on_input: (text: string) => void, className?: string): HTMLInputElement {
  const field = el('input', className);
  field.type = 'text';
  field.value = value;
  field.placeholder = placeholder;
  field.spellcheck = false;
  field.addEventListener('input', () => on_input(field.value));
  return field;
}

/** A text input that hands its text to `on_commit` when an edit is committed (Enter or leaving the field). */
export function committed_field(placeholder: string, on_commit: (text: string) => void, className?: string): HTMLInputElement {
  const field = el('input', className);
  field.type = 'text';
  field.placeholder = placeholder;
  field.spellcheck = false;
  field.addEventListener('change', () => on_commit(field.value));
  return field;
}

/** A port field ("mono tally-port"): a committed text reaches `on_port` only when it is a port. */
export function port_field(placeholder: string, on_port: (port: number) => void): HTMLInputElement {
  return committed_field(
    placeholder,
    (text) => {
      const port = parse_port(text);
      if (port !== null) on_port(port);
    },
    'mono tally-port',
  );
}

/** Writes `value` into the field unless it is being edited. */
export function rewrite_unless_focused(field: HTMLInputElement, value: string): void {
  if (!has_focus(field)) field.value = value;
}

export function option(value: string, text: string, disabled = false): HTMLOptionElement {
  const element = el('option', undefined, text);
  element.value = value;
  element.disabled = disabled;
  return element;
}

export function text_button(text: string, on_click: () => void, active = false): HTMLButtonElement {
  const button = el('button', active ? 'console compact text-button active' : 'console compact text-button', text);
  button.type = 'button';
  button.addEventListener('click', () => {
    if (!button.disabled) on_click();
  });
  return button;
}

/** Whether the field is being edited: refreshers leave it alone then. */
export function has_focus(element: HTMLElement): boolean {
  return element.ownerDocument.activeElement === element;
}

/** The text of a rejection: the native error text, or the error's message. */
export function error_text(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
