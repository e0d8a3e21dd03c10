// The page socket over a stand-in core: the frame channel a page names gets
// every binary message, in order and unchanged; a connection without the
// run's token or from another origin never opens.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { WebSocket } from 'ws';
import { remove_home, STAND_IN_APP, start_app, wait_for } from './harness.mjs';
import { inject_page_modules } from './page_tools.mjs';

let app;
before(async () => {
  app = await start_app({ executable: STAND_IN_APP });
  await inject_page_modules(app.page, {
    open_page_socket: ['page_socket', 'open_page_socket'],
    page_socket_address: ['bridge', 'page_socket_address'],
  });
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

const address = () => app.page.evaluate(() => window.page_socket_address());

// Across the WebSocket length forms (7-bit, 16-bit, 64-bit) and a run of small ones.
const SIZES = [1, 7, 125, 126, 65535, 65536, 300000, 2000000, ...Array.from({ length: 300 }, (_, i) => 1 + (i % 40))];

test('a page that names its channel gets every message on it, in order and unchanged', async () => {
  const result = await app.page.evaluate(async (sizes) => {
    const socket = await window.open_page_socket(await window.page_socket_address());
    const received = [];
    socket.onbinary = (message) => received.push(new Uint8Array(message));
    await socket.name_channel(41);
    const accepted = await window.__TAVRIN__.invoke('send_frames', { channel: '__CHANNEL__:41', sizes });
    const unnamed = await window.__TAVRIN__.invoke('send_frames', { channel: '__CHANNEL__:42', sizes: [3] });
    while (received.length < sizes.length) await new Promise((resolve) => setTimeout(resolve, 20));
    const wrong = received.findIndex(
      (bytes, i) => bytes.length !== sizes[i] || bytes.some((value, j) => value !== ((i * 31 + j) & 255)),
    );
    socket.close();
    return { accepted, unnamed, count: received.length, wrong };
  }, SIZES);
  assert.deepEqual(result, { accepted: SIZES.map(() => true), unnamed: [false], count: SIZES.length, wrong: -1 });
  // Once the socket has closed, its channel takes nothing.
  await wait_for('the closed socket to give up its channel', async () => {
    const accepted = await app.page.evaluate(() =>
      window.__TAVRIN__.invoke('send_frames', { channel: '__CHANNEL__:41', sizes: [3] }),
    );
    return accepted[0] === false;
  });
});

test('without the token, with a wrong one or from another origin the socket never opens', async () => {
  const { url, token } = await address();
  assert.match(url, /^ws:\/\/127\.0\.0\.1:\d+\/$/);
  assert.match(token, /^[0-9a-f]{32}$/);
  const from_page = await app.page.evaluate(
    (urls) =>
      Promise.all(
        urls.map(
          (target) =>
            new Promise((resolve) => {
              const socket = new WebSocket(target);
              socket.onopen = () => resolve('opened');
              socket.onclose = () => resolve('refused');
            }),
        ),
      ),
    [url, `${url}?token=${'0'.repeat(32)}`, `${url}?token=${token.slice(0, 31)}`, `${url}?token=${token}`],
  );
  assert.deepEqual(from_page, ['refused', 'refused', 'refused', 'opened']);

  const plain = (origin, with_token) =>
    new Promise((resolve) => {
      const socket = new WebSocket(with_token ? `${url}?token=${token}` : url, { origin });
      socket.on('open', () => {
        socket.close();
        resolve('opened');
      });
      socket.on('unexpected-response', (request, response) => resolve(response.statusCode));
      socket.on('error', () => resolve('error'));
    });
  assert.equal(await plain('https://example.com', true), 403);
  assert.equal(await plain(undefined, true), 403);
  assert.equal(await plain('tavrin://app', false), 403);
  assert.equal(await plain('tavrin://app', true), 'opened');
});
