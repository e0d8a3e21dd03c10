// Dialogs wait in one queue: a test leaves none open for the next.
import { settle } from './fake_native';

/** Answers every open dialog with OK, the ones queued behind it too. */
export async function close_open_dialogs(): Promise<void> {
  for (let open = document.querySelector<HTMLButtonElement>('.dialog-ok'); open; open = document.querySelector('.dialog-ok')) {
    open.click();
    await settle();
  }
}
