// Real MIDI ports for end-to-end tests: a JACK server of the test's own with
// the dummy driver, and jack_midiseq playing note 60 on the first channel ten
// times a second. Each program dies with the test (parent-death signal) and is
// ended by its id within a bounded wait.
import { spawn, spawnSync } from 'node:child_process';
import { within } from './page_tools.mjs';

function start(args) {
  const child = spawn('setpriv', ['--pdeathsig', 'KILL', ...args], { stdio: 'ignore' });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return {
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      const ended = await within(exited.then(() => true), 10000, false);
      if (!ended) {
        child.kill('SIGKILL');
        await exited;
      }
    },
  };
}

/** Starts the server; `env` is what the application and senders need to reach it. */
export function start_jack() {
  const name = `tavrin-e2e-${process.pid}`;
  const server = start(['jackd', '--no-realtime', '-n', name, '-d', 'dummy']);
  const ready = spawnSync('jack_wait', ['-s', name, '-w', '-t', '60'], { timeout: 70000, stdio: 'ignore' });
  const env = { TAVRIN_MIDI_API: 'jack', JACK_DEFAULT_SERVER: name };
  return {
    env,
    ready: ready.status === 0,
    /** A controller whose output port is "{client}:out". */
    start_sender: (client) => start(['env', `JACK_DEFAULT_SERVER=${name}`, 'jack_midiseq', client, '4800', '0', '60', '2400']),
    stop: () => server.stop(),
  };
}
