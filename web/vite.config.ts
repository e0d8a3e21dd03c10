import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

// The page runs in Qt WebEngine 6.4, which is Chromium 102. The build writes
// to the folder given with --outDir (the CMake build passes its own). The
// development server listens where a debug build started with --dev-server
// loads the page from.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  server: {
    host: '127.0.0.1',
    port: 1420,
    strictPort: true,
  },
  build: {
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: false,
    reportCompressedSize: false,
  },
});
