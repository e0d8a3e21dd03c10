// A scripted native side for the page's tests: it records every command the
// page calls, answers from a script (a fixed reply, a rejection, a function of
// the arguments, or a reply the test releases later), and emits events to the
// page's subscriptions.
import type { NativeSide } from '../../../web/src/store/native';

export interface Call {
  command: string;
  args: Record<string, unknown>;
}

type Answer = (args: Record<string, unknown>) => unknown;

/** A reply the test gives when it chooses: the call stays in flight until then. */
export interface Held {
  args: Record<string, unknown>;
  resolve(reply: unknown): Promise<void>;
  reject(error: unknown): Promise<void>;
}

// Lets promise callbacks run, so the page has acted on whatever just settled.
export const settle = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

export class FakeNative implements NativeSide {
  readonly calls: Call[] = [];
  readonly subscribed: string[] = [];
  #answers = new Map<string, Answer>();
  #refused = new Map<string, unknown>();
  #handlers = new Map<string, ((payload: unknown) => void)[]>();
  #held = new Map<string, { call: Call; resolve: (v: unknown) => void; reject: (e: unknown) => void }[]>();

  /** Every later call of `command` resolves with `reply`. */
  answer(command: string, reply: unknown): this {
    this.#answers.set(command, () => structuredClone(reply));
    return this;
  }

  /** Every later call of `command` resolves with what `answer` makes of its arguments. */
  answer_with(command: string, answer: Answer): this {
    this.#answers.set(command, answer);
    return this;
  }

  /** Every later call of `command` rejects with `error`. */
  reject(command: string, error: unknown): this {
    this.#answers.set(command, () => Promise.reject(error));
    return this;
  }

  /** Every later call of `command` waits until the test releases it with `next_held`. */
  hold(command: string): this {
    this.#answers.set(command, () => undefined);
    this.#held.set(command, []);
    return this;
  }

  /** The oldest call of a held command still in flight. */
  next_held(command: string): Held {
    const waiting = this.#held.get(command)?.shift();
    if (!waiting) throw new Error(`no call of ${command} is in flight`);
    return {
      args: waiting.call.args,
      resolve: async (reply) => {
        waiting.resolve(reply);
        await settle();
      },
      reject: async (error) => {
        waiting.reject(error);
        await settle();
      },
    };
  }

  in_flight(command: string): number {
    return this.#held.get(command)?.length ?? 0;
  }

  /** Subscribing to `event` fails with `error`. */
  refuse_listen(event: string, error: unknown): this {
    this.#refused.set(event, error);
    return this;
  }

  /** Delivers an event to every handler subscribed to it. */
  emit(event: string, payload?: unknown): void {
    for (const handler of this.#handlers.get(event) ?? []) handler(structuredClone(payload));
  }

  /** The arguments of every call of one command, in order. */
  calls_of(command: string): Record<string, unknown>[] {
    return this.calls.filter((c) => c.command === command).map((c) => c.args);
  }

  /** Every call's command name, in order. */
  commands(): string[] {
    return this.calls.map((c) => c.command);
  }

  invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    // The arguments travel as the bridge sends them: as JSON.
    const call = { command, args: JSON.parse(JSON.stringify(args)) as Record<string, unknown> };
    this.calls.push(call);
    const held = this.#held.get(command);
    if (held) return new Promise((resolve, reject) => held.push({ call, resolve, reject }));
    const answer = this.#answers.get(command);
    if (!answer) return Promise.reject(`Command ${command} not found`);
    try {
      return Promise.resolve(answer(args));
    } catch (error) {
      return Promise.reject(error);
    }
  }

  async listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
    if (this.#refused.has(event)) throw this.#refused.get(event);
    this.subscribed.push(event);
    const handlers = this.#handlers.get(event) ?? [];
    handlers.push(handler);
    this.#handlers.set(event, handlers);
    return () => handlers.splice(handlers.indexOf(handler), 1);
  }
}

/** Local storage as a map. */
export class MemoryStorage {
  readonly items = new Map<string, string>();
  constructor(entries: Record<string, string> = {}) {
    for (const [key, value] of Object.entries(entries)) this.items.set(key, value);
  }
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
}
