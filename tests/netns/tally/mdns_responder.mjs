// A scripted mDNS responder (multicast-dns) for the cases a publisher does not
// make on its own, listening on a TCP port of its own. To every query it
// answers with the same records:
//   "Régie Ünï 2" on relvo-host.local, an IPv6 address before the IPv4 one;
//   "NoAddress" on nohost.local, for which no address is ever given;
//   "Other" of another service type on relvo-host.local.
// Commands on standard input: "goodbye" withdraws "Régie Ünï 2" (a PTR with a
// time to live of 0; "gone" once sent). Prints "ready" once listening and
// "connection" for every TCP connection it takes.
import net from 'node:net';
import readline from 'node:readline';
import makeMdns from 'multicast-dns';

const say = (line) => process.stdout.write(line + '\n');
const type = '_relvotally._tcp.local';
const regie = 'Régie Ünï 2.' + type;

const server = net.createServer((socket) => {
  say('connection');
  socket.on('error', () => {});
});
server.listen(0, () => {
  const port = server.address().port;
  const mdns = makeMdns();
  let withdrawn = false;
  const srv = (target) => ({ port, target, priority: 0, weight: 0 });
  mdns.on('query', () => {
    const answers = [
      { name: type, type: 'PTR', ttl: 120, data: 'NoAddress.' + type },
      { name: '_other._tcp.local', type: 'PTR', ttl: 120, data: 'Other._other._tcp.local' },
    ];
    if (!withdrawn) answers.push({ name: type, type: 'PTR', ttl: 120, data: regie });
    mdns.respond({
      answers,
      additionals: [
        { name: regie, type: 'SRV', ttl: 120, data: srv('relvo-host.local') },
        { name: 'NoAddress.' + type, type: 'SRV', ttl: 120, data: srv('nohost.local') },
        { name: 'Other._other._tcp.local', type: 'SRV', ttl: 120, data: srv('relvo-host.local') },
        { name: 'relvo-host.local', type: 'AAAA', ttl: 120, data: 'fe80::1' },
        { name: 'relvo-host.local', type: 'A', ttl: 120, data: '10.250.0.2' },
      ],
    });
  });
  readline.createInterface({ input: process.stdin }).on('line', (line) => {
    if (line !== 'goodbye') return;
    withdrawn = true;
    mdns.respond({ answers: [{ name: type, type: 'PTR', ttl: 0, data: regie }] }, () => say('gone'));
  });
  say('ready');
});
