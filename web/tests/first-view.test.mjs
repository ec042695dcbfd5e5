// The first view and the map's frame: without its bitmap the first view keeps every
// island clear of the panels and "Show the whole world" shows them all, a bitmap is found
// whatever its name holds, and on a phone-sized screen the panels fold away.
//
// Usage: node first-view.test.mjs   with TLMAPER_BINARY and TLMAPER_SCRATCH in the
// environment (see page-harness.mjs).
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { gridWorld } from './worlds.mjs';
import { browserForTests, makePage, makeExamplePage, openPage } from './page-harness.mjs';

const tests = browserForTests();
let examplePage;
before(() => {
  examplePage = makeExamplePage();
});

const { withPage } = tests;

test('without its bitmap, the first view shows every island clear of the panels', async () => {
  for (const viewport of [{ width: 1280, height: 900 }, { width: 800, height: 600 }]) {
    const size = `${viewport.width} x ${viewport.height}`;
    const page_ = makeExamplePage(`first-view-${viewport.width}`);
    const withBitmap = await openPage(tests.browser, page_, { viewport });
    const bitmapZoom = await withBitmap.page.evaluate(() => tlmaper.map.getZoom());
    await withBitmap.close();
    rmSync(page_.replace(/\.html$/, '.bmp'));
    const opened = await openPage(tests.browser, page_, { state: 'no-image', viewport });
    try {
      const { zoom, strays } = await opened.page.evaluate(() => {
        const area = document.getElementById('map').getBoundingClientRect();
        const panels = [document.querySelector('.leaflet-control-layers'), document.getElementById('legend')]
          .map((panel) => panel.getBoundingClientRect());
        const { islands } = tlmaper.world;
        const found = [];
        for (let i = 0; i < islands.count; i++) {
          const point = tlmaper.map.latLngToContainerPoint(tlmaper.worldPoint(islands.x[i], islands.y[i]));
          const x = area.left + point.x, y = area.top + point.y;
          const inView = x > area.left && x < area.right && y > area.top && y < area.bottom;
          const under = panels.some((box) => x >= box.left && x <= box.right && y >= box.top && y <= box.bottom);
          if (!inView || under) found.push(islands.names[i].trim());
        }
        return { zoom: tlmaper.map.getZoom(), strays: found };
      });
      assert.deepEqual(strays, [], `${size}: islands out of view or under a panel`);
      assert.ok(zoom <= bitmapZoom, `${size}: zoom ${zoom} against ${bitmapZoom} with the bitmap`);
      // The browser's own report of the missing file is all that goes wrong.
      assert.ok(opened.problems.every((problem) => /saltmere\.bmp|ERR_FILE_NOT_FOUND/.test(problem)),
        opened.problems.join('; '));
    } finally {
      await opened.close();
    }
  }
});

test('without its bitmap, "Show the whole world" shows every island and ship', async () => {
  const world = gridWorld();
  const page_ = makePage('no-bitmap', world, 'grid.xml');
  rmSync(page_.replace(/\.html$/, '.bmp'));
  const opened = await openPage(tests.browser, page_, { state: 'no-image' });
  try {
    const { page } = opened;
    await page.evaluate(() => tlmaper.map.setView(tlmaper.worldPoint(10, 8), 5,
      { animate: false }));
    await page.getByRole('button', { name: 'Show the whole world' }).click();
    const everyone = [...world.islands, ...world.ships].map(({ x, y }) => [x, y]);
    await page.waitForFunction((points) => points.every(([x, y]) =>
      tlmaper.map.getBounds().contains(tlmaper.worldPoint(x, y))), everyone, { timeout: 5000 });
    // The browser's own report of the missing file is all that goes wrong.
    assert.ok(opened.problems.every((problem) => /grid\.bmp|ERR_FILE_NOT_FOUND/.test(problem)),
      opened.problems.join('; '));
  } finally {
    await opened.close();
  }
});

test('a bitmap whose name holds a backslash is found beside its page', async () => {
  const world = gridWorld();
  world.player.worldName = '';
  await withPage(makePage('backslash', world, 'back\\slash.xml'), {}, async (page) => {
    assert.equal(await page.$eval('img.map-image', (image) => image.naturalWidth > 0), true);
    assert.equal(await page.title(), 'back\\slash');
  });
});

test('on a phone-sized screen the search and legend fold away and the map stays free', async () => {
  const phone = { viewport: { width: 390, height: 700 }, contextOptions: { hasTouch: true } };
  await withPage(examplePage, phone, async (page) => {
    assert.equal(await page.$eval('#search-panel', (panel) => panel.open), false);
    assert.equal(await page.$eval('#legend', (legend) => legend.open), false);
    const covered = await page.evaluate(() => {
      const area = (element) => {
        const box = element.getBoundingClientRect();
        return box.width * box.height;
      };
      const controls = [...document.querySelectorAll('.leaflet-control')];
      return controls.reduce((sum, control) => sum + area(control), 0) /
        area(document.getElementById('map'));
    });
    assert.ok(covered < 0.2, `controls cover ${(covered * 100).toFixed(0)}% of the map`);
    // The layer switches too, once every layer is in: their button opens them, and a tap
    // on the map folds them again.
    const layersOpen = () => page.$eval('.leaflet-control-layers',
      (control) => control.classList.contains('leaflet-control-layers-expanded'));
    assert.equal(await layersOpen(), false);
    await page.tap('.leaflet-control-layers-toggle');
    assert.equal(await layersOpen(), true);
    await page.touchscreen.tap(195, 600);
    assert.equal(await layersOpen(), false);
    await page.click('#search-panel summary');
    await page.waitForFunction(() => document.activeElement?.id === 'search');
    await page.keyboard.type('port');
    assert.ok(await page.getByRole('option').count() >= 1);
  });
});
