// A player's notes are never lost in silence, in headless Chromium on pages the tool
// makes: a note that cannot be read is set aside and named while the others are shown
// (from the notes the page brings, the browser's store and an import); notes of another
// world or of none are said; an edit never stamps a time past the latest one; notes move
// from local storage to the browser's database with nothing lost; a browser that refuses
// to keep a note says so in the card and a notice, and keeps it once it can; an import
// that would change or remove notes asks first and can be undone; 20,000 imported notes
// are all there after a reload.
//
// Usage: node notes-kept.test.mjs   with TLMAPER_BINARY and TLMAPER_SCRATCH in the
// environment (see page-harness.mjs).
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { browserForTests, makePage, openNoteCard, openPage } from './page-harness.mjs';
import { gridWorld } from './worlds.mjs';

const tests = browserForTests();
const World = 'Kept Reach';
const Latest = Number.MAX_SAFE_INTEGER;
let world, pagePath;
before(() => {
  world = gridWorld();
  world.player.worldName = World;
  pagePath = makePage('kept', world, 'kept.xml');
});

const noteOn = (i, text, updated = 1700000000000 + i) => {
  const { name, x, y } = world.islands[i];
  return { name, x, y, text, mark: '', updated };
};
const notesFile = (notes, name = World) => ({ format: 'tlmaper-notes', version: 1, world: name, notes });

// A copy of the page, its notes block holding `text` as the tool would have put it in.
function pageWithBlock(name, text) {
  const html = readFileSync(pagePath, 'utf8').replace(/(<script type="text\/plain" id="notes-list">)[^<]*(<\/script>)/,
    (_, open, close) => `${open}${text.replace(/</g, '\\u003c')}${close}`);
  const path = join(dirname(pagePath), `${name}.html`);
  writeFileSync(path, html);
  return path;
}

const notesOf = (page) => page.evaluate(() => tlmaper.notes.list()
  .map(({ index, text }) => [index === null ? null : tlmaper.world.islands.names[index], text]).sort());
const notice = (page) => page.evaluate(() => {
  const element = document.getElementById('notice');
  return element.hidden ? '' : element.textContent;
});
// Waits until the browser's store has given its notes to the page.
const settled = (page) => page.evaluate(() => tlmaper.notes.ready?.());

async function writeNote(page, index, text, status = 'Saved') {
  await openNoteCard(page, index);
  await page.fill('#card textarea', text);
  await page.locator('#card textarea').blur();
  await page.waitForFunction((want) => document.querySelector('#card .note-status').textContent.startsWith(want),
    status);
}
async function importNotes(page, file) {
  const path = join(dirname(pagePath), `import-${Date.now()}.json`);
  writeFileSync(path, typeof file === 'string' ? file : JSON.stringify(file));
  if (!(await page.isVisible('#notes-panel .top-popup'))) await page.click('#notes-panel summary');
  await page.evaluate(() => { document.getElementById('notes-status').textContent = ''; });
  await page.setInputFiles('#notes-panel input[type=file]', path);
  await page.waitForFunction(() => document.getElementById('notes-status').textContent !== '' ||
    document.querySelector('.notes-question')?.hidden === false);
}
const status = (page) => page.textContent('#notes-status');

test('notes brought by the page: a bad one is set aside and named, another world said', async () => {
  const good = [noteOn(1, 'Fresh water'), noteOn(2, 'Reef to the west')];
  const cases = [
    ['late', notesFile([...good, noteOn(3, 'From the far future', 2 ** 53)]),
      [['Isle 1', 'Fresh water'], ['Isle 2', 'Reef to the west']], /Isle 3 at .*more than a day ahead/],
    ['long-name', notesFile([{ ...noteOn(4, 'x'), name: 'N'.repeat(1001) }, ...good]),
      [['Isle 1', 'Fresh water'], ['Isle 2', 'Reef to the west']], /island name is longer than 1000/],
    ['other-world', notesFile(good, 'Elsewhere'), [], /notes of the world "Elsewhere", not of "Kept Reach"/],
    ['no-world', { ...notesFile(good), world: '' }, [], /names no world/],
  ];
  for (const [name, block, shown, said] of cases) {
    await tests.withPage(pageWithBlock(name, JSON.stringify(block)), {}, async (page) => {
      await settled(page);
      assert.deepEqual(await notesOf(page), shown, name);
      assert.match(await notice(page), said, name);
    });
  }
});

