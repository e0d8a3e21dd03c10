import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

// The page runs in Qt WebEngine 6.4, which is Chromium 102. The build writes
// to the folder given with --outDir (the CMake build passes its own).
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  build: {
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: false,
    reportCompressedSize: false,
  },
});
