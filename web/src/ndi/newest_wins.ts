// The pictures of each stream on their way to its canvas, the newest winning:
// one picture waits and one decodes at a time, and a decoded picture is drawn
// once a display frame has passed since the canvas's last draw, so a canvas
// is drawn at most once a frame. Each stream keeps its own pace: a stream
// whose canvas is slow to show its pictures holds back no other. The next
// decode starts once the decoded picture is drawn; pictures that arrive
// meanwhile replace the waiting one. A stream whose canvas is not shown keeps
// only its newest picture, undecoded, until it is shown again.

export interface PictureSteps<P, I> {
  /** Decodes a picture; null when it cannot (the step reports why). */
  decode(stream: number, picture: P): Promise<I | null>;
  draw(stream: number, image: I): void;
  /** Releases a decoded picture that will not be drawn. */
  discard(image: I): void;
  /** The time in milliseconds. */
  now(): number;
  /** Calls `callback` once, `ms` milliseconds from now. */
  wait(ms: number, callback: () => void): void;
}

interface Stream<P, I> {
  waiting?: P;
  decoding: boolean;
  decoded?: I;
  draw_asked: boolean;
  last_draw: number;
  shown: boolean;
}

export class NewestWins<P, I> {
  readonly #streams = new Map<number, Stream<P, I>>();
  // Counts the drops, so that a decode that outlives one is not drawn.
  #drops = 0;

  /** `frame_ms`: the display frame, the least time between two draws of a canvas. */
  constructor(
    private readonly steps: PictureSteps<P, I>,
    private readonly frame_ms: number,
  ) {}

  push(stream: number, picture: P): void {
    this.#stream(stream).waiting = picture;
    void this.#decode_next(stream);
  }

  /** Whether the stream's canvas is shown; streams are shown until told otherwise. */
  show(stream: number, shown: boolean): void {
    const state = this.#stream(stream);
    state.shown = shown;
    if (shown) return void this.#decode_next(stream);
    this.#discard_decoded(state);
  }

  /** Forgets every waiting and decoded picture; a decode still running is not drawn. */
  drop(): void {
    this.#drops += 1;
    for (const state of this.#streams.values()) {
      state.waiting = undefined;
      this.#discard_decoded(state);
    }
  }

  #stream(stream: number): Stream<P, I> {
    let state = this.#streams.get(stream);
    if (state === undefined) {
      state = { decoding: false, draw_asked: false, last_draw: -Infinity, shown: true };
      this.#streams.set(stream, state);
    }
    return state;
  }

  async #decode_next(stream: number): Promise<void> {
    const state = this.#stream(stream);
    const picture = state.waiting;
    if (picture === undefined || !state.shown || state.decoding || state.decoded !== undefined) return;
    state.waiting = undefined;
    state.decoding = true;
    const drops = this.#drops;
    const image = await this.steps.decode(stream, picture).catch(() => null);
    state.decoding = false;
    if (image !== null) {
      if (drops === this.#drops && state.shown) {
        state.decoded = image;
        return this.#draw_when_due(stream, state);
      }
      this.steps.discard(image);
    }
    return this.#decode_next(stream);
  }

  #draw_when_due(stream: number, state: Stream<P, I>): void {
    if (state.draw_asked) return;
    const due = state.last_draw + this.frame_ms - this.steps.now();
    if (due <= 0) return this.#draw(stream, state);
    state.draw_asked = true;
    this.steps.wait(due, () => {
      state.draw_asked = false;
      this.#draw(stream, state);
    });
  }

  #draw(stream: number, state: Stream<P, I>): void {
    const image = state.decoded;
    if (image === undefined) return void this.#decode_next(stream);
    state.decoded = undefined;
    state.last_draw = this.steps.now();
    this.steps.draw(stream, image);
    void this.#decode_next(stream);
  }

  #discard_decoded(state: Stream<P, I>): void {
    if (state.decoded !== undefined) this.steps.discard(state.decoded);
    state.decoded = undefined;
  }
}
