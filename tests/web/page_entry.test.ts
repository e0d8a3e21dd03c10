// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke_native, listen_event } from '../../web/src/bridge';
import { install_context_menu_rule } from '../../web/src/context_menu';
import { PanelStore, shell_native } from '../../web/src/store';
import { build_main_panel } from '../../web/src/views/main_panel';

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('without a native side', () => {
  it('rejects commands and subscriptions', async () => {
    await expect(invoke_native('get_desk')).rejects.toThrow('native bridge');
    await expect(listen_event('tally', () => {})).rejects.toThrow('native bridge');
  });

  it('still builds the main panel with eight offline strips, four a page, and warns "no backend:"', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const root = document.createElement('div');
    await build_main_panel(root, new PanelStore(shell_native));
    expect(warn).toHaveBeenCalledWith('no backend:', expect.anything());
    const names = (): (string | null)[] => [...root.querySelectorAll('.channel-name')].map((e) => e.textContent);
    expect(names()).toEqual(['CAM 1', 'CAM 2', 'CAM 3', 'CAM 4']);
    expect(root.querySelectorAll('.status-dot[data-status="offline"]')).toHaveLength(4);
    root.querySelectorAll<HTMLButtonElement>('.page-group button')[1].click();
    expect(names()).toEqual(['CAM 5', 'CAM 6', 'CAM 7', 'CAM 8']);
    expect(error).toHaveBeenCalledWith('could not listen to "selected":', expect.anything());
  });
});

describe('context menu rule', () => {
  it('keeps the menu on text inputs and text areas only', () => {
    install_context_menu_rule(window);
    const fields: [HTMLElement, boolean][] = [
      [Object.assign(document.createElement('input'), { type: 'text' }), false],
      [document.createElement('textarea'), false],
      [Object.assign(document.createElement('input'), { type: 'checkbox' }), true],
      [document.createElement('div'), true],
    ];
    for (const [element, suppressed] of fields) {
      document.body.append(element);
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      element.dispatchEvent(event);
      expect(event.defaultPrevented, element.outerHTML).toBe(suppressed);
    }
  });
});
