// The style sheet in the application's own web view, under an X server of
// its own: state looks as computed styles, the density modes, the icon
// characters drawn as glyphs, and the dark frame of the window.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, beforeEach, test } from 'node:test';
import { remove_home, start_app, start_xvfb } from './harness.mjs';
import { inject_page_modules, size_page } from './page_tools.mjs';

let x;
let app;
before(async () => {
  x = await start_xvfb();
  app = await start_app({ display: x.display });
  await app.page.waitForSelector('.rack .strip');
  await inject_page_modules(app.page, { ChannelStrip: ['strip/channel_strip', 'ChannelStrip'] });
});
after(async () => {
  if (app) {
    await app.stop();
    remove_home(app.home);
  }
  x?.stop();
});

// A test area over the panel; `html` is put into it as markup of the test's own.
beforeEach(async () => {
  await app.page.evaluate(() => {
    document.getElementById('test-area')?.remove();
    const area = document.createElement('div');
    area.id = 'test-area';
    area.style.cssText = 'position: fixed; left: 20px; top: 20px; width: 900px; height: 900px; z-index: 20; display: flex; flex-direction: column';
    document.body.append(area);
  });
});

const mount = (html) =>
  app.page.evaluate((markup) => {
    document.getElementById('test-area').innerHTML = markup;
  }, html);

const computed = (selector, properties) =>
  app.page.evaluate(
    ([selector, properties]) => {
      const style = getComputedStyle(document.querySelector(selector));
      return Object.fromEntries(properties.map((name) => [name, style.getPropertyValue(name).trim()]));
    },
    [selector, properties],
  );

test('a selected strip on program shows the 3 px red border; selected alone the 2 px purple one', async () => {
  await mount('<div class="rack"><section class="strip selected tally-program" id="a"></section><section class="strip selected" id="b"></section><section class="strip tally-preview" id="c"></section></div>');
  assert.deepEqual(await computed('#a', ['border-top-width', 'border-top-color', 'border-left-style']), {
    'border-top-width': '3px',
    'border-top-color': 'rgb(219, 51, 61)',
    'border-left-style': 'solid',
  });
  assert.deepEqual(await computed('#b', ['border-top-width', 'border-top-color']), {
    'border-top-width': '2px',
    'border-top-color': 'rgba(134, 95, 216, 0.9)',
  });
  assert.deepEqual(await computed('#c', ['border-top-width', 'border-top-color']), {
    'border-top-width': '3px',
    'border-top-color': 'rgb(28, 198, 138)',
  });
});

test('an element with the hidden attribute stays undisplayed where a rule sets display', async () => {
  await mount('<div class="rack" id="rack" hidden></div><button class="console" id="button" hidden>X</button><div class="row" id="row" hidden></div>');
  for (const id of ['#rack', '#button', '#row']) assert.equal((await computed(id, ['display'])).display, 'none', id);
});

test('palette, type and lit buttons come from the named colour properties', async () => {
  await mount('<span class="section-caption" id="caption">Exposure</span><span class="readout" id="readout">1/50</span><button class="console active" id="lit" style="--lit: var(--live-red)">Rec</button><span class="status-label" data-status="online" data-warn="true" id="warn">2 late replies</span>');
  assert.deepEqual(await computed(':root', ['--background', '--accent', '--auto-lit', '--manual-lit', 'color-scheme']), {
    '--background': '#0e0b16',
    '--accent': '#1cc68a',
    '--auto-lit': '#db333d',
    '--manual-lit': '#1cc68a',
    'color-scheme': 'dark',
  });
  assert.deepEqual(await computed('body', ['background-color', 'font-size', 'user-select']), {
    'background-color': 'rgb(14, 11, 22)',
    'font-size': '13px',
    'user-select': 'none',
  });
  assert.deepEqual(await computed('#caption', ['font-size', 'font-weight', 'text-transform', 'letter-spacing']), {
    'font-size': '10px',
    'font-weight': '600',
    'text-transform': 'uppercase',
    'letter-spacing': '0.6px',
  });
  assert.deepEqual(await computed('#readout', ['color', 'background-color', 'font-size']), {
    color: 'rgb(158, 219, 255)',
    'background-color': 'rgb(8, 6, 12)',
    'font-size': '14px',
  });
  assert.deepEqual(await computed('#lit', ['border-top-color', 'color']), { 'border-top-color': 'rgb(219, 51, 61)', color: 'rgb(255, 255, 255)' });
  assert.equal((await computed('#warn', ['color'])).color, 'rgb(232, 168, 51)');
});

test('the eight-strip rack is compact: narrower strips and smaller numbers', async () => {
  await mount('<div class="rack compact"><section class="strip" id="s"><span class="channel-number" id="n">01</span></section></div>');
  assert.deepEqual(await computed('#s', ['min-width', '--fader-width']), { 'min-width': '168px', '--fader-width': '62px' });
  assert.equal((await computed('#n', ['font-size']))['font-size'], '24px');
});

