// The address of the page: the view, the filter, the voyage and the language kept in its
// hash, a hash typed or pasted into an open page applied wholly, Back and Forward, and
// an address that names no view; in headless Chromium from disk.
//
// Usage: node address.test.mjs   with TLMAPER_BINARY and TLMAPER_SCRATCH in the
// environment (see page-harness.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { gridWorld } from './worlds.mjs';
import { browserForTests, makeExamplePage, makePage } from './page-harness.mjs';

const tests = browserForTests();

const { withPage } = tests;

// The map's zoom and the world position at its centre.
function mapView(page) {
  return page.evaluate(() => {
    const centre = tlmaper.worldPosition(tlmaper.map.getCenter());
    return { zoom: tlmaper.map.getZoom(), x: centre.x, y: centre.y };
  });
}

test('the view follows the address hash and a page opened with one shows that view', async () => {
  const page_ = makePage('hash', gridWorld(), 'grid.xml');
  await withPage(page_, { hash: '#z=3&x=40&y=38' }, async (page) => {
    const view = await mapView(page);
    assert.equal(view.zoom, 3);
    assert.ok(Math.abs(view.x - 40) < 0.5 && Math.abs(view.y - 38) < 0.5, JSON.stringify(view));

    await page.evaluate(() => tlmaper.map.setView(tlmaper.worldPoint(100, 70), 2,
      { animate: false }));
    await page.waitForFunction(() => location.hash === '#z=2&x=100&y=70');

    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.getByRole('button', { name: 'Copy a link to this view' }).click();
    await page.waitForFunction(() => document.querySelector('.copy-status').textContent !== '');
    assert.equal(await page.textContent('.copy-status'), 'Link copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
      `${pathToFileURL(page_).href}#z=2&x=100&y=70`);

    await page.getByRole('button', { name: 'Show the whole world' }).click();
    await page.waitForFunction(() => location.hash !== '#z=2&x=100&y=70');
  });
  // A hash that names no view leaves the page on the whole world.
  await withPage(page_, { hash: '#z=zz&x=1' }, async (page) => {
    assert.equal(await page.evaluate(
      () => tlmaper.map.getBounds().contains(tlmaper.worldBounds())), true);
  });
});

test('Back and Forward move the map to the view their address names', async () => {
  await withPage(makePage('history', gridWorld(), 'grid.xml'), {}, async (page) => {
    await page.waitForFunction(() => location.hash !== '');
    // The address the page wrote for its first view is taken in the same step as the
    // new one is typed, so that it is the one the history keeps, however late the page
    // last wrote it.
    const firstHash = await page.evaluate(() => {
      const hash = location.hash;
      location.hash = '#z=3&x=33&y=133';
      return hash;
    });
    const named = new URLSearchParams(firstHash.slice(1));
    const first = { zoom: Number(named.get('z')), x: Number(named.get('x')), y: Number(named.get('y')) };
    const near = (view, { zoom, x, y }) =>
      view.zoom === zoom && Math.abs(view.x - x) < 0.5 && Math.abs(view.y - y) < 0.5;

    await page.waitForFunction(() => tlmaper.map.getZoom() === 3);
    assert.ok(near(await mapView(page), { zoom: 3, x: 33, y: 133 }));
    for (const [step, hash, view] of [
      ['back', firstHash, first], ['forward', '#z=3&x=33&y=133', { zoom: 3, x: 33, y: 133 }],
      ['back', firstHash, first]]) {
      await (step === 'back' ? page.goBack() : page.goForward());
      await page.waitForFunction((h) => location.hash === h, hash);
      await page.waitForFunction(({ zoom, x, y }) => {
        const centre = tlmaper.worldPosition(tlmaper.map.getCenter());
        return tlmaper.map.getZoom() === zoom && Math.abs(centre.x - x) < 0.5 &&
          Math.abs(centre.y - y) < 0.5;
      }, view, { timeout: 5000 });
    }
  });
});

test('a whole address typed into an open page applies wholly; Back and Forward too', async () => {
  // The example's Stormcrag lies at 296, 82; difficulties 3 to 9 leave some islands out.
  await withPage(makeExamplePage('typed-address'), { hash: '#z=1&x=100&y=80' }, async (page) => {
    const state = () => page.evaluate(() => ({
      zoom: tlmaper.map.getZoom(),
      stops: tlmaper.voyage.stops().map((i) => tlmaper.world.islands.x[i]),
      filtered: document.querySelector('.legend-filter') !== null,
      lang: document.documentElement.lang,
    }));
    const reaches = (wanted) => page.waitForFunction((w) => {
      const now = {
        zoom: tlmaper.map.getZoom(),
        stops: tlmaper.voyage.stops().map((i) => tlmaper.world.islands.x[i]),
        filtered: document.querySelector('.legend-filter') !== null,
      };
      return Object.entries(w).every(([key, value]) => JSON.stringify(now[key]) === JSON.stringify(value));
    }, wanted, { timeout: 20000 });  // the view's zoom is animated: slow on a loaded machine
    const typed = '#z=0&x=150&y=110&difficulty=3-9&voyage=296,82';
    await page.evaluate((hash) => { location.hash = hash; }, typed);
    await reaches({ zoom: 0, stops: [296], filtered: true });
    // Back and Forward change the address a moment before the page hears of it; the page
    // may write its address in that moment (a timer after the map rested, here a write
    // asked for on purpose), and must not write what it showed before over the entry
    // just reached.
    await page.evaluate(() => window.addEventListener('popstate', () => {
      const mapElement = document.getElementById('map');
      mapElement.setAttribute('data-state', mapElement.dataset.state);  // the page writes its address
    }));
    for (const [step, wanted] of [
      ['back', { zoom: 1, stops: [], filtered: false }],
      ['forward', { zoom: 0, stops: [296], filtered: true }],
      ['back', { zoom: 1, stops: [], filtered: false }]]) {
      await (step === 'back' ? page.goBack() : page.goForward());
      await reaches(wanted);
    }
    assert.equal((await state()).lang, 'en');
    // A language typed in opens the page in it, with the rest of the address.
    await Promise.all([page.waitForEvent('load'),
      page.evaluate((hash) => { location.hash = `${hash}&lang=fr`; }, typed)]);
    await page.waitForSelector('#map[data-state="ready"]');
    await reaches({ zoom: 0, stops: [296], filtered: true });
    assert.equal((await state()).lang, 'fr');
  });
});

test('an address with numbers beyond the world names no view and is written back readable',
  async () => {
    const page_ = makePage('hash-range', gridWorld(), 'grid.xml');
    const readable = /^#z=-?\d+(\.\d+)?&x=-?\d+&y=-?\d+$/;
    for (const hash of [
      `#z=2&x=${'9'.repeat(400)}&y=5`, `#z=2&x=1${'0'.repeat(300)}&y=5`,
      `#z=2&x=5&y=-3000000000`, `#z=${'9'.repeat(400)}&x=5&y=5`]) {
      await withPage(page_, { hash }, async (page) => {
        assert.equal(await page.evaluate(
          () => tlmaper.map.getBounds().contains(tlmaper.worldBounds())), true, hash);
        await page.waitForFunction((h) => location.hash !== h, hash);
        assert.match(await page.evaluate(() => location.hash), readable, hash);
        // Typed into the address of an open page, such a hash leaves the map where it is.
        const before = await mapView(page);
        await page.evaluate((h) => { location.hash = h; }, hash);
        await page.evaluate(() => new Promise((done) => setTimeout(done, 300)));
        assert.deepEqual(await mapView(page), before, hash);
      });
    }
  });
