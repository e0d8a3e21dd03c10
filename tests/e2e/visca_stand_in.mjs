// A VISCA camera on loopback speaking raw VISCA over UDP, for tests and
// measurements of the whole application: it answers every command with an
// acknowledgement and a completion (two datagrams), the exposure-mode inquiry
// (the channel's connection probe) with "full auto" and every other inquiry
// with a syntax error, and notes each datagram with the time it arrived.
import dgram from 'node:dgram';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { make_home } from './harness.mjs';

const ACK = Buffer.from([0x90, 0x41, 0xff]);
const COMPLETION = Buffer.from([0x90, 0x51, 0xff]);
const SYNTAX_ERROR = Buffer.from([0x90, 0x60, 0x02, 0xff]);
const EXPOSURE_MODE_INQUIRY = '81 09 04 39 FF';
const FULL_AUTO = Buffer.from([0x90, 0x50, 0x00, 0xff]);

/** Hex text of bytes as the camera's manuals write them: "81 01 06 01 0C 0A 03 01 FF". */
export const hex = (bytes) => [...bytes].map((b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');

export async function start_visca_stand_in() {
  const socket = dgram.createSocket('udp4');
  const received = [];
  const waiters = new Set();
  socket.on('message', (message, from) => {
    const at = process.hrtime.bigint();
    received.push({ hex: hex(message), at });
    for (const waiter of [...waiters]) waiter();
    const inquiry = message.length > 1 && message[1] === 0x09;
    const answers = !inquiry ? [ACK, COMPLETION] : hex(message) === EXPOSURE_MODE_INQUIRY ? [FULL_AUTO] : [SYNTAX_ERROR];
    for (const answer of answers) socket.send(answer, from.port, from.address);
  });
  await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
  return {
    port: socket.address().port,
    /** Every datagram so far: {hex, at} with `at` from process.hrtime.bigint(). */
    received,
    /** Resolves with the first datagram after index `from` whose text is `text`. */
    next(text, from = 0, timeout_ms = 10000) {
      return new Promise((resolve, reject) => {
        const look = () => {
          const found = received.slice(from).find((packet) => packet.hex === text);
          if (!found) return;
          waiters.delete(look);
          clearTimeout(timer);
          resolve(found);
        };
        const timer = setTimeout(() => {
          waiters.delete(look);
          reject(new Error(`no ${text} within ${timeout_ms} ms`));
        }, timeout_ms);
        waiters.add(look);
        look();
      });
    },
    close: () => new Promise((resolve) => socket.close(resolve)),
  };
}

/**
 * A fresh home for the application whose desk has channel 01 enabled as a
 * VISCA camera over raw UDP at the stand-in on `port`.
 */
export function home_with_visca_channel(port) {
  const home = make_home();
  const folder = path.join(home, 'config', 'com.kelmworks.tavrin2');
  mkdirSync(folder, { recursive: true });
  const channel = { id: 1, name: 'VISCA', host: '127.0.0.1', port, isEnabled: true, protocolKind: 'genericVisca', viscaTransport: 'rawUDP' };
  writeFileSync(path.join(folder, 'desk.json'), JSON.stringify({ channels: [channel] }));
  return home;
}
