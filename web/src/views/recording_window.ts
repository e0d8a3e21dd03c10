// The recording-settings window (fragment "#recording").

export function build_recording_window(root: HTMLElement): void {
  const view = document.createElement('section');
  view.className = 'window-view recording-window';
  const title = document.createElement('h1');
  title.textContent = 'Recording Settings';
  view.append(title);
  root.append(view);
}
