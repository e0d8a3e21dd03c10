// The settings dialog's remote-control port: on or off, its port, the
// listener's status and where Companion should point. Every change is sent at once.
import { port_field, rewrite_unless_focused } from './builders';
import { control_help_text, control_status_text } from './section_texts';
import type { PanelStore } from '../store';
import type { ControlConfig } from '../store/native_types';
import { current_control_config } from '../tables/catalogues';
import { el, spacer, type RedrawList } from '../widgets/dom';

// A rejection shows nothing: the desk keeps the record as the operator set it.
function set_control(store: PanelStore, change: Partial<ControlConfig>): void {
  store.set_control({ ...current_control_config(store.desk), ...change }).catch(() => {});
}

export function ControlPortSection(refreshers: RedrawList, store: PanelStore): HTMLDivElement {
  const section = el('div', 'column settings-section');
  const row = el('div', 'row tally-row');
  const on = el('button', 'switch');
  on.type = 'button';
  on.addEventListener('click', () => set_control(store, { enabled: !current_control_config(store.desk).enabled }));
  const port = port_field('9110', (parsed) => set_control(store, { port: parsed }));
  const status = el('span', 'tally-status-text');
  row.append(el('span', 'section-caption', 'Remote Control (Companion)'), on, el('span', 'section-caption', 'Port'), port, spacer(), status);
  const help = el('p', 'settings-intro');
  section.append(row, help);

  refreshers.push(() => {
    const config = current_control_config(store.desk);
    on.classList.toggle('on', config.enabled);
    port.disabled = !config.enabled;
    rewrite_unless_focused(port, String(config.port));
    status.textContent = control_status_text(config, store.control);
    help.textContent = control_help_text(config, store.control);
  });
  return section;
}
