// A DevTools endpoint in front of the application's: Qt's DevTools refuses
// Browser.setDownloadBehavior, which Playwright sends when it connects, so the
// proxy answers that one call itself and forwards everything else.
import http from 'node:http';
import { WebSocket, WebSocketServer } from 'ws';

const ANSWERED_HERE = new Set(['Browser.setDownloadBehavior']);

export async function start_cdp_proxy(upstream_port) {
  const upstream_host = `127.0.0.1:${upstream_port}`;
  let own_host = '';

  const server = http.createServer(async (request, response) => {
    try {
      const answer = await fetch(`http://${upstream_host}${request.url}`);
      const body = (await answer.text()).replaceAll(upstream_host, own_host);
      response.writeHead(answer.status, { 'content-type': 'application/json' });
      response.end(body);
    } catch (error) {
      response.writeHead(502);
      response.end(String(error));
    }
  });

  const sockets = new WebSocketServer({ noServer: true, perMessageDeflate: false, maxPayload: 1 << 28 });
  server.on('upgrade', (request, socket, head) => {
    sockets.handleUpgrade(request, socket, head, (client) => relay(client, request.url));
  });

  function relay(client, path) {
    const upstream = new WebSocket(`ws://${upstream_host}${path}`, { perMessageDeflate: false, maxPayload: 1 << 28 });
    const waiting = [];
    upstream.on('open', () => waiting.splice(0).forEach((text) => upstream.send(text)));
    upstream.on('message', (data) => client.readyState === WebSocket.OPEN && client.send(data.toString()));
    upstream.on('close', () => client.close());
    upstream.on('error', () => client.close());
    client.on('message', (data) => {
      const text = data.toString();
      const message = JSON.parse(text);
      if (ANSWERED_HERE.has(message.method)) {
        client.send(JSON.stringify({ id: message.id, sessionId: message.sessionId, result: {} }));
      } else if (upstream.readyState === WebSocket.OPEN) {
        upstream.send(text);
      } else {
        waiting.push(text);
      }
    });
    client.on('close', () => upstream.close());
  }

  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  own_host = `127.0.0.1:${server.address().port}`;
  return {
    endpoint: `http://${own_host}`,
    close: () =>
      new Promise((resolve) => {
        for (const client of sockets.clients) client.terminate();
        server.close(resolve);
      }),
  };
}