// A strip over a stand-in store, in a rack with the given classes; its panes
// get contents of different heights.
async function mount_strip(rack_classes) {
  await app.page.evaluate((classes) => {
    const state = {
      status: 'online', statusDetail: '', awLegacy: false, wbChannel: '', iris: 13, isRecording: false, recordSeconds: 0, card: null,
      aiTracking: false, exposureAuto: true, shutterCode: 30, iso: 100, exposureCompensation: 9, backlight: false, flicker: 1, wbMode: 0,
      rbRed: 18, rbBlue: 18, colorTemperature: 5600, imageStyle: 0, brightness: 50, contrast: 50, saturation: 50, sharpness: 50, hue: 50,
      zoomRatio: 1, orientation: 0, trackMode: 0, trackSpeed: 0, trackPanAuto: true, trackPanSpeed: 0, trackPitchAuto: true,
      trackPitchSpeed: 0, autoZoom: 0, onlyMe: false, gainRaw: 0, gainLabel: '', supportsDirectShutter: null, lastError: null,
      diagnostics: { feedback: {}, unsupported: [], repliesReceived: 0, requestsFailed: 0, staleReplies: 0, roundTripMs: 0, lastReplyAt: null, lastReplyHex: '' },
    };
    const store = {
      desk: { channels: Array.from({ length: 8 }, (_, i) => ({ name: `CAM ${i + 1}`, host: '10.0.0.9', isEnabled: true, protocolKind: 'obsbotTail2' })) },
      states: Array.from({ length: 8 }, () => ({ ...state })),
      link: Array(8).fill(null),
      audio: Array(8).fill(null),
      stream: Array(8).fill(null),
      streamBusy: Array(8).fill(false),
      streamError: Array(8).fill(''),
      detailsHidden: classes.includes('details-hidden'),
      is_controllable: () => true,
      is_configured: () => true,
      connect: async () => {},
      disconnect: async () => {},
      channel_tally: () => null,
      act: async () => {},
      select: () => {},
      audio_change: () => {},
      stream_change: async () => {},
    };
    const rack = document.createElement('div');
    rack.className = `rack ${classes}`;
    const strip = new window.ChannelStrip(store, 0);
    strip.root.id = 'strip';
    const heights = { main: 300, paint: 520, ai: 120, audio: 200, data: 260 };
    for (const [id, pane] of strip.panes) {
      const box = document.createElement('div');
      box.style.height = `${heights[id]}px`;
      pane.append(box);
    }
    rack.append(strip.root);
    document.getElementById('test-area').append(rack);
    window.strip = strip;
  }, rack_classes);
}

const strip_height = () => app.page.evaluate(() => document.getElementById('strip').getBoundingClientRect().height);

test('in Compact the strip keeps its height across tabs, and the detail groups are gone', async () => {
  await mount_strip('compact details-hidden');
  const heights = [];
  for (const tab of ['main', 'paint', 'ai']) {
    await app.page.click(`#strip .tab-${tab}`);
    heights.push(await strip_height());
  }
  assert.equal(new Set(heights).size, 1, `heights ${heights}`);
  assert.ok(heights[0] > 520, `the tallest pane sets the height: ${heights[0]}`);
  for (const selector of ['#strip .copy-row', '#strip .tab-data', '#strip .pane-data']) {
    assert.equal((await computed(selector, ['display'])).display, 'none', selector);
  }
  assert.equal((await computed('#strip .pane-paint', ['visibility'])).visibility, 'hidden');
});

// The characters the page draws as icons; each must come out as a glyph,
// not as the box drawn for a character no font has.
const ICONS = ['▶', '◀', '☰', '⛶', '▤', '▲', '▼', '■', '●', '⚠', '✓', '✕', '⏸', '⌘', '🔊', '🔇', '−', '▾', '▸', '↖'];
const NO_FONT_HAS = '\u{0378}';

test('the icon characters render as glyphs, not boxes', async () => {
  const cells = [...ICONS, NO_FONT_HAS, ' '];
  await app.page.evaluate((characters) => {
    const area = document.getElementById('test-area');
    area.innerHTML = '';
    area.style.background = '#000';
    characters.forEach((character, i) => {
      const cell = document.createElement('span');
      cell.id = `glyph-${i}`;
      cell.textContent = character;
      cell.style.cssText = 'display: inline-block; width: 40px; height: 40px; font-size: 28px; line-height: 40px; text-align: center; color: #fff';
      area.append(cell);
    });
  }, cells);
  const shots = [];
  for (let i = 0; i < cells.length; i += 1) shots.push((await app.page.locator(`#glyph-${i}`).screenshot()).toString('base64'));
  const missing = shots[ICONS.length];
  const blank = shots[ICONS.length + 1];
  assert.notEqual(missing, blank, 'a character no font has draws a box');
  const boxes = ICONS.filter((_, i) => shots[i] === missing || shots[i] === blank);
  assert.deepEqual(boxes, []);
});

test('the window asks the window manager for the dark frame', async () => {
  const env = { ...process.env, DISPLAY: x.display };
  const id = execFileSync('xdotool', ['search', '--name', '^Tavrin$'], { env }).toString().trim().split('\n')[0];
  const variant = execFileSync('xprop', ['-id', id, '_GTK_THEME_VARIANT'], { env }).toString();
  assert.match(variant, /_GTK_THEME_VARIANT\(UTF8_STRING\) = "dark"/);
});

// The settings dialog keeps within the modal width whatever the window's width.
for (const width of [1440, 1920]) {
  test(`in a ${width} px wide window the settings dialog is at most 1280 wide and its channel table fits in it`, async () => {
    const { page } = app;
    const window_id = x.tool('xdotool', ['search', '--name', '^Tavrin$']).split('\n')[0];
    await size_page(x, window_id, page, width, 1000);
    await page.evaluate(() => document.getElementById('test-area').remove());
    await page.locator('.toolbar button', { hasText: 'Settings' }).click();
    const dialog = await page.locator('.modal.settings').boundingBox();
    assert.ok(dialog.width <= 1280, `the dialog is ${dialog.width} wide`);
    const table = await page.locator('.settings-table').evaluate((e) => ({ scrollWidth: e.scrollWidth, clientWidth: e.clientWidth }));
    assert.ok(table.scrollWidth <= table.clientWidth, `the table scrolls: ${JSON.stringify(table)}`);
    await page.keyboard.press('Escape');
    await page.locator('.modal-overlay').waitFor({ state: 'detached' });
  });
}
