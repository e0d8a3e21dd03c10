import { defineConfig } from 'vitest/config';

// The page's own tests: pure modules and views in a document without a shell.
export default defineConfig({
  test: {
    include: ['tests/web/**/*.test.ts'],
    environment: 'node',
    // A main panel builds eight strips with all their tabs in jsdom: tens of
    // seconds beside the whole suite on a loaded machine.
    testTimeout: 60000,
    // Four workers at most: ctest reserves four slots for this suite, and a
    // worker starved of a core misses Vitest's own 60 s reporting deadline.
    minWorkers: 1,
    maxWorkers: 4,
  },
});
