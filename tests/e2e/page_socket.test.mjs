// The page socket over a stand-in core: the frame channel a page names gets
// every binary message, in order and unchanged, except pictures a newer one
// of their stream replaced while they waited for a slow reader; a connection
// without the run's token or from another origin never opens.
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

const address = () => app.page.evaluate(() => window.__TAVRIN__.socket.address());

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

// A plain client of the page socket; `calls` are sent once it is open.
function plain_client(url, token, origin = 'tavrin://app') {
  const socket = new WebSocket(`${url}?token=${token}`, { origin });
  const replies = [];
  socket.on('message', (data, binary) => {
    if (!binary) replies.push(JSON.parse(data.toString()));
  });
  const opened = new Promise((resolve) => {
    socket.on('open', () => resolve(true));
    socket.on('unexpected-response', () => resolve(false));
    socket.on('error', () => resolve(false));
  });
  const closed = new Promise((resolve) => socket.on('close', resolve));
  return { socket, replies, opened, closed };
}

test('a reader slower than the pictures gets the newest picture of each stream and every other message', async () => {
  const { url, token } = await address();
  const reader = plain_client(url, token);
  assert.equal(await reader.opened, true);
  const received = [];
  reader.socket.on('message', (data, binary) => {
    if (binary) received.push(Buffer.from(data));
  });
  reader.socket.send(JSON.stringify({ channel: 43 }));
  await wait_for('the channel to be named', () => reader.replies.some((reply) => reply.channel === 43));
  // Far more pictures than the loopback connection's buffers hold while the
  // reader reads nothing.
  reader.socket.pause();
  const [rounds, size, streams] = [150, 200000, [0, 5]];
  const refused = await app.page.evaluate(
    (args) => window.__TAVRIN__.invoke('send_pictures', { channel: '__CHANNEL__:43', ...args }),
    { rounds, size, streams },
  );
  assert.equal(refused, 0);
  reader.socket.resume();
  const round_of = (bytes) => bytes.readUInt32LE(1);
  await wait_for('the last round', () => received.some((bytes) => bytes[0] === 9 && round_of(bytes) === rounds - 1));
  reader.socket.close();

  const others = received.filter((bytes) => bytes[0] === 9);
  assert.deepEqual(others.map(round_of), Array.from({ length: rounds }, (_, round) => round), 'every other message, in order');
  for (const stream of streams) {
    const pictures = received.filter((bytes) => bytes[0] === stream);
    const sent_rounds = pictures.map(round_of);
    assert.equal(sent_rounds.at(-1), rounds - 1, 'the newest picture arrives');
    assert.ok(sent_rounds.length < rounds, 'pictures that waited were replaced');
    assert.ok(sent_rounds.every((round, i) => i === 0 || round > sent_rounds[i - 1]), 'newer pictures only');
    const unchanged = (bytes) => bytes.length === size && bytes.subarray(5).every((value, j) => value === ((round_of(bytes) + j + 5) & 255));
    assert.ok(pictures.every(unchanged), 'each picture unchanged');
  }
});

test("a new document's calls reach the core in order, the later ones off the window's thread", async () => {
  // Calls from the moment the new document can make them: those made while
  // its socket opens go over the WebChannel, the later ones over the socket.
  await app.page.evaluate(() => window.__TAVRIN__.invoke('marks'));
  await app.page.reload({ waitUntil: 'commit' });
  await app.page.evaluate(async () => {
    while (window.__TAVRIN__ === undefined) await new Promise((resolve) => setTimeout(resolve, 0));
    for (let i = 0; i < 400; i += 1) {
      window.__TAVRIN__.invoke('mark', { i });
      if (i % 10 === 9) await new Promise((resolve) => setTimeout(resolve, 2));
    }
  });
  const marks = [];
  await wait_for('every call to arrive', async () => {
    marks.push(...(await app.page.evaluate(() => window.__TAVRIN__.invoke('marks'))));
    return marks.length >= 400;
  });
  assert.deepEqual(
    marks.map(([i]) => i),
    Array.from({ length: 400 }, (_, i) => i),
  );
  const on_main = marks.map(([, main]) => main);
  assert.equal(on_main.at(-1), false, 'the last calls came over the page socket');
  assert.deepEqual(on_main, [...on_main].sort((a, b) => Number(b) - Number(a)), 'no call over the WebChannel after the switch');
});

