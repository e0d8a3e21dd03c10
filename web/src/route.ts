// Which window this page builds, decided by the URL fragment.

export type Route = { kind: 'main' } | { kind: 'recording' } | { kind: 'clips'; index: number };

export function route_for(fragment: string): Route {
  if (fragment === '#recording') return { kind: 'recording' };
  const clips = /^#clips=(\d+)$/.exec(fragment);
  if (clips) return { kind: 'clips', index: Number(clips[1]) };
  return { kind: 'main' };
}
