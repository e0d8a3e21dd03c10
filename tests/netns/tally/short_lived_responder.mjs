// A responder (multicast-dns) whose records all live for the number of
// seconds given as its argument: "Brief" on brief-host.local at 10.250.0.2,
// with a TCP port of its own. It answers every query that asks about the
// service type, the instance or the host with all of them, printing
// "answered" each time, until "silence" on standard input makes it stop
// without a goodbye ("silent"). Prints "ready" once listening.
import net from 'node:net';
import readline from 'node:readline';
import makeMdns from 'multicast-dns';

const say = (line) => process.stdout.write(line + '\n');
const ttl = Number(process.argv[2]);
const type = '_relvotally._tcp.local';
const instance = 'Brief.' + type;
const host = 'brief-host.local';
const names = new Set([type, instance, host].map((name) => name.toLowerCase()));

const server = net.createServer((socket) => socket.on('error', () => {}));
server.listen(0, () => {
  const port = server.address().port;
  const mdns = makeMdns();
  let silent = false;
  mdns.on('query', (query) => {
    if (silent || !query.questions.some((question) => names.has(question.name.toLowerCase()))) return;
    mdns.respond({
      answers: [
        { name: type, type: 'PTR', ttl, data: instance },
        { name: instance, type: 'SRV', ttl, flush: true, data: { port, target: host, priority: 0, weight: 0 } },
        { name: host, type: 'A', ttl, flush: true, data: '10.250.0.2' },
      ],
    });
    say('answered');
  });
  readline.createInterface({ input: process.stdin }).on('line', (line) => {
    if (line !== 'silence') return;
    silent = true;
    say('silent');
  });
  say('ready');
});
