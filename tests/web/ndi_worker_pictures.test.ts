// @vitest-environment jsdom
// The main thread's end of the NDI picture Worker, over a fake Worker that
// records what it is told and a page socket address the test hands out.
import { expect, it, vi } from 'vitest';
import type { PageSocketAddress } from '../../web/src/page_socket';
import type { ToWorker } from '../../web/src/ndi/ndi_worker_protocol';
import { settle } from './support/fake_native';

const posted = vi.hoisted(() => [] as unknown[]);
vi.mock('../../web/src/ndi/ndi_worker?worker&inline', () => ({
  default: class {
    onmessage: unknown = null;
    postMessage(message: unknown): void {
      posted.push(message);
    }
  },
}));
const { WorkerPictures } = await import('../../web/src/ndi/ndi_pictures');

it('a view stopped while its socket address is on the way opens nothing, and the next start opens its own', async () => {
  const fetches: ((address: PageSocketAddress) => void)[] = [];
  const address = () => new Promise<PageSocketAddress>((resolve) => fetches.push(resolve));
  const pictures = new WorkerPictures([], { levels: () => {}, log: () => {}, drawn: () => {} }, address);
  const stopped = pictures.open(1).then(() => 'opened', (error: Error) => error.message);
  pictures.close();
  void pictures.open(2);
  fetches[1]({ url: 'ws://127.0.0.1:1/second', token: 'b' });
  fetches[0]({ url: 'ws://127.0.0.1:1/first', token: 'a' });
  await settle();
  const opens = posted.filter((message): message is Extract<ToWorker, { type: 'open' }> => (message as ToWorker).type === 'open');
  expect(opens.map(({ channel, address }) => [channel, address.url])).toEqual([[2, 'ws://127.0.0.1:1/second']]);
  expect(await stopped).toBe('the view stopped');
});
