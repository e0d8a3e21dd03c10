// The page socket: the loopback WebSocket that carries the page's frame
// channel (binary messages: NDI pictures and levels). It needs nothing of the
// window, so a Worker can open it with the address the page got from
// page_socket_address() (bridge.ts).

/** Where the page socket listens and the token it asks for. */
export interface PageSocketAddress {
  url: string;
  token: string;
}

/** An open page socket. */
export interface PageSocket {
  /** Receives every binary message of the named channel, in order. */
  onbinary: (message: ArrayBuffer) => void;
  /**
   * Names the PageChannel whose messages this socket receives (the one passed
   * as `onFrame`); resolves once the shell takes messages for it.
   */
  name_channel(id: number): Promise<void>;
  close(): void;
}

/** Opens the socket; rejects when the shell refuses it or it closes first. */
export function open_page_socket(address: PageSocketAddress): Promise<PageSocket> {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`${address.url}?token=${encodeURIComponent(address.token)}`);
    socket.binaryType = 'arraybuffer';
    const naming = new Map<number, () => void>();
    const opened: PageSocket = {
      onbinary: () => {},
      name_channel: (id) =>
        new Promise((named) => {
          naming.set(id, named);
          socket.send(JSON.stringify({ channel: id }));
        }),
      close: () => socket.close(),
    };
    socket.onmessage = (event) => {
      if (event.data instanceof ArrayBuffer) return opened.onbinary(event.data);
      const { channel } = JSON.parse(event.data as string) as { channel?: number };
      if (channel === undefined) return;
      naming.get(channel)?.();
      naming.delete(channel);
    };
    socket.onopen = () => resolve(opened);
    socket.onclose = () => reject(new Error('the page socket closed before it opened'));
  });
}
