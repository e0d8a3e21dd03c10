// Element helpers the views build with, and the redraw list every control
// appends its update callback to.

/** The callbacks a view runs after each store render, in order. */
export type RedrawList = (() => void)[];

/** A value given either as it is or as a function read on every redraw. */
export type Live<T> = T | (() => T);

export function read<T>(value: Live<T>): T {
  return typeof value === 'function' ? (value as () => T)() : value;
}

/** An element of `tag` with an optional class list and text (always as text, never as markup). */
export function el<K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

/** Sets the element's text when it differs: a redraw that changes nothing writes nothing. */
export function set_text(element: HTMLElement, text: string): void {
  if (element.textContent !== text) element.textContent = text;
}

export function append<T extends HTMLElement>(parent: T, ...children: (Node | string)[]): T {
  parent.append(...children);
  return parent;
}

function classes(base: string, extra?: string): string {
  return extra ? `${base} ${extra}` : base;
}

export const row = (extra?: string): HTMLDivElement => el('div', classes('row', extra));
export const column = (extra?: string): HTMLDivElement => el('div', classes('column', extra));
export const section_caption = (text: string): HTMLSpanElement => el('span', 'section-caption', text);
export const divider = (): HTMLDivElement => el('div', 'divider');
export const spacer = (): HTMLDivElement => el('div', 'spacer');

/** The element takes exactly `width` pixels of its row. */
export function fixed_flex_width<T extends HTMLElement>(element: T, width: number): T {
  element.style.flex = `0 0 ${width}px`;
  return element;
}

/**
 * A bottom bar's button: `width` pixels wide, neither growing nor shrinking;
 * the 1080 layout sizes it to its text instead (class `bar-button`).
 */
export function bar_button_width<T extends HTMLElement>(element: T, width: number): T {
  element.classList.add('bar-button');
  element.style.setProperty('--bar-button-width', `${width}px`);
  return element;
}

/** The element is `width` pixels wide and neither grows nor shrinks. */
export function fixed_width<T extends HTMLElement>(element: T, width: number): T {
  element.style.width = `${width}px`;
  element.style.flex = '0 0 auto';
  return element;
}

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}