test('an edit never stamps past the latest time, and a bad stored note hides no other', async () => {
  const opened = await openPage(tests.browser, pagePath);
  const { page } = opened;
  try {
    // A shared file whose note carries the latest time: set aside and named, so that no
    // edit stamps past it; a note a little ahead of the clock, edited, stays in bound.
    await importNotes(page, notesFile([noteOn(1, 'Shared', Latest), noteOn(2, 'Mine')]));
    assert.match(await status(page), /^1 note came in\. Set aside, not imported: Isle 1 at .*a day ahead/);
    await importNotes(page, notesFile([noteOn(3, 'Ahead', Date.now() + 3600000)]));
    await writeNote(page, 3, 'Ahead, and edited');
    await page.reload();
    await page.waitForSelector('#map[data-state="ready"]');
    await settled(page);
    assert.deepEqual(await notesOf(page), [['Isle 2', 'Mine'], ['Isle 3', 'Ahead, and edited']]);
    const times = await page.evaluate(() => new Promise((resolve) => {
      indexedDB.open('tlmaper-notes').onsuccess = (event) => {
        const request = event.target.result.transaction('notes').objectStore('notes').getAll();
        request.onsuccess = () => resolve(request.result.flatMap((shard) =>
          [...shard.values()].map((note) => note.updated)));
      };
    }));
    const bound = Date.now() + 86400000;
    assert.ok(times.length === 2 && times.every((time) => Number.isInteger(time) && time <= bound), String(times));

    // A record in the store that is not a note (as an older page could have written):
    // set aside, named and kept; the others shown.
    await page.evaluate((bad) => new Promise((resolve) => {
      indexedDB.open('tlmaper-notes').onsuccess = (event) => {
        const transaction = event.target.result.transaction('notes', 'readwrite');
        const store = transaction.objectStore('notes');
        const request = store.openCursor(IDBKeyRange.bound(['Kept Reach'], ['Kept Reach', []]));
        request.onsuccess = () => {
          const shard = request.result.value;
          shard.set(`${bad.x},${bad.y},${bad.name}`, bad);
          request.result.update(shard);
        };
        transaction.oncomplete = resolve;
      };
    }), noteOn(4, 'Stamped too late', 2 ** 53));
    await page.reload();
    await page.waitForSelector('#map[data-state="ready"]');
    await page.waitForFunction(() => /set aside/.test(document.getElementById('notice').textContent));
    assert.deepEqual(await notesOf(page), [['Isle 2', 'Mine'], ['Isle 3', 'Ahead, and edited']]);
    assert.match(await notice(page), /kept in this browser.*Isle 4 at/);
    assert.deepEqual(opened.problems, []);
  } finally {
    await opened.close();
  }
});

test('notes in local storage move to the database once, nothing lost; a bad entry stays', async () => {
  const opened = await openPage(tests.browser, pagePath);
  const { page } = opened;
  try {
    await page.evaluate(([whole, recent, foreign]) => {
      localStorage.setItem('tlmaper-notes:Kept Reach', JSON.stringify(whole));
      localStorage.setItem('tlmaper-notes:Kept Reach:recent', JSON.stringify(recent));
      localStorage.setItem('tlmaper-notes:Other', JSON.stringify(foreign));
    }, [notesFile([noteOn(1, 'Old words'), noteOn(2, 'Kept')]),
      notesFile([noteOn(1, 'Newer words', 1750000000000), noteOn(3, 'Too late', 2 ** 53)]),
      notesFile([noteOn(4, 'Of another world')], 'Other')]);
    await page.reload();
    await page.waitForSelector('#map[data-state="ready"]');
    await page.waitForFunction(() => localStorage.getItem('tlmaper-notes:Kept Reach') === null);
    assert.deepEqual(await notesOf(page), [['Isle 1', 'Newer words'], ['Isle 2', 'Kept']]);
    assert.match(await notice(page), /Isle 3 at/);
    // The entry holding a note that could not move stays; another world's is not touched.
    assert.notEqual(await page.evaluate(() => localStorage.getItem('tlmaper-notes:Kept Reach:recent')), null);
    assert.notEqual(await page.evaluate(() => localStorage.getItem('tlmaper-notes:Other')), null);
    await page.evaluate(() => localStorage.removeItem('tlmaper-notes:Kept Reach:recent'));
    await page.reload();
    await page.waitForSelector('#map[data-state="ready"]');
    await settled(page);
    await page.waitForFunction(() => tlmaper.notes.list().length === 2);
    assert.deepEqual(await notesOf(page), [['Isle 1', 'Newer words'], ['Isle 2', 'Kept']]);
    assert.deepEqual(opened.problems, []);
  } finally {
    await opened.close();
  }
});

test('a full browser: the card and a notice say so, the words stay, and are kept once it can', async () => {
  const opened = await openPage(tests.browser, pagePath);
  const { page, context } = opened;
  try {
    // The browser's storage for pages from disk is given a quota it is already past, so
    // the database refuses every write as a full one does.
    const devtools = await context.newCDPSession(page);
    const quota = (quotaSize) => devtools.send('Storage.overrideQuotaForOrigin', { origin: 'file://', quotaSize });
    await quota(1);
    await writeNote(page, 5, 'Words the browser will not keep', 'This browser did not keep your note');
    assert.match(await page.textContent('#card .note-status'), /QuotaExceededError/);
    assert.match(await notice(page), /did not keep your note \(QuotaExceededError\)/);
    // Closed and opened again, the card still holds the words, and says they wait.
    await page.keyboard.press('Escape');
    await openNoteCard(page, 5);
    assert.equal(await page.inputValue('#card textarea'), 'Words the browser will not keep');
    assert.match(await page.textContent('#card .note-status'), /did not keep/);
    // An import into a full browser does not say only that the notes came in.
    await page.keyboard.press('Escape');
    await importNotes(page, notesFile([noteOn(7, 'Imported')]));
    assert.match(await status(page), /1 note came in\. This browser did not keep your note/);
    // Room again: the next change keeps them all.
    await quota(undefined);
    await writeNote(page, 6, 'Kept at last');
    await page.reload();
    await page.waitForSelector('#map[data-state="ready"]');
    await page.waitForFunction(() => tlmaper.notes.list().length === 3);
    assert.deepEqual(await notesOf(page), [['Isle 5', 'Words the browser will not keep'], ['Isle 6', 'Kept at last'],
      ['Isle 7', 'Imported']]);

    assert.deepEqual(opened.problems, []);
  } finally {
    await opened.close();
  }
});

