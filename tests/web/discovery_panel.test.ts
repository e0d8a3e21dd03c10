// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { initial_desk } from '../../web/src/store/initial';
import type { DiscoveredCamera, DiscoveryResult } from '../../web/src/store/native_types';
import { match_text } from '../../web/src/settings/discovery_rules';
import { settle } from './support/fake_native';
import { button_named, close_settings, open_settings, settings_native } from './support/settings_fixture';

afterEach(() => {
  close_settings();
  document.body.innerHTML = '';
});

const visca_udp = { kind: 'genericVisca', port: 52381, viscaTransport: 'encapsulatedUDP', detail: 'VISCA over UDP 52381' } as const;
const visca_tcp = { kind: 'genericVisca', port: 5678, viscaTransport: 'rawTCP', detail: 'raw VISCA over TCP 5678' } as const;
const onvif = { kind: 'onvif', port: 80, viscaTransport: 'encapsulatedUDP', detail: 'ONVIF device service' } as const;
const aw = { kind: 'panasonicAW', port: 80, viscaTransport: 'encapsulatedUDP', detail: 'Panasonic AW CGI' } as const;

const MARKUP_NAME = '<img src=x onerror="window.pwned=1">Studio';
const THREE: DiscoveryResult = {
  found: [
    { host: '192.168.1.21', name: MARKUP_NAME, matches: [visca_udp, visca_tcp, onvif] },
    { host: '192.168.1.22', name: '', matches: [aw] },
    { host: '192.168.1.23', name: 'Wide Cam', matches: [visca_tcp] },
  ],
  scanned: 508,
  networks: ['192.168.1.0/24', '10.0.0.0/24'],
};

const notes = (root: HTMLElement): (string | null)[] => [...root.querySelectorAll('.settings-note')].map((n) => n.textContent);
const rows = (root: HTMLElement): HTMLElement[] => [...root.querySelectorAll<HTMLElement>('.discover-row')];
const cells = (row: HTMLElement): (string | null)[] => [...row.children].map((c) => c.textContent);

