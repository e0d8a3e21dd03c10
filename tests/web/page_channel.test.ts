import { describe, expect, it } from 'vitest';
import { PageChannel, type ShellInterface } from '../../web/src/bridge';

// Only the callback registry of the page interface matters to a channel.
function fake_shell() {
  const unregistered: number[] = [];
  const shell = {
    registerCallback: () => 41,
    unregisterCallback: (id: number) => unregistered.push(id),
  } as unknown as ShellInterface;
  return { shell, unregistered };
}

function channel_with_log() {
  const { shell, unregistered } = fake_shell();
  const channel = new PageChannel(shell);
  const seen: unknown[] = [];
  channel.onmessage = (message) => seen.push(message);
  return { channel, seen, unregistered };
}

describe('PageChannel', () => {
  it('hands messages over in index order however they arrive', () => {
    const { channel, seen, unregistered } = channel_with_log();
    channel.receive({ index: 2, message: 'c' });
    channel.receive({ index: 0, message: 'a' });
    expect(seen).toEqual(['a']);
    channel.receive({ index: 1, message: 'b' });
    expect(seen).toEqual(['a', 'b', 'c']);
    expect(unregistered).toEqual([]);
  });

  it('unregisters on an end marker only after the last message', () => {
    const { channel, seen, unregistered } = channel_with_log();
    channel.receive({ index: 0, message: 'a' });
    channel.receive({ index: 2, end: true });
    expect(unregistered).toEqual([]);
    channel.receive({ index: 1, message: 'b' });
    expect(seen).toEqual(['a', 'b']);
    expect(unregistered).toEqual([41]);
  });

  it('unregisters at once on an end marker in order', () => {
    const { channel, unregistered } = channel_with_log();
    channel.receive({ index: 0, end: true });
    expect(unregistered).toEqual([41]);
  });

  it('its owner closes it: unregistered once, whatever follows', () => {
    const { channel, unregistered } = channel_with_log();
    channel.close();
    channel.close();
    channel.receive({ index: 0, end: true });
    expect(unregistered).toEqual([41]);
  });

  it('stands for its callback id in command arguments', () => {
    const { channel } = channel_with_log();
    expect(JSON.stringify({ onFrame: channel })).toBe('{"onFrame":"__CHANNEL__:41"}');
  });
});
