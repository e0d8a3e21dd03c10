// The page's bridge to the native side: commands, events, the binary channel
// and the few shell operations the page uses. Everything goes through the
// page interface that the shell puts into every page of the application
// origin; a page served without the shell has none, and every call rejects.

import type { PageSocketAddress } from './page_socket';

/** One event as the shell delivers it to a listener. */
export interface NativeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

/** Options of the open and save file dialogs. */
export interface DialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: { name: string; extensions: string[] }[];
  multiple?: boolean;
  directory?: boolean;
}

/** The page interface as the shell injects it (see src/shell/page_interface.js). */
export interface ShellInterface {
  invoke(command: string, args: object): Promise<unknown>;
  registerCallback(callback: (message: unknown) => void, once: boolean): number;
  unregisterCallback(id: number): void;
  event: {
    listen(event: string, handlerId: number): Promise<number>;
    unlisten(event: string, listenerId: number): Promise<void>;
  };
  app: { getName(): Promise<string>; getVersion(): Promise<string> };
  dialog: {
    open(options: DialogOptions): Promise<string | string[] | null>;
    save(options: DialogOptions): Promise<string | null>;
  };
  opener: { openUrl(url: string): Promise<void> };
  window: { setFullscreen(on: boolean): Promise<void>; isFullscreen(): Promise<boolean> };
  socket: { address(): Promise<PageSocketAddress> };
  menu: { run(id: string): Promise<void> };
}

declare global {
  interface Window {
    __TAVRIN__?: ShellInterface;
  }
}

function shell(): ShellInterface {
  const found = window.__TAVRIN__;
  if (!found) throw new Error('the native bridge is not available');
  return found;
}

// Runs an operation of the page interface; a missing shell becomes a rejection.
function through<T>(operation: (s: ShellInterface) => Promise<T>): Promise<T> {
  try {
    return operation(shell());
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Calls a native command; resolves with its JSON reply, rejects with its error text. */
export function invoke_native<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return through((s) => s.invoke(command, args) as Promise<T>);
}

/** Subscribes to a native event from any window; resolves with the unsubscribe operation. */
export function listen_event<T = unknown>(
  event: string,
  handler: (event: NativeEvent<T>) => void,
): Promise<() => void> {
  return through(async (s) => {
    const handlerId = s.registerCallback((message) => handler(message as NativeEvent<T>), false);
    let listenerId: number;
    try {
      listenerId = await s.event.listen(event, handlerId);
    } catch (error) {
      s.unregisterCallback(handlerId);
      throw error;
    }
    return () => {
      s.unregisterCallback(handlerId);
      s.event.unlisten(event, listenerId).catch(() => {});
    };
  });
}

/** Writes a line to the shared native log; failures are ignored. */
export function ndi_log(line: string): void {
  invoke_native('ndi_log', { line }).catch(() => {});
}

export const app_name = (): Promise<string> => through((s) => s.app.getName());
export const app_version = (): Promise<string> => through((s) => s.app.getVersion());
export const open_dialog = (options: DialogOptions): Promise<string | string[] | null> =>
  through((s) => s.dialog.open(options));
export const save_dialog = (options: DialogOptions): Promise<string | null> =>
  through((s) => s.dialog.save(options));
export const open_url = (url: string): Promise<void> => through((s) => s.opener.openUrl(url));
export const set_fullscreen = (on: boolean): Promise<void> => through((s) => s.window.setFullscreen(on));
export const is_fullscreen = (): Promise<boolean> => through((s) => s.window.isFullscreen());
/** Hands a shortcut's menu command to the shell, which runs it as a picked menu item. */
export const run_menu_item = (id: string): Promise<void> => through((s) => s.menu.run(id));
/** Where the page socket listens; hand it to open_page_socket (page_socket.ts), in a Worker too. */
export const page_socket_address = (): Promise<PageSocketAddress> => through((s) => s.socket.address());

/** One delivery on a channel: a message, or the end marker after the last one. */
export type ChannelDelivery = { index: number; message: unknown } | { index: number; end: true };

/**
 * The page's end of a shell channel. The shell may deliver out of order; the
 * handler sees every message once, in index order, and the channel
 * unregisters itself after the last one, or when its owner closes it.
 */
export class PageChannel {
  onmessage: (message: unknown) => void = () => {};
  readonly id: number;
  #next = 0;
  #held = new Map<number, unknown>();
  #end: number | undefined;
  #closed = false;
  #shell: ShellInterface;

  constructor(shellInterface: ShellInterface = shell()) {
    this.#shell = shellInterface;
    this.id = shellInterface.registerCallback((delivery) => this.receive(delivery as ChannelDelivery), false);
  }

  receive(delivery: ChannelDelivery): void {
    if ('end' in delivery) {
      if (delivery.index === this.#next) this.close();
      else this.#end = delivery.index;
      return;
    }
    if (delivery.index !== this.#next) {
      this.#held.set(delivery.index, delivery.message);
      return;
    }
    this.onmessage(delivery.message);
    this.#next += 1;
    while (this.#held.has(this.#next)) {
      const message = this.#held.get(this.#next);
      this.#held.delete(this.#next);
      this.onmessage(message);
      this.#next += 1;
    }
    if (this.#next === this.#end) this.close();
  }

  /** In a command's arguments the channel stands for its callback id. */
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }

  /** Unregisters the channel's callback once; nothing sent to it afterwards is heard. */
  close(): void {
    if (this.#closed) return;
    this.#closed = true;
    this.#shell.unregisterCallback(this.id);
  }
}
