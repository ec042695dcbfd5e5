// The live page keeps what the player puts on it: a note written there goes to the notes
// file beside the save, reaches a page opened later in another browser, and is in the page
// the tool writes from disk afterwards; notes and a voyage stay on their islands through
// a new save in which one of them moved. A note the server cannot take holds back no
// other: a lone half of a character is sent as U+FFFD, a note the server refuses is named
// and not sent again, and a server of another world is said.
//
// Usage: node --test live-notes.test.mjs   with TLMAPER_BINARY (the tool, or the Windows
// exe run through wine) and TLMAPER_SCRATCH in the environment.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { binary, freshScratch, launchBrowser } from './page-harness.mjs';
import {
  folderWith, openLivePageIn, replaceSave, startLive, stopAllLive, stopLive,
} from './live-harness.mjs';
import { gridWorld, saveXml } from './worlds.mjs';

freshScratch();
let browser;
after(async () => {
  await browser?.close();
  stopAllLive();
});

// Writes `text` as the note of island `index` in its card, and leaves the field.
async function writeNote(page, index, text, mark) {
  await page.evaluate((i) => {
    const { x, y } = tlmaper.world.islands;
    tlmaper.map.fire('click', { latlng: tlmaper.worldPoint(x[i], y[i]) });
  }, index);
  await page.fill('#card textarea', text);
  await page.check(`#card input[type=radio][value="${mark}"]`);
  await page.waitForFunction(() => document.querySelector('#card .note-status').textContent === 'Saved');
}

const notesOf = (page) => page.evaluate(() => tlmaper.notes.list()
  .map(({ index, text, mark }) => [tlmaper.world.islands.names[index], text, mark]).sort());

