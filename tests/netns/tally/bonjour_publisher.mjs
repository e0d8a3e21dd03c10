// Publishes a Relvo tally service with bonjour-service, listening on a TCP
// port of its own. Commands on standard input, one a line:
//   publish <name>   announce <name> ("published <port>" once it is up)
//   unpublish        withdraw every service ("unpublished" once sent)
// Prints "connection" for every TCP connection it takes.
import net from 'node:net';
import readline from 'node:readline';
import bonjourService from 'bonjour-service';

const { Bonjour } = bonjourService;
const bonjour = new Bonjour();
const say = (line) => process.stdout.write(line + '\n');

const server = net.createServer((socket) => {
  say('connection');
  socket.on('error', () => {});
});
server.listen(0, () => {
  say('ready');
  readline.createInterface({ input: process.stdin }).on('line', (line) => {
    if (line.startsWith('publish ')) {
      const service = bonjour.publish({ name: line.slice(8), type: 'relvotally', port: server.address().port });
      service.on('up', () => say('published ' + server.address().port));
    } else if (line === 'unpublish') {
      bonjour.unpublishAll(() => say('unpublished'));
    }
  });
});
