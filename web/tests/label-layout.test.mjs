// The labels a player reads, in a 1280 x 900 window: how many island difficulties,
// names and ship difficulties show on the bundled example and on scattered worlds of
// 300 and 3,000 islands, that no two labels overlap and no name hides an island at the
// first view and three zoom steps in, and that zooming in keeps every label in its
// place. Also: a name full of tabs costs no more to measure than one of letters.
//
// Usage: node label-layout.test.mjs   with TLMAPER_BINARY and TLMAPER_SCRATCH in the
// environment (see page-harness.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  browserForTests, scratch, webDirectory, makePage, makeExamplePage, runTool, openPage,
} from './page-harness.mjs';
import { readSaveRecords, surveyLabels } from './label-survey.mjs';
import { saveXml, scatteredWorld } from './worlds.mjs';

const Viewport = { width: 1280, height: 900 };
const ZoomSteps = 3;

const tests = browserForTests();

async function setZoom(page, zoom) {
  await page.evaluate((z) => map.setZoom(z, { animate: false }), zoom);
  await page.waitForSelector('#map[data-labels="shown"]', { timeout: 5000 });
}

// Every label shown at one zoom whose anchor stays well inside the view at the next
// shows there too, with the same text at the same world position (within the rounding
// of marker positions to whole screen pixels at the coarser zoom).
function assertKept(earlier, later, what) {
  const { area } = later;
  const inside = (label) => {
    const x = later.origin[0] + (2 * label.worldX + 0.5) * later.pixel;
    const y = later.origin[1] + (2 * label.worldY + 0.5) * later.pixel;
    return x > area[0] + 40 && x < area[2] - 40 && y > area[1] + 40 && y < area[3] - 40;
  };
  const near = 1.2 / (2 * earlier.pixel) + 0.3;
  for (const label of earlier.labels.filter(inside)) {
    const again = later.labels.find((other) => other.name === label.name &&
      other.text === label.text && Math.abs(other.worldX - label.worldX) <= near &&
      Math.abs(other.worldY - label.worldY) <= near);
    assert.ok(again, `${what}: "${label.text}" at ${label.worldX.toFixed(1)}, ` +
      `${label.worldY.toFixed(1)} vanished or moved`);
  }
}

// Opens the page at the first view and at each of three zoom steps in; checks that no
// labels overlap, no name hides an island and zooming in keeps every label; gives the
// survey of each view, the first view's first.
async function surveyZoomingIn(pagePath, records, what) {
  const { page, problems, close } = await openPage(tests.browser, pagePath, { viewport: Viewport });
  try {
    const firstZoom = await page.evaluate(() => map.getZoom());
    const surveys = [];
    for (let step = 0; step <= ZoomSteps; step++) {
      if (step > 0) await setZoom(page, firstZoom + step);
      const survey = await surveyLabels(page, records);
      const where = `${what}, zoom ${firstZoom + step}`;
      assert.deepEqual(survey.overlaps, [], `${where}: overlapping labels`);
      assert.deepEqual(survey.hidden, [], `${where}: islands hidden under names`);
      if (step > 0) assertKept(surveys[step - 1], survey, where);
      surveys.push(survey);
    }
    assert.deepEqual(problems, []);
    return surveys;
  } finally {
    await close();
  }
}

test('the example shows every difficulty and nearly every name at once, and all one and two steps in',
  async () => {
    const records = readSaveRecords(
      readFileSync(join(webDirectory, '..', 'examples', 'saltmere.xml'), 'utf8'));
    const [first, ...closer] = await surveyZoomingIn(makeExamplePage(), records, 'the example');
    assert.equal(first.islandsInView, 34);
    assert.equal(first.islandDifficulties, 34, 'island difficulties at the first view');
    assert.ok(first.names >= 32, `${first.names} of 34 names at the first view`);
    assert.ok(first.shipDifficulties >= 10, `${first.shipDifficulties} of 12 ships at the first view`);
    for (const [step, view] of closer.slice(0, 2).entries()) {
      assert.deepEqual(
        [view.islandDifficulties, view.names, view.shipDifficulties],
        [view.islandsInView, view.islandsInView, view.shipsInView], `${step + 1} steps in`);
    }
  });

// Worlds of the size players have, islands scattered over 2000 x 2000 world units (at
// the first view about 500 pixels wide): the labels in view at the first view and one
// and two steps in may not fall below these floors, a little under what the plain
// placement shows there. Losing labels at the lower levels, as a faulty shortcut in the
// placement once did, falls far below them.
for (const [islands, floors] of [
  [300, [
    { islandDifficulties: 214, names: 112, shipDifficulties: 12 },
    { islandDifficulties: 209, names: 205, shipDifficulties: 18 },
    { islandDifficulties: 76, names: 76, shipDifficulties: 4 },
  ]],
  [3000, [
    { islandDifficulties: 624, names: 35, shipDifficulties: 15 },
    { islandDifficulties: 1232, names: 96, shipDifficulties: 76 },
    { islandDifficulties: 610, names: 365, shipDifficulties: 48 },
  ]],
]) {
  test(`${islands} scattered islands: as many labels as the plain placement gives, and sound ones`,
    async () => {
      const directory = join(scratch, `scattered-${islands}`);
      mkdirSync(directory, { recursive: true });
      const records = scatteredWorld(islands, 1);
      writeFileSync(join(directory, 'world.xml'), saveXml(records));
      runTool(directory, 'world.xml');
      const surveys = await surveyZoomingIn(join(directory, 'world.html'), records,
        `${islands} islands`);
      assert.equal(surveys[0].islandsInView, islands);
      for (const [step, least] of floors.entries()) {
        for (const [what, count] of Object.entries(least)) {
          assert.ok(surveys[step][what] >= count,
            `${surveys[step][what]} ${what} in view ${step} steps in (at least ${count})`);
        }
      }
    });
}

test('a name full of tabs costs no more to measure than one of letters', async () => {
  // Two megabytes of "a" and a tab; laid out in the document to measure it, this took
  // half a minute.
  const island = (name, x) => ({ name, x, y: 20, difficulty: 3, town: false, explored: false });
  const world = {
    player: { x: 0, y: 0, worldName: 'Tabs' },
    islands: [island('a\t'.repeat(1 << 20), 10), island('Plain', 60)],
    ships: [],
  };
  const { page, problems, close } =
    await openPage(tests.browser, makePage('tabs', world, 'tabs.xml'), { timeout: 10000 });
  try {
    // The tabs fold into spaces, on one line (13 pixels and the halo).
    const height = await page.evaluate(() => {
      const label = tlmaper.labelsInView().find((l) => l.kind === 'name' && l.text.startsWith('a a'));
      return label && label.bottom - label.top;
    });
    if (height !== undefined) assert.ok(height < 20, `the name is ${height} pixels high`);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});