test('an import that would change or remove notes asks first, and can be undone', async () => {
  const opened = await openPage(tests.browser, pagePath);
  const { page } = opened;
  try {
    await writeNote(page, 1, 'My anchorage');
    await writeNote(page, 2, 'My reef');
    await page.keyboard.press('Escape');
    const now = Date.now();
    const file = notesFile([noteOn(1, 'Their anchorage', now + 60000), { ...noteOn(2, '', now + 60000) },
      noteOn(3, 'Their wreck', now + 60000), noteOn(4, 'From the future', 9000000000000000)]);
    await importNotes(page, file);
    assert.match(await page.textContent('.notes-question'), /New: 1\. Changed: 1\. Removed: 1\. Import it\?/);
    await page.click('.notes-no');
    assert.match(await status(page), /^Nothing was imported\. Set aside, not imported: Isle 4 at .*more than a day ahead/);
    const mine = [['Isle 1', 'My anchorage'], ['Isle 2', 'My reef']];
    assert.deepEqual(await notesOf(page), mine);

    await importNotes(page, file);
    await page.click('.notes-yes');
    await page.waitForFunction(() => /came in/.test(document.getElementById('notes-status').textContent));
    assert.match(await status(page), /^3 notes came in\. Set aside, not imported: Isle 4/);
    assert.deepEqual(await notesOf(page), [['Isle 1', 'Their anchorage'], ['Isle 3', 'Their wreck']]);
    await page.click('.notes-undo');
    await page.waitForFunction(() => /undone/.test(document.getElementById('notes-status').textContent));
    assert.deepEqual(await notesOf(page), mine);
    assert.equal(await page.isVisible('.notes-undo'), false);
    await page.reload();
    await page.waitForSelector('#map[data-state="ready"]');
    await page.waitForFunction(() => tlmaper.notes.list().length === 2);
    assert.deepEqual(await notesOf(page), mine);
    assert.deepEqual(opened.problems, []);
  } finally {
    await opened.close();
  }
});

test('20,000 notes imported are all kept across a reload', async () => {
  const notes = Array.from({ length: 20000 }, (_, k) =>
    ({ name: `Far ${k}`, x: 100000 + k, y: 7, text: `Note ${k} ${'w'.repeat(300)}`, mark: '', updated: 1 + k }));
  const opened = await openPage(tests.browser, pagePath);
  const { page } = opened;
  try {
    await importNotes(page, notesFile(notes));
    await page.waitForFunction(() => /came in/.test(document.getElementById('notes-status').textContent),
      null, { timeout: 60000 });
    assert.equal(await status(page), '20,000 notes came in.');
    await page.reload();
    await page.waitForSelector('#map[data-state="ready"]');
    await page.waitForFunction(() => tlmaper.notes.list().length === 20000, null, { timeout: 60000 });
    assert.equal(await page.textContent('#notes-panel summary'), 'Notes (20,000)');
    assert.deepEqual(opened.problems, []);
  } finally {
    await opened.close();
  }
});

test('two pages of one world writing at once keep each other\'s notes', async () => {
  // Both pages read the browser's notes before either writes; each then writes its own.
  const far = (k) => ({ name: `Far ${k}`, x: 50000 + k, y: 9, text: `Note ${k}`, mark: '', updated: 1 + k });
  const first = await openPage(tests.browser, pagePath);
  const second = await first.context.newPage();
  try {
    await second.goto(first.page.url());
    await second.waitForSelector('#map[data-state="ready"]');
    await Promise.all([first.page, second].map((page) => settled(page)));
    await importNotes(first.page, notesFile(Array.from({ length: 150 }, (_, k) => far(k))));
    await importNotes(second, notesFile(Array.from({ length: 150 }, (_, k) => far(150 + k))));
    for (const page of [first.page, second]) {
      await page.waitForFunction(() => /came in/.test(document.getElementById('notes-status').textContent));
    }
    await first.page.reload();
    await first.page.waitForSelector('#map[data-state="ready"]');
    await settled(first.page);
    assert.equal(await first.page.evaluate(() => tlmaper.notes.list().length), 300);
    assert.deepEqual(first.problems, []);
  } finally {
    await first.close();
  }
});