test('while the page socket is closed calls go over the WebChannel, in order, until it opens again', async () => {
  await app.page.evaluate(() => window.__TAVRIN__.invoke('marks'));
  const count = await app.page.evaluate(async () => {
    // The page interface's own socket, caught as it sends the first call;
    // a send on any other socket is the new one's.
    const send = WebSocket.prototype.send;
    let used = null;
    let reopened = false;
    WebSocket.prototype.send = function (data) {
      used ??= this;
      reopened ||= this !== used;
      return send.call(this, data);
    };
    await window.__TAVRIN__.invoke('mark', { i: 0 });
    const closed = new Promise((resolve) => used.addEventListener('close', resolve));
    used.close();
    await closed;
    // Across the page interface's wait before it opens a new socket, and on.
    const calls = [];
    let i = 1;
    for (; !reopened && i < 6000; i += 1) {
      calls.push(window.__TAVRIN__.invoke('mark', { i }));
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    for (const end = i + 50; i < end; i += 1) calls.push(window.__TAVRIN__.invoke('mark', { i }));
    WebSocket.prototype.send = send;
    await Promise.all(calls);
    return i;
  });
  const marks = await app.page.evaluate(() => window.__TAVRIN__.invoke('marks'));
  assert.deepEqual(
    marks.map(([i]) => i),
    Array.from({ length: count }, (_, i) => i),
  );
  const paths = marks.map(([, main]) => (main ? 'W' : 'S')).join('');
  assert.match(paths, /^SW+S+$/, 'the socket, the WebChannel while it was closed, then the new socket');
});

test('a plain client with the token and origin may call; one without either opens nothing and changes nothing', async () => {
  const { url, token } = await address();
  await app.page.evaluate(() => window.__TAVRIN__.invoke('script', { command: 'get_desk', reply: { ok: 1 } }));
  await app.page.evaluate(() => window.__TAVRIN__.invoke('recorded'));
  for (const [with_token, origin] of [
    ['0'.repeat(32), 'tavrin://app'],
    [token, 'https://example.com'],
    [token, 'http://127.0.0.1:1420'],
  ]) {
    const client = plain_client(url, with_token, origin);
    assert.equal(await client.opened, false);
  }
  assert.deepEqual(await app.page.evaluate(() => window.__TAVRIN__.invoke('recorded')), []);

  const client = plain_client(url, token);
  assert.equal(await client.opened, true);
  client.socket.send(JSON.stringify({ call: 7, command: 'get_desk', args: { a: 1 } }));
  client.socket.send(JSON.stringify({ call: 8, command: 'no_such_command' }));
  client.socket.send('not json');
  client.socket.send(JSON.stringify({ call: -1, command: 'get_desk' }));
  await wait_for('both replies', () => client.replies.length === 2);
  assert.deepEqual(client.replies, [
    { reply: 7, value: { ok: 1 } },
    { reply: 8, error: 'Command no_such_command not found' },
  ]);
  assert.deepEqual(await app.page.evaluate(() => window.__TAVRIN__.invoke('recorded')), [['get_desk', { a: 1 }]]);
  client.socket.close();
});

test('a connection may keep a bounded number of calls waiting, and sends messages of bounded size', async () => {
  const { url, token } = await address();
  await app.page.evaluate(() => window.__TAVRIN__.invoke('script', { command: 'slow', answers: [{ hold: true }] }));
  const client = plain_client(url, token);
  assert.equal(await client.opened, true);
  for (let call = 1; call <= 258; call += 1) client.socket.send(JSON.stringify({ call, command: 'slow' }));
  await wait_for('the refusals', () => client.replies.length === 2);
  assert.deepEqual(
    client.replies.map(({ reply }) => reply),
    [257, 258],
  );
  assert.match(client.replies[0].error, /^Command slow refused/);
  for (let held = 0; held < 256; held += 1)
    await app.page.evaluate(() => window.__TAVRIN__.invoke('release', { command: 'slow' }));
  await wait_for('the held replies', () => client.replies.length === 258);

  client.socket.send('x'.repeat(5 * 1024 * 1024));
  await client.closed;
  await app.page.evaluate(() => window.__TAVRIN__.invoke('recorded'));
});

test('a window closed and opened again loses none of the calls its pages make', async () => {
  await app.page.evaluate(() => window.__TAVRIN__.invoke('marks'));
  const each = 200;
  for (const round of [0, 1]) {
    await app.page.evaluate(() => window.__TAVRIN__.invoke('open_window', { label: 'marker', fragment: 'marker' }));
    const page = await wait_for('the marker window', () => app.pages().find((p) => !p.isClosed() && p.url().endsWith('#marker')));
    // From the moment the new page can call, while its socket may still be opening.
    await page.evaluate(async ([first, count]) => {
      while (window.__TAVRIN__ === undefined) await new Promise((resolve) => setTimeout(resolve, 0));
      const calls = [];
      for (let i = first; i < first + count; i += 1) calls.push(window.__TAVRIN__.invoke('mark', { i }));
      await Promise.all(calls);
    }, [round * each, each]);
    const closed = page.waitForEvent('close');
    await app.page.evaluate(() => window.__TAVRIN__.invoke('close_window', { label: 'marker' }));
    await closed;
  }
  const marks = await app.page.evaluate(() => window.__TAVRIN__.invoke('marks'));
  assert.deepEqual(
    marks.map(([i]) => i),
    Array.from({ length: 2 * each }, (_, i) => i),
  );
});
