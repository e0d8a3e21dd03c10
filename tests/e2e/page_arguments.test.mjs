// The page's argument texts in the application as shipped: over the page
// socket and over the WebChannel, a key given twice and a value nested far
// too deep are refused with the strict reader's reason, and the application
// goes on answering.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { WebSocket } from 'ws';
import { APP_ORIGIN, remove_home, start_app, wait_for } from './harness.mjs';

let app;
before(async () => {
  app = await start_app();
});
after(async () => {
  if (!app) return;
  await app.stop();
  remove_home(app.home);
});

const deep = '['.repeat(100000) + ']'.repeat(100000);
const CASES = [
  ['set_locked', '{"locked":true,"locked":false}', 'invalid args for command `set_locked`: duplicate key `locked`'],
  [
    'rec_set_config',
    '{"config":{"format":"h264","format":"h265"}}',
    'invalid args `config` for command `rec_set_config`: duplicate field `format`',
  ],
  ['get_desk', `{"x":${deep}}`, 'invalid args for command `get_desk`: recursion limit exceeded'],
];
const refusals = CASES.map(([, , error]) => ({ error }));

test('arguments the strict reader refuses are answered with its reason on both paths', async () => {
  const { url, token } = await app.page.evaluate(() => window.__TAVRIN__.socket.address());
  const socket = new WebSocket(`${url}?token=${token}`, { origin: APP_ORIGIN });
  const replies = [];
  socket.on('message', (data, binary) => {
    if (!binary) replies.push(JSON.parse(data.toString()));
  });
  await new Promise((resolve, reject) => {
    socket.on('open', resolve);
    socket.on('error', reject);
  });
  CASES.forEach(([command, args], call) => socket.send(`{"call":${call},"command":"${command}","args":${args}}`));
  socket.send(`{"call":${CASES.length},"command":"rec_get_config","args":{}}`);
  await wait_for('the replies on the page socket', () => replies.length === CASES.length + 1);
  replies.sort((a, b) => a.reply - b.reply);
  assert.deepEqual(
    replies.slice(0, CASES.length).map(({ error }) => ({ error })),
    refusals,
  );
  assert.equal(replies[CASES.length].value.format, 'ndiPassthrough');
  socket.close();

  // The page interface, its socket closed for good, calls over the WebChannel
  // and hands each text over as it is.
  const over_channel = await app.page.evaluate(async (cases) => {
    const send = WebSocket.prototype.send;
    let used = null;
    WebSocket.prototype.send = function (data) {
      used ??= this;
      return send.call(this, data);
    };
    while (used === null) {
      await window.__TAVRIN__.invoke('control_status');
      if (used === null) await new Promise((resolve) => setTimeout(resolve, 50));
    }
    WebSocket.prototype.send = send;
    window.WebSocket = class {
      addEventListener() {}
      close() {}
    };
    const closed = new Promise((resolve) => used.addEventListener('close', resolve));
    used.close();
    await closed;
    const stringify = JSON.stringify;
    JSON.stringify = (value, ...rest) => (value?.raw === undefined ? stringify(value, ...rest) : value.raw);
    const settled = [];
    for (const [command, raw] of cases) {
      settled.push(await window.__TAVRIN__.invoke(command, { raw }).then((value) => ({ value }), (error) => ({ error })));
    }
    JSON.stringify = stringify;
    settled.push(await window.__TAVRIN__.invoke('set_locked', { locked: false }).then((value) => ({ value })));
    return settled;
  }, CASES);
  assert.deepEqual(over_channel, [...refusals, { value: null }]);
});
