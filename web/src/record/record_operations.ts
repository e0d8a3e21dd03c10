// The record bar's operations, also run by menu commands and panel events:
// store and recall the camera state, roll or stop the armed cameras, and
// raise the alert of a camera that stopped recording by itself.
import { ModalDialog } from '../modal_dialog';
import { error_text } from '../settings/builders';
import type { PanelStore } from '../store';
import { armed_cameras, camera_state_names, camera_state_time, is_rolling, type RecordStore } from './record_rules';

const STORE_TITLE = 'Store Camera State';
const RECALL_TITLE = 'Recall Camera State';

/** Stores every online camera's settings in the desk, asking first when that replaces a stored state. */
export async function store_camera_state(store: PanelStore): Promise<void> {
  const stored = store.desk.cameraState;
  if (stored) {
    const replace = await ModalDialog.confirm(
      `Replace the camera state stored at ${camera_state_time(stored.takenAt)} (${camera_state_names(stored)}) with what the cameras show now?`,
      { title: STORE_TITLE, kind: 'warning', okLabel: 'Replace', cancelLabel: 'Cancel' },
    );
    if (!replace) return;
  }
  try {
    await store.store_camera_state();
  } catch (error) {
    await ModalDialog.alert(error_text(error), { title: STORE_TITLE, kind: 'error' });
  }
}

/** Sends the stored camera state back to the cameras, after a confirm; a show's offer may be declined with "Just load". */
export async function recall_camera_state(store: PanelStore, from_show = false): Promise<void> {
  const stored = store.desk.cameraState;
  if (!stored || stored.cameras.length === 0 || store.locked) return;
  const time = camera_state_time(stored.takenAt);
  const names = camera_state_names(stored);
  const n = stored.cameras.length;
  const send = await ModalDialog.confirm(
    from_show
      ? `This show has saved camera settings for ${n} camera${n === 1 ? '' : 's'} (${names}), stored ${time}. Send them to the cameras now?`
      : `Send the camera state stored at ${time} to ${names}? This changes the live picture.`,
    from_show
      ? { title: 'Camera settings in this show', kind: 'warning', okLabel: 'Send', cancelLabel: 'Just load' }
      : { title: RECALL_TITLE, kind: 'warning', okLabel: 'Send', cancelLabel: 'Cancel' },
  );
  if (!send) return;
  try {
    const { sent, skipped } = await store.recall_camera_state();
    if (skipped.length > 0) {
      const sent_text = sent.length > 0 ? sent.join(', ') : 'no cameras';
      await ModalDialog.alert(`Sent to ${sent_text}. Not online, so skipped: ${skipped.join(', ')}.`, { title: RECALL_TITLE, kind: 'warning' });
    }
  } catch (error) {
    await ModalDialog.alert(error_text(error), { title: RECALL_TITLE, kind: 'error' });
  }
}

/** Stops every armed online camera while one rolls, else starts them all. */
export function toggle_armed_recording(store: RecordStore & Pick<PanelStore, 'act'>): void {
  const on = !is_rolling(store);
  for (const index of armed_cameras(store)) void store.act(index, 'setRecording', on);
}

/** "{name} — recording stopped" in the alert stack on the page body, until its "×" is pressed. */
export function record_alert(store: RecordStore, index: number, body: HTMLElement = document.body): void {
  let stack = body.querySelector<HTMLElement>(':scope > .record-alerts');
  if (!stack) {
    stack = document.createElement('div');
    stack.className = 'record-alerts';
    body.append(stack);
  }
  const given = store.desk.channels[index]?.name ?? '';
  const name = given.trim() === '' ? `Camera ${index + 1}` : given;
  const alert = document.createElement('div');
  alert.className = 'record-alert';
  alert.setAttribute('role', 'alert');
  const text = document.createElement('span');
  text.textContent = `${name} — recording stopped`;
  const dismiss = document.createElement('button');
  dismiss.type = 'button';
  dismiss.className = 'record-alert-dismiss';
  dismiss.textContent = '×';
  dismiss.title = 'Dismiss';
  dismiss.addEventListener('click', () => alert.remove());
  alert.append(text, dismiss);
  stack.append(alert);
}