describe('camera discovery', () => {
  it('lists a scripted search, adds a camera to the first free row and names reach the page as text', async () => {
    const desk = initial_desk();
    desk.channels[0] = { ...desk.channels[0], host: '10.0.0.1', isEnabled: true };
    desk.channels[2] = { ...desk.channels[2], host: ' 10.0.0.3 ' };
    const native = settings_native(desk).answer('discover_cameras', THREE);
    const { dialog, find, row } = await open_settings(native);
    const panel = find('.discover');
    expect(panel.hidden).toBe(true);

    native.hold('discover_cameras');
    const search = button_named(dialog.overlay, 'Find cameras on the network');
    search.click();
    search.click();
    expect(native.calls_of('discover_cameras')).toEqual([{ skip: ['10.0.0.1', '10.0.0.3'] }]);
    expect([panel.hidden, search.disabled]).toEqual([false, true]);
    expect(notes(panel)).toEqual(['Searching the network for cameras… a few seconds on a normal network, up to half a minute on a wide one.']);
    await native.next_held('discover_cameras').resolve(structuredClone(THREE));

    expect(search.disabled).toBe(false);
    expect(notes(panel)).toEqual([
      'Found 3 cameras among 508 addresses on 192.168.1.0/24, 10.0.0.0/24. Cameras already in a channel are not listed.',
    ]);
    expect(rows(panel).map(cells)).toEqual([
      ['192.168.1.21', MARKUP_NAME, 'VISCA  (also answers as VISCA, ONVIF)', 'Add'],
      ['192.168.1.22', '—', 'Panasonic AW', 'Add'],
      ['192.168.1.23', 'Wide Cam', 'VISCA', 'Add'],
      ['', '', '', 'Add all'],
    ]);
    expect(rows(panel)[0].title).toBe('VISCA over UDP 52381 · raw VISCA over TCP 5678 · ONVIF device service');
    expect(panel.querySelector('img')).toBeNull();

    button_named(rows(panel)[0], 'Add').click();
    const ch2 = row(2);
    expect(ch2.querySelector<HTMLInputElement>('.settings-host')!.value).toBe('192.168.1.21');
    expect(ch2.querySelector<HTMLInputElement>('.settings-name')!.value).toBe(MARKUP_NAME);
    expect(ch2.querySelector<HTMLSelectElement>('.protocol-select')!.value).toBe('genericVisca');
    expect(ch2.querySelector<HTMLInputElement>('.settings-port')!.value).toBe('52381');
    expect(ch2.querySelector('.switch')!.classList.contains('on')).toBe(true);
    expect(dialog.overlay.querySelector('img')).toBeNull();
    const added = button_named(rows(panel)[0], 'Added');
    expect(added.disabled).toBe(true);

    // Two left: still an "Add all" row; adding one of them leaves none.
    button_named(rows(panel)[2], 'Add').click();
    expect(row(4).querySelector<HTMLInputElement>('.settings-name')!.value).toBe('Wide Cam');
    expect(row(4).querySelector<HTMLSelectElement>('.protocol-select')!.value).toBe('genericVisca');
    expect(row(4).querySelector<HTMLInputElement>('.settings-port')!.value).toBe('5678');
    expect(rows(panel)).toHaveLength(3);
  });

  it('with every row addressed, Add and Add all show the notice and change nothing', async () => {
    const desk = initial_desk();
    desk.channels.forEach((channel, i) => (channel.host = `10.0.0.${i + 1}`));
    desk.channels[1].name = 'Wide';
    const native = settings_native(desk).answer('discover_cameras', THREE);
    const { dialog, find } = await open_settings(native);
    button_named(dialog.overlay, 'Find cameras on the network').click();
    await settle();
    const panel = find('.discover');
    expect((native.calls_of('discover_cameras')[0].skip as string[]).length).toBe(8);
    button_named(panel, 'Add all').click();
    expect(notes(panel).at(-1)).toBe('Every channel already has an address. Clear one to make room.');
    expect(rows(panel).map((r) => r.lastElementChild!.textContent)).toEqual(['Add', 'Add', 'Add', 'Add all']);
    expect(dialog.channels.map((c) => c.host)).toEqual(desk.channels.map((c) => c.host));
  });

  it('a name replaces only a default name; Add all fills rows in result order', async () => {
    const desk = initial_desk();
    desk.channels[0].name = 'Wide';
    desk.channels[1].name = ' CAM 12 ';
    for (const i of [3, 4, 5, 6, 7]) desk.channels[i].host = `10.0.0.${i}`;
    const native = settings_native(desk).answer('discover_cameras', THREE);
    const { dialog, find } = await open_settings(native);
    button_named(dialog.overlay, 'Find cameras on the network').click();
    await settle();
    button_named(find('.discover'), 'Add all').click();
    expect(dialog.channels.slice(0, 3).map((c) => [c.name, c.host, c.protocolKind])).toEqual([
      ['Wide', '192.168.1.21', 'genericVisca'],
      [' CAM 12 ', '192.168.1.22', 'panasonicAW'],
      ['Wide Cam', '192.168.1.23', 'genericVisca'],
    ]);
    expect(rows(find('.discover'))).toHaveLength(3);
  });

  it('a failed search shows only the failure; the next one shows its report with every Add enabled', async () => {
    const one: DiscoveryResult = { found: [THREE.found[1]], scanned: 254, networks: ['192.168.1.0/24'] };
    const native = settings_native().answer('discover_cameras', one);
    const { dialog, find } = await open_settings(native);
    const search = button_named(dialog.overlay, 'Find cameras on the network');
    const panel = find('.discover');
    search.click();
    await settle();
    expect(notes(panel)[0]).toBe('Found 1 camera among 254 addresses on 192.168.1.0/24. Cameras already in a channel are not listed.');
    button_named(panel, 'Add').click();
    expect(rows(panel)).toHaveLength(1);

    native.reject('discover_cameras', 'bridge gone');
    search.click();
    await settle();
    expect([notes(panel), rows(panel)]).toEqual([['The search failed: bridge gone'], []]);

    native.answer('discover_cameras', { ...one, found: [THREE.found[2]] });
    search.click();
    await settle();
    expect(rows(panel).map(cells)).toEqual([['192.168.1.23', 'Wide Cam', 'VISCA', 'Add']]);

    native.answer('discover_cameras', { found: [], scanned: 254, networks: ['192.168.1.0/24'] });
    search.click();
    await settle();
    expect(notes(panel)).toEqual([
      'Nothing new found among 254 addresses on 192.168.1.0/24. Check the camera is powered, on this network, and has its network ' +
        'control switched on (a Panasonic needs IP REMOTE, an ONVIF camera needs ONVIF enabled).',
    ]);
  });

  it('labels the other matches once each, the kind itself where the catalogue lacks it', () => {
    const camera = (matches: unknown[]): DiscoveredCamera => ({ host: '', name: '', matches: matches as DiscoveredCamera['matches'] });
    expect(match_text(camera([aw, onvif, { ...onvif, port: 8080 }, { ...aw, kind: 'futureCam' }]))).toBe(
      'Panasonic AW  (also answers as ONVIF, futureCam)',
    );
    expect(match_text(camera([]))).toBe('');
  });
});
