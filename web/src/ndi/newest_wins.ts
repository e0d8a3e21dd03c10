// One decode at a time per stream, the newest picture winning: pictures that
// arrive while one decodes replace each other, and only the last is drawn.

export class NewestWins<T> {
  readonly #pending = new Map<number, T>();
  readonly #running = new Set<number>();

  /** `work` handles one item of a stream; its failure is its own to report. */
  constructor(private readonly work: (stream: number, item: T) => Promise<void>) {}

  push(stream: number, item: T): void {
    this.#pending.set(stream, item);
    if (!this.#running.has(stream)) void this.#run(stream);
  }

  /** Forgets every waiting item; a running decode still finishes. */
  drop_pending(): void {
    this.#pending.clear();
  }

  async #run(stream: number): Promise<void> {
    this.#running.add(stream);
    try {
      for (let item = this.#take(stream); item !== undefined; item = this.#take(stream)) {
        await this.work(stream, item);
      }
    } finally {
      this.#running.delete(stream);
    }
  }

  #take(stream: number): T | undefined {
    const item = this.#pending.get(stream);
    this.#pending.delete(stream);
    return item;
  }
}
