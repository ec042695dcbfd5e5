// What a player uses on the page beyond the markers, in headless Chromium from disk with
// every network request refused: search, the coordinates under the cursor, the page's
// accessibility and its HTML validity.
//
// Usage: node features.test.mjs   with TLMAPER_BINARY and TLMAPER_SCRATCH in the
// environment (see page-harness.mjs).
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { HtmlValidate } from 'html-validate';
import { gridWorld, hostileWorld } from './worlds.mjs';
import { browserForTests, webDirectory, makePage, makeExamplePage } from './page-harness.mjs';

const tests = browserForTests();
let examplePage;
before(() => {
  examplePage = makeExamplePage();
});

const { withPage } = tests;

// The screen point at the centre of the bitmap's square for world position (x, y):
// the bitmap draws it as the pixel (2x, 2y).
async function squareCentre(page, { x, y }) {
  return page.$eval('img.map-image', (image, [wx, wy]) => {
    const box = image.getBoundingClientRect();
    const pixel = box.width / image.naturalWidth;
    return { x: box.left + (2 * wx + 0.5) * pixel, y: box.top + (2 * wy + 0.5) * pixel };
  }, [x, y]);
}

test('the example page works offline, is named and described, passes axe-core with colours on', async () => {
  await withPage(examplePage, {}, async (page) => {
    assert.equal(await page.title(), 'The Saltmere Reach');
    assert.equal(await page.$eval('img.map-image', (image) => image.alt), 'The Saltmere Reach');
    assert.equal(await page.$$eval('main #map', (maps) => maps.length), 1);
    // Leaflet and everything else came with the page: no element points off the machine.
    assert.equal(await page.$$eval('[src^="http"], [href^="http"]', (found) => found.length), 0);

    // Checked with the difficulty colours on (their legend too) and the search's results
    // open, so that they are checked too.
    await page.getByRole('checkbox', { name: /^Difficulty colours \(/ }).check();
    await page.fill('#search', 'salt');
    await page.keyboard.press('ArrowDown');
    await page.addScriptTag({ path: join(webDirectory, 'node_modules/axe-core/axe.min.js') });
    const violations = await page.evaluate(async () => {
      const results = await axe.run(document);
      return results.violations
        .filter((violation) => ['serious', 'critical'].includes(violation.impact))
        .map((violation) => `${violation.id}: ${violation.nodes.map((n) => n.target).join(' ')}`);
    });
    assert.deepEqual(violations, []);
    // Markers are not in the keyboard's way.
    assert.equal(await page.$$eval('.leaflet-marker-pane [tabindex]:not([tabindex="-1"])',
      (found) => found.length), 0);
  });
});

test('search finds a hostile name typed as it is, moves to it and runs nothing', async () => {
  const world = hostileWorld();
  world.islands.push(
    { name: 'Île Crème', x: 200, y: 70, difficulty: 4, town: true, explored: true },
    { name: 'Işık', x: 200, y: 100, difficulty: 5, town: false, explored: false },
    { name: 'Große Straße', x: 230, y: 100, difficulty: 6, town: false, explored: false });
  const target = world.islands.findIndex((island) => island.name.startsWith('<img'));
  await withPage(makePage('search', world, 'hostile.xml'), {}, async (page) => {
    await page.setViewportSize({ width: 1100, height: 760 });
    await page.evaluate(() => tlmaper.map.setZoom(tlmaper.map.getMinZoom(), { animate: false }));
    await page.fill('#search', world.islands[target].name);
    const options = page.locator('#search-results').getByRole('option');
    assert.equal(await options.count(), 1);
    assert.equal(await options.first().locator('.result-name').textContent(),
      world.islands[target].name);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');

    // The map moves to the island, and its name label shows.
    const { x, y } = world.islands[target];
    await page.waitForFunction(([ix, iy]) => {
      const centre = tlmaper.worldPosition(tlmaper.map.getCenter());
      return Math.abs(centre.x - ix) < 1 && Math.abs(centre.y - iy) < 1;
    }, [x, y], { timeout: 5000 });
    const shownName = world.islands[target].name.replace(/\s+/g, ' ');
    await page.waitForFunction((name) => tlmaper.labelsInView()
      .some((label) => label.kind === 'name' && label.text === name), shownName, { timeout: 5000 });
    assert.equal(await page.evaluate((i) => tlmaper.labelsInView()
      .filter((label) => label.kind === 'name' && label.index === i).length, target), 1,
    'its name label shows');
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.equal(await page.$$eval('img:not(.map-image)', (images) => images.length), 0);

    // Accents and case do not matter, case folded fully (the dotted and dotless i both
    // an i, "ß" and "ss" alike); the marks come with the name.
    const queries = [
      ['ile CREME', 'Île Crème'], ['isik', 'Işık'], ['IŞIK', 'Işık'], ['İşik', 'Işık'],
      ['strasse', 'Große Straße'], ['GROSSE STRAẞE', 'Große Straße'],
      ['ÆRØ', world.islands[7].name],
    ];
    for (const [query, name] of queries) {
      await page.fill('#search', query);
      assert.deepEqual(await options.locator('.result-name').allTextContents(), [name], query);
    }
    assert.equal(await options.locator('.result-marks').textContent(), 'difficulty 7 · 180 E');
    await page.fill('#search', 'ile CREME');
    assert.equal(await options.locator('.result-marks').textContent(),
      'difficulty 4 · town · explored · 208 E');
    // Escape closes the list.
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#search-popup').isHidden(), true);
  });
});

test('the coordinates under the cursor are those of the square under it', async () => {
  const world = gridWorld();
  await withPage(makePage('coordinates', world, 'grid.xml'), {}, async (page) => {
    for (const zoom of [1, 3]) {
      await page.evaluate((z) => tlmaper.map.setZoom(z, { animate: false }), zoom);
      for (const island of [world.islands[7], world.islands[14]]) {
        await page.evaluate(([x, y]) => tlmaper.map.panTo(tlmaper.worldPoint(x, y),
          { animate: false }), [island.x, island.y]);
        const point = await squareCentre(page, island);
        await page.mouse.move(point.x, point.y);
        assert.match(await page.textContent('#coordinates'), new RegExp(`^x ${island.x}, y ${island.y} · `),
          `zoom ${zoom}`);
      }
    }
  });
});

test('the page is valid HTML: example, no world name, control characters, hostile names', async () => {
  const unnamed = gridWorld();
  unnamed.player.worldName = '';
  const controls = gridWorld();
  controls.player.worldName = 'Bell\u0007 Sea\u0001';
  controls.islands[0].name = 'Tab\there\u0001\u001b\u007f';
  const pages = {
    example: examplePage,
    unnamed: makePage('unnamed', unnamed, 'Nameless.xml'),
    controls: makePage('controls', controls, 'controls.xml'),
    hostile: makePage('hostile-valid', hostileWorld(), 'hostile.xml'),
  };
  const validator = new HtmlValidate({
    extends: ['html-validate:recommended'],
    // The search's results list: a <select> cannot hold a live list of results, each
    // with its marks, under a search box.
    rules: { 'prefer-native-element': ['error', { exclude: ['listbox'] }] },
  });
  for (const [what, pagePath] of Object.entries(pages)) {
    const report = await validator.validateString(readFileSync(pagePath, 'utf8'), pagePath);
    const errors = report.results.flatMap((result) => result.messages)
      .map((message) => `${message.line}:${message.column} ${message.ruleId} ${message.message}`);
    assert.deepEqual(errors, [], what);
  }
  await withPage(pages.unnamed, {}, async (page) => {
    assert.equal(await page.title(), 'Nameless');
    assert.equal(await page.textContent('h1'), 'Nameless');
  });
});
