// The clips window of one channel (fragment "#clips=" and the channel index).

export function build_clips_window(root: HTMLElement, index: number): void {
  const view = document.createElement('section');
  view.className = 'window-view clips-window';
  view.dataset.channel = String(index);
  const title = document.createElement('h1');
  title.textContent = `Clips — CAM ${index + 1}`;
  view.append(title);
  root.append(view);
}
