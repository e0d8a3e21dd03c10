// The camera addresses the clips window reads itself: thumbnails and clip
// files over plain HTTP from the camera's host. A host must be a name, an
// IPv4 address or a bracketed IPv6 address with an optional ":port", the
// forms the native camera requests take; any other host builds no address,
// so a host such as "10.0.0.5/x?" or "user@host" cannot send reads elsewhere.

const HOST = /^(?:\[[0-9A-Fa-f:.]+\]|[^\x00-\x20\x7f/?#@[\]\\%:]+)(?::\d{1,5})?$/;

function camera_url(host: string, path: string): URL | null {
  if (!HOST.test(host)) return null;
  try {
    return new URL(path, `http://${host}/`);
  } catch {
    return null;
  }
}

/** The thumbnail of a clip: its path as the query key `path`, the folder's "/" left plain. */
export function thumbnail_address(host: string, path: string): string | null {
  const url = camera_url(host, '/camera/album/thumbnail');
  if (!url) return null;
  url.search = `?path=${encodeURIComponent(path).replaceAll('%2F', '/')}`;
  return url.href;
}

/** The clip file, or its low-resolution copy in preview mode. */
export function video_address(host: string, path: string, preview: boolean): string | null {
  const segments = path.split('/').map(encodeURIComponent).join('/');
  return camera_url(host, `/camera/album/SD/0/${preview ? 'LRV/' : ''}${segments}`)?.href ?? null;
}
