// A VISCA camera on loopback speaking raw VISCA over UDP, for tests and
// measurements of the whole application. It answers every command with an
// acknowledgement and a completion (two datagrams); an inquiry
// (81 09 04 <code> FF) with the completion payload set for it, or a syntax
// error when none is; and it notes each datagram with the time it arrived
// and the time it was answered, which may be late for a chosen packet.
// Like a camera, a direct setting (81 01 04 <code> <payload> FF) changes what
// the inquiry of the same code reads back afterwards.
import dgram from 'node:dgram';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { make_home, remove_home, start_app } from './harness.mjs';

const ACK = Buffer.from([0x90, 0x41, 0xff]);
const COMPLETION = Buffer.from([0x90, 0x51, 0xff]);
const SYNTAX_ERROR = Buffer.from([0x90, 0x60, 0x02, 0xff]);

/** Hex text of bytes as the camera's manuals write them: "81 01 06 01 0C 0A 03 01 FF". */
export const hex = (bytes) => [...bytes].map((b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');

/** The exposure-mode inquiry, the channel's connection probe. */
export const EXPOSURE_MODE_INQUIRY = '81 09 04 39 FF';

// The text of the inquiry a direct setting `packet` answers to, if it is one.
function inquiry_of_setting(packet) {
  if (packet.length < 5 || packet[0] !== 0x81 || packet[1] !== 0x01 || packet[2] !== 0x04) return undefined;
  return hex([0x81, 0x09, 0x04, packet[3], 0xff]);
}

/**
 * Starts the camera on 127.0.0.1 at `port` (a free one when 0). `answers`
 * maps an inquiry's text to its completion payload; the exposure-mode
 * inquiry reads "full auto" unless `answers` says otherwise.
 */
export async function start_visca_stand_in({ answers = {}, port = 0 } = {}) {
  const payloads = new Map([[EXPOSURE_MODE_INQUIRY, [0x00]], ...Object.entries(answers)]);
  const socket = dgram.createSocket('udp4');
  const received = [];
  const waiters = new Set();
  const reply = (packet) => {
    if (packet.length > 1 && packet[1] === 0x09) {
      const payload = payloads.get(hex(packet));
      return [payload ? Buffer.from([0x90, 0x50, ...payload, 0xff]) : SYNTAX_ERROR];
    }
    const inquiry = inquiry_of_setting(packet);
    const known = inquiry && payloads.get(inquiry);
    if (known && known.length === packet.length - 5) payloads.set(inquiry, [...packet.subarray(4, -1)]);
    return [ACK, COMPLETION];
  };
  const delays = new Map();
  let closed = false;
  socket.on('message', (packet, from) => {
    const entry = { hex: hex(packet), at: process.hrtime.bigint() };
    received.push(entry);
    for (const waiter of [...waiters]) waiter();
    const send = () => {
      if (closed) return;
      entry.replied_at = process.hrtime.bigint();
      for (const datagram of reply(packet)) socket.send(datagram, from.port, from.address);
    };
    const delay = delays.get(entry.hex);
    if (delay) setTimeout(send, delay);
    else send();
  });
  await new Promise((resolve, reject) => {
    socket.once('error', reject);
    socket.bind(port, '127.0.0.1', resolve);
  });
  return {
    port: socket.address().port,
    /**
     * Every datagram so far: {hex, at, replied_at}, the times from
     * process.hrtime.bigint(); `replied_at` once the reply went out.
     */
    received,
    /** From now on the reply to the packet `text` goes out `ms` late. */
    delay(text, ms) {
      delays.set(text, ms);
    },
    /** From now on the inquiry `text` reads back `payload`. */
    answer(text, payload) {
      payloads.set(text, payload);
    },
    /** Resolves with the first datagram from index `from` on whose text is `text` (or passes `text`, a function). */
    next(text, from = 0, timeout_ms = 10000) {
      const matches = typeof text === 'function' ? text : (packet) => packet === text;
      return new Promise((resolve, reject) => {
        const look = () => {
          const found = received.slice(from).find((packet) => matches(packet.hex));
          if (!found) return;
          waiters.delete(look);
          clearTimeout(timer);
          resolve(found);
        };
        const timer = setTimeout(() => {
          waiters.delete(look);
          reject(new Error(`no ${typeof text === 'function' ? 'matching packet' : text} within ${timeout_ms} ms`));
        }, timeout_ms);
        waiters.add(look);
        look();
      });
    },
    close: () => {
      closed = true;
      return new Promise((resolve) => socket.close(resolve));
    },
  };
}

/**
 * A fresh home for the application whose desk has channel 01 enabled as a
 * VISCA camera over raw UDP at the stand-in on `port`, of the protocol kind
 * `protocolKind` (one that speaks VISCA).
 */
export function home_with_visca_channel(port, { protocolKind = 'genericVisca' } = {}) {
  return home_with_visca_channels([port], { protocolKind });
}

/** A home whose desk has one raw-UDP VISCA channel per port, in order. */
export function home_with_visca_channels(ports, { protocolKind = 'genericVisca' } = {}) {
  const home = make_home();
  const folder = path.join(home, 'config', 'com.kelmworks.tavrin2');
  mkdirSync(folder, { recursive: true });
  const channels = ports.map((port, i) => ({
    id: i + 1, name: ports.length === 1 ? 'VISCA' : `VISCA ${i + 1}`, host: '127.0.0.1', port, isEnabled: true,
    protocolKind, viscaTransport: 'rawUDP',
  }));
  writeFileSync(path.join(folder, 'desk.json'), JSON.stringify({ channels }));
  return home;
}

/**
 * A camera stand-in with `answers` and the application with channel 01 on it
 * (of the protocol kind `protocolKind`), once the channel's strip shows it
 * online: {camera, app}.
 */
export async function start_visca_channel_app({ answers, protocolKind } = {}) {
  const camera = await start_visca_stand_in({ answers });
  const app = await start_app({ home: home_with_visca_channel(camera.port, { protocolKind }) });
  await app.page.waitForFunction(() => document.querySelector('.strip[data-index="0"] .status-dot')?.dataset.status === 'online', null, {
    timeout: 30000,
  });
  return { camera, app };
}

/** Stops what start_visca_channel_app started, as far as it got. */
export async function stop_visca_channel_app({ camera, app }) {
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  await camera?.close();
}
