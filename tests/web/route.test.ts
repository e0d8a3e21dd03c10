import { describe, expect, it } from 'vitest';
import { route_for } from '../../web/src/route';

describe('route_for', () => {
  it.each([
    ['', { kind: 'main' }],
    ['#', { kind: 'main' }],
    ['#recording', { kind: 'recording' }],
    ['#recording2', { kind: 'main' }],
    ['#clips=3', { kind: 'clips', index: 3 }],
    ['#clips=07', { kind: 'clips', index: 7 }],
    ['#clips=', { kind: 'main' }],
    ['#clips=3a', { kind: 'main' }],
    ['#clips=-1', { kind: 'main' }],
  ])('%j builds %j', (fragment, route) => {
    expect(route_for(fragment)).toEqual(route);
  });
});
