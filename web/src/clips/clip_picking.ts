// Picking clips: a click flips one clip; a Shift-click gives every clip from
// the anchor to the clicked one the clicked clip's opposite state.

/** The picked paths after a click on `path`; `paths` are the listed clips in order. */
export function pick_clips(
  paths: readonly string[],
  picked: ReadonlySet<string>,
  anchor: string | null,
  path: string,
  shift: boolean,
): Set<string> {
  const pick = !picked.has(path);
  const from = shift && anchor !== null ? paths.indexOf(anchor) : -1;
  const to = paths.indexOf(path);
  const range = from >= 0 && to >= 0 ? paths.slice(Math.min(from, to), Math.max(from, to) + 1) : [path];
  const next = new Set(picked);
  for (const each of range) {
    if (pick) next.add(each);
    else next.delete(each);
  }
  return next;
}
