// A debug build started with --dev-server loads the page from the page's
// development server (npm run dev:web) and gives it the bridge and the page
// socket as it gives the packaged page.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { remove_home, start_app, wait_for } from './harness.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const DEV_ORIGIN = 'http://127.0.0.1:1420';

let server;
let app;
before(async () => {
  server = spawn(process.execPath, [path.join(ROOT, 'node_modules/vite/bin/vite.js'), '--config', 'web/vite.config.ts'], {
    cwd: ROOT,
    stdio: 'ignore',
  });
  await wait_for('the development server', async () => (await fetch(`${DEV_ORIGIN}/index.html`)).ok);
  app = await start_app({ args: ['--dev-server'], origin: DEV_ORIGIN });
  await app.page.waitForSelector('.rack .strip');
});
after(async () => {
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  server?.kill();
});

test('the page comes from the development server and its commands reach the core', async () => {
  const { page } = app;
  assert.ok(page.url().startsWith(`${DEV_ORIGIN}/index.html`), page.url());
  assert.match(app.output(), /loading the page from the development server at http:\/\/127\.0\.0\.1:1420/);
  const desk = await page.evaluate(() => window.__TAVRIN__.invoke('get_desk', {}));
  assert.equal(desk.channels.length, 8);
  assert.equal(await page.evaluate(() => window.__TAVRIN__.app.getVersion()), '0.8.6');
});

test('the page socket opens for the development server\'s page', async () => {
  const opened = await app.page.evaluate(async () => {
    const { page_socket_address } = await import('/src/bridge.ts');
    const { open_page_socket } = await import('/src/page_socket.ts');
    const socket = await open_page_socket(await page_socket_address());
    socket.close();
    return true;
  });
  assert.equal(opened, true);
});
