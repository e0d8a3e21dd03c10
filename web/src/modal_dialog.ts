// The page's own alert and confirm dialogs. Requests wait in one queue and are
// shown one at a time in the order they were made; texts enter as text only.

export interface ModalDialogOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  okLabel?: string;
  cancelLabel?: string;
  /** OK in the danger style. */
  danger?: boolean;
  /** A word the user must type before OK works. */
  requireText?: string;
}

let queue: Promise<unknown> = Promise.resolve();

function enqueue<T>(show: () => Promise<T>): Promise<T> {
  const turn = queue.then(show);
  queue = turn.catch(() => undefined);
  return turn;
}

function button(className: string, text: string): HTMLButtonElement {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = className;
  element.textContent = text;
  return element;
}

function show(text: string, options: ModalDialogOptions, confirm: boolean): Promise<boolean> {
  return new Promise((resolve) => {
    const overlay = document.createElement('div');
    overlay.className = 'modal-overlay dialog-overlay';
    const dialog = document.createElement('div');
    dialog.className = `modal dialog ${options.kind ?? 'info'}`;
    dialog.setAttribute('role', confirm ? 'alertdialog' : 'dialog');
    dialog.setAttribute('aria-modal', 'true');
    const title = document.createElement('div');
    title.className = 'dialog-title';
    title.textContent = options.title ?? 'Tavrin';
    const body = document.createElement('div');
    body.className = 'dialog-text';
    body.textContent = text;
    dialog.append(title, body);

    const word = options.requireText;
    let field: HTMLInputElement | undefined;
    if (word !== undefined) {
      field = document.createElement('input');
      field.type = 'text';
      field.className = 'dialog-confirm-input';
      field.placeholder = `Type ${word} to continue`;
      field.autocomplete = 'off';
      field.spellcheck = false;
      dialog.append(field);
    }
    const word_typed = (): boolean => field === undefined || field.value.trim() === word;

    const buttons = document.createElement('div');
    buttons.className = 'dialog-buttons';
    const cancel = confirm ? button('dialog-cancel', options.cancelLabel ?? 'Cancel') : undefined;
    const ok = button(options.danger ? 'dialog-ok danger' : 'dialog-ok', options.okLabel ?? 'OK');
    if (cancel) buttons.append(cancel);
    buttons.append(ok);
    dialog.append(buttons);
    overlay.append(dialog);

    let open = true;
    const close = (answer: boolean): void => {
      if (!open) return;
      open = false;
      window.removeEventListener('keydown', on_key, { capture: true });
      overlay.remove();
      resolve(answer);
    };
    const answer_ok = (): void => {
      if (word_typed()) close(true);
    };
    // Enter answers what the focused button says: Cancel when Cancel has the focus.
    const on_key = (event: KeyboardEvent): void => {
      if (event.key !== 'Escape' && event.key !== 'Enter') return;
      event.preventDefault();
      event.stopPropagation();
      if (event.key === 'Escape' || (cancel !== undefined && document.activeElement === cancel)) close(false);
      else answer_ok();
    };
    window.addEventListener('keydown', on_key, { capture: true });

    const check_word = (): void => {
      ok.disabled = !word_typed();
    };
    field?.addEventListener('input', check_word);
    check_word();
    ok.addEventListener('click', answer_ok);
    cancel?.addEventListener('click', () => close(false));
    overlay.addEventListener('pointerdown', (event) => {
      if (!confirm && event.target === overlay) close(true);
    });

    document.body.append(overlay);
    (field ?? ok).focus();
  });
}

export const ModalDialog = {
  /** Shows `text` with a single OK button; resolves when it closes. */
  alert(text: string, options: ModalDialogOptions = {}): Promise<void> {
    return enqueue(() => show(text, options, false)).then(() => undefined);
  },
  /** Asks with Cancel and OK; resolves true for OK and false for Cancel. */
  confirm(text: string, options: ModalDialogOptions = {}): Promise<boolean> {
    return enqueue(() => show(text, options, true));
  },
};
