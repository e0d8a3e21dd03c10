// A probe for the benchmarks: records, with perf, when the application's
// threads enter the socket system calls (reads and sends), on the clock of
// process.hrtime, and says which socket each call used; and, when asked, when
// they enter chosen functions of the program (user probes, by symbol). Needs
// perf and the right to trace (root).
import { execFileSync, spawn } from 'node:child_process';
import { readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const READS = ['read', 'recvfrom', 'recvmsg', 'readv'];
const SENDS = ['write', 'sendto', 'sendmsg', 'writev'];

// The process and every process below it.
function process_tree(pid) {
  const children = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ')
    .map(Number).filter((child) => child > 0);
  return [pid, ...children.flatMap((child) => process_tree(child))];
}

// inode -> {proto, local, remote} ports of the process's IPv4 sockets.
function sockets_by_inode(pid) {
  const found = new Map();
  for (const proto of ['tcp', 'udp']) {
    let text = '';
    try {
      text = readFileSync(`/proc/${pid}/net/${proto}`, 'utf8');
    } catch {
      continue;
    }
    for (const line of text.split('\n').slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields.length < 10) continue;
      const port = (address) => parseInt(address.split(':')[1], 16);
      found.set(fields[9], { proto, local: port(fields[1]), remote: port(fields[2]) });
    }
  }
  return found;
}

// "pid:fd" -> {proto, local, remote} for the sockets the processes hold now.
function socket_table(pids) {
  const table = new Map();
  for (const pid of pids) {
    const inodes = sockets_by_inode(pid);
    let fds = [];
    try {
      fds = readdirSync(`/proc/${pid}/fd`);
    } catch {
      continue;
    }
    for (const fd of fds) {
      let target = '';
      try {
        target = readlinkSync(`/proc/${pid}/fd/${fd}`);
      } catch {
        continue;
      }
      const inode = /^socket:\[(\d+)\]$/.exec(target)?.[1];
      if (inode && inodes.has(inode)) table.set(`${pid}:${fd}`, inodes.get(inode));
    }
  }
  return table;
}

// Puts user probes named after the keys of `functions` on the functions
// whose symbols match the values (regular expressions over the demangled
// names) in `program`; the perf events to record them.
function add_function_probes(program, functions) {
  const symbols = execFileSync('nm', ['-C', '--defined-only', program], { maxBuffer: 1 << 30 }).toString().split('\n');
  const mangled = execFileSync('nm', ['--defined-only', program], { maxBuffer: 1 << 30 }).toString().split('\n');
  const events = [];
  for (const [name, pattern] of Object.entries(functions)) {
    // The function itself, not the resumptions of a coroutine (its frame's actor).
    const at = symbols.findIndex((line) => / [tTwW] /.test(line) && !line.includes(".Frame") && !line.includes("[clone") && pattern.test(line.slice(19)));
    if (at < 0) throw new Error(`no function in ${program} matches ${pattern}`);
    // The same function by its address, under the name the program's symbol table gives it.
    const symbol = mangled.find((line) => line.startsWith(symbols[at].slice(0, 19))).slice(19);
    try {
      // One left by a run that did not end.
      execFileSync('perf', ['probe', '-q', '-d', `probe_bench:${name}`], { stdio: 'ignore' });
    } catch {
      // none was left
    }
    execFileSync('perf', ['probe', '-q', '-x', program, '-a', `probe_bench:${name}=${symbol}`], { stdio: 'ignore' });
    events.push(`probe_bench:${name}`);
  }
  return events;
}

/**
 * Starts recording the system calls of the process `pid` and those below it
 * and, with `program`, entries to its `functions` ({name: pattern}).
 * `stop()` resolves with the calls on sockets and the entries, in time order:
 * {thread, pid, tid, at (ms, process.hrtime's clock), kind ('read'|'send'|
 * 'enter'), call (the system call or the function's name), socket: {proto,
 * local, remote} of a system call}.
 */
export async function start_syscall_probe(pid, { program, functions = {} } = {}) {
  const pids = process_tree(pid);
  const file = path.join(tmpdir(), `syscall-probe-${process.pid}-${Date.now()}.data`);
  const probes = program ? add_function_probes(program, functions) : [];
  const events = [...[...READS, ...SENDS].map((call) => `syscalls:sys_enter_${call}`), ...probes].join(',');
  const perf = spawn('perf', ['record', '-q', '-k', 'CLOCK_MONOTONIC', '-e', events, '-p', pids.join(','), '-o', file], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let errors = '';
  perf.stderr.on('data', (chunk) => (errors += chunk));
  const ended = new Promise((resolve) => perf.on('exit', resolve));
  // perf is tracing once it has written its file's header.
  for (let wait = 0; wait < 100; wait += 1) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    try {
      if (readFileSync(file).length > 0) break;
    } catch {
      // not yet
    }
  }
  return {
    async stop() {
      const table = socket_table(pids);
      perf.kill('SIGINT');
      await ended;
      const text = execFileSync('perf', ['script', '-i', file, '-F', 'comm,pid,tid,time,event,trace', '--ns'], {
        maxBuffer: 1 << 30,
        stdio: ['ignore', 'pipe', 'ignore'],
      }).toString();
      rmSync(file, { force: true });
      for (const probe of probes) execFileSync('perf', ['probe', '-q', '-d', probe], { stdio: 'ignore' });
      if (!text) throw new Error(`perf recorded nothing: ${errors}`);
      const calls = [];
      const line_form = /^\s*(.+?)\s+(\d+)\/(\d+)\s+(\d+)\.(\d+):\s+(syscalls:sys_enter_|probe_bench:)(\w+):\s*(?:fd: (0x[0-9a-f]+))?/;
      for (const line of text.split('\n')) {
        const match = line_form.exec(line);
        if (!match) continue;
        const [, thread, pid_text, tid, seconds, fraction, source, call, fd] = match;
        const at = Number(seconds) * 1e3 + Number(fraction.padEnd(9, '0')) / 1e6;
        const where = { thread, pid: Number(pid_text), tid: Number(tid), at, call };
        if (source === 'probe_bench:') {
          calls.push({ ...where, kind: 'enter' });
          continue;
        }
        const socket = table.get(`${pid_text}:${Number(fd)}`);
        if (socket) calls.push({ ...where, kind: READS.includes(call) ? 'read' : 'send', socket });
      }
      return calls.sort((a, b) => a.at - b.at);
    },
  };
}
