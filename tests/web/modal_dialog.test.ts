// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { ModalDialog } from '../../web/src/modal_dialog';

afterEach(() => {
  document.body.innerHTML = '';
});

const overlays = (): NodeListOf<HTMLElement> => document.querySelectorAll('.modal-overlay');
const find = <T extends HTMLElement>(selector: string): T => document.querySelector<T>(selector)!;
const turn = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

function press(key: string): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
  (document.activeElement ?? document.body).dispatchEvent(event);
  return event;
}

function type_into(field: HTMLInputElement, text: string): void {
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

describe('ModalDialog', () => {
  it('shows two confirms one after the other, the second built only when the first has closed', async () => {
    const first = ModalDialog.confirm('Delete preset 3?');
    const second = ModalDialog.confirm('Start a new show?');
    await turn();
    expect(overlays()).toHaveLength(1);
    expect(find('.dialog-text').textContent).toBe('Delete preset 3?');
    find<HTMLButtonElement>('.dialog-ok').click();
    expect(await first).toBe(true);
    await turn();
    expect(overlays()).toHaveLength(1);
    expect(find('.dialog-text').textContent).toBe('Start a new show?');
    find<HTMLButtonElement>('.dialog-cancel').click();
    expect(await second).toBe(false);
    expect(overlays()).toHaveLength(0);
  });

  it('builds the dialog with its roles, classes and defaults, and texts as text', async () => {
    const answer = ModalDialog.confirm('<b>CAM 1</b>\nsecond line', { kind: 'error', danger: true, okLabel: 'Delete' });
    await turn();
    const dialog = find('.modal.dialog');
    expect(dialog.className).toBe('modal dialog error');
    expect(dialog.getAttribute('role')).toBe('alertdialog');
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(find('.dialog-title').textContent).toBe('Tavrin');
    expect(find('.dialog-text').textContent).toBe('<b>CAM 1</b>\nsecond line');
    expect(dialog.querySelector('b')).toBeNull();
    expect([...find('.dialog-buttons').children].map((b) => [b.className, b.textContent])).toEqual([
      ['dialog-cancel', 'Cancel'],
      ['dialog-ok danger', 'Delete'],
    ]);
    expect(document.activeElement).toBe(find('.dialog-ok'));
    press('Escape');
    expect(await answer).toBe(false);
  });

  it('keeps OK off until the trimmed field equals the word exactly', async () => {
    const answer = ModalDialog.confirm('Format the card?', { requireText: 'FORMAT' });
    await turn();
    const field = find<HTMLInputElement>('.dialog-confirm-input');
    const ok = find<HTMLButtonElement>('.dialog-ok');
    expect(field.placeholder).toBe('Type FORMAT to continue');
    expect(document.activeElement).toBe(field);
    expect(ok.disabled).toBe(true);
    type_into(field, 'format');
    expect(ok.disabled).toBe(true);
    expect(press('Enter').defaultPrevented).toBe(true);
    expect(overlays()).toHaveLength(1);
    type_into(field, '  FORMAT ');
    expect(ok.disabled).toBe(false);
    press('Enter');
    expect(await answer).toBe(true);
  });

  it('answers keys: Enter OK, Enter on a focused Cancel Cancel, Escape Cancel', async () => {
    const cases: [string, (() => void) | undefined, boolean][] = [
      ['Enter', undefined, true],
      ['Enter', () => find<HTMLButtonElement>('.dialog-cancel').focus(), false],
      ['Escape', undefined, false],
    ];
    for (const [key, before, expected] of cases) {
      const answer = ModalDialog.confirm('Replace the camera state?');
      await turn();
      before?.();
      const event = press(key);
      expect(event.defaultPrevented).toBe(true);
      expect(await answer).toBe(expected);
    }
  });

  it('closes an alert on a press beside it or Escape, never a confirm', async () => {
    const alert = ModalDialog.alert('Saved.');
    await turn();
    expect(find('.modal.dialog').getAttribute('role')).toBe('dialog');
    expect(document.querySelector('.dialog-cancel')).toBeNull();
    find('.modal.dialog').dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
    expect(overlays()).toHaveLength(1);
    find('.modal-overlay').dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
    await expect(alert).resolves.toBeUndefined();

    const confirm = ModalDialog.confirm('Delete the clip?');
    await turn();
    find('.modal-overlay').dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
    expect(overlays()).toHaveLength(1);
    press('Escape');
    expect(await confirm).toBe(false);

    const second_alert = ModalDialog.alert('Done.');
    await turn();
    press('Escape');
    await expect(second_alert).resolves.toBeUndefined();
    expect(overlays()).toHaveLength(0);
  });
});