test('a note written on the live page is in the file, in another browser and on the page from disk', async () => {
  browser ??= await launchBrowser();
  const directory = folderWith('noted');
  const live = await startLive(directory, 'world.xml');
  const first = await openLivePageIn(browser, live);
  await writeNote(first.page, 4, 'Wreck on the north reef', 'treasure');
  await writeNote(first.page, 9, 'Harbour master: <ask> about "maps"', '');
  const file = join(directory, 'world.notes.json');
  const deadline = Date.now() + 10000;
  while (!(existsSync(file) && readFileSync(file, 'utf8').includes('Harbour master')) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const kept = JSON.parse(readFileSync(file, 'utf8'));
  assert.deepEqual(kept.notes.map((n) => [n.name, n.text, n.mark]).sort(), [
    ['Isle 4', 'Wreck on the north reef', 'treasure'],
    ['Isle 9', 'Harbour master: <ask> about "maps"', ''],
  ]);
  const expected = [['Isle 4', 'Wreck on the north reef', 'treasure'],
    ['Isle 9', 'Harbour master: <ask> about "maps"', '']];
  assert.deepEqual(first.problems, []);
  await first.context.close();

  // Another browser (a fresh context keeps nothing) gets them from the server.
  const second = await openLivePageIn(browser, live);
  await second.page.waitForFunction(() => tlmaper.notes.list().length === 2);
  assert.deepEqual(await notesOf(second.page), expected);
  await second.context.close();
  assert.equal((await stopLive(live)).code, 0);

  // The tool run on the save afterwards puts them into the page it writes.
  execFileSync(binary, ['world.xml'], { cwd: directory });
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(pathToFileURL(join(directory, 'world.html')).href);
  await page.waitForSelector('#map[data-state="ready"]');
  assert.deepEqual(await notesOf(page), expected);
  await context.close();
});

test('notes and a voyage stay on their islands through a save in which one moved', async () => {
  browser ??= await launchBrowser();
  const world = gridWorld();
  const directory = folderWith('moving', world);
  const live = await startLive(directory, 'world.xml');
  const { x, y } = world.islands[7];
  const opened = await openLivePageIn(browser, live, `#z=0&x=80&y=50&voyage=${x},${y}`);
  const { page } = opened;
  await writeNote(page, 7, 'Fresh water', 'planned');
  assert.deepEqual(await page.evaluate(() => tlmaper.voyage.stops()), [7]);

  // Isle 7 moves a little (the note follows it); another island appears before it.
  const next = structuredClone(world);
  next.islands[7].x += 3;
  next.islands.unshift({ name: 'New Rock', x: 200, y: 200, difficulty: 1, town: false, explored: false });
  const version = await page.evaluate(() => document.getElementById('map').dataset.liveVersion);
  replaceSave(directory, saveXml(next));
  await page.waitForFunction((old) => document.getElementById('map').dataset.liveVersion !== old &&
    document.getElementById('map').dataset.live === 'current', version, { timeout: 20000 });
  assert.deepEqual(await notesOf(page), [['Isle 7', 'Fresh water', 'planned']]);
  // The voyage's stop is kept by its old position, which no island holds now: it is kept
  // and listed as not in this save, never dropped.
  assert.deepEqual(await page.evaluate(() => tlmaper.voyage.stops()), []);
  assert.match(await page.evaluate(() => location.hash), new RegExp(`voyage=${x},${y}`));
  assert.deepEqual(opened.problems, []);
  await opened.context.close();
  assert.equal((await stopLive(live)).code, 0);
});

// Imports the notes file `text` on `page` (saying yes if asked) and waits until it says so.
async function importText(page, directory, text) {
  const path = join(directory, `import-${Date.now()}.json`);
  writeFileSync(path, text);
  if (!(await page.isVisible('#notes-panel .top-popup'))) await page.click('#notes-panel summary');
  await page.setInputFiles('#notes-panel input[type=file]', path);
  await page.waitForFunction(() => /came in/.test(document.getElementById('notes-status').textContent));
}

// The notes of the file beside the save, once `wanted` of them are there.
async function notesInFile(file, wanted) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const notes = existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')).notes : [];
    if (notes.length >= wanted || Date.now() > deadline) return notes;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test('one note the server cannot take holds back no other, and is named', async () => {
  browser ??= await launchBrowser();
  const world = gridWorld();
  const directory = folderWith('refused', world);
  const live = await startLive(directory, 'world.xml');
  const opened = await openLivePageIn(browser, live);
  const { page } = opened;
  const noteOn = (i, text) => ({ ...world.islands[i], text, mark: '', updated: 1790000000000 + i });
  const fileOf = (notes) => JSON.stringify({ format: 'tlmaper-notes', version: 1, world: world.player.worldName, notes })
    .replace('HALF', '\\ud800');
  try {
    // A lone surrogate goes to the file as U+FFFD, with its batch.
    await importText(page, directory, fileOf([noteOn(1, 'Broken HALF here'), noteOn(2, 'Good')]));
    const file = join(directory, 'world.notes.json');
    assert.deepEqual((await notesInFile(file, 2)).map((n) => n.text).sort(), ['Broken \ufffd here', 'Good']);

    // The server refuses one note by its place in the batch: it is named, the others go.
    const posted = [];
    await page.route('**/notes', async (route) => {
      const body = route.request().postData() ?? '';
      if (route.request().method() !== 'POST') return route.continue();
      posted.push(body);
      if (body.includes('Elsewhere')) {
        return route.fulfill({ status: 409, contentType: 'application/json',
          body: JSON.stringify({ problem: 'These notes are of another world' }) });
      }
      const notes = JSON.parse(body).notes;
      const at = notes.findIndex((note) => note.text === 'Poison');
      if (at < 0) return route.continue();
      return route.fulfill({ status: 400, contentType: 'application/json', body: JSON.stringify({
        problem: 'A note is refused', note: { index: at, name: notes[at].name, x: notes[at].x, y: notes[at].y } }) });
    });
    await importText(page, directory, fileOf([noteOn(3, 'Poison'), noteOn(4, 'Also good')]));
    assert.equal((await notesInFile(file, 3)).length, 3);
    const { x, y } = world.islands[3];
    await page.waitForFunction(() => /refused your note/.test(document.getElementById('notice').textContent));
    assert.equal(await page.textContent('#notice'),
      `The live map refused your note on Isle 3 at ${x}, ${y} (A note is refused); it stays in this browser.`);
    // Another change sends that change alone; the refused note waits for a change of its own.
    await writeNote(page, 5, 'Later', '');
    await notesInFile(file, 4);
    assert.equal(posted.filter((body) => body.includes('Poison')).length, 1);
    assert.ok(posted.every((body) => JSON.parse(body).world === world.player.worldName));
    assert.deepEqual((await notesOf(page)).map(([name]) => name), ['Isle 1', 'Isle 2', 'Isle 3', 'Isle 4', 'Isle 5']);

    // A server that serves another world: a notice, and nothing more is sent.
    await writeNote(page, 6, 'Elsewhere', '');
    await page.waitForFunction(() => /serves another world/.test(document.getElementById('notice').textContent));
    assert.deepEqual(opened.problems.filter((problem) => !/\b(400|409)\b/.test(problem)), []);
  } finally {
    await opened.context.close();
    await stopLive(live);
  }
});
