// The world the page reads from its compact block against the world it reads from its
// marker lists, on pages the built tool makes: the same arrays, entry for entry, on the
// example and on worlds of every size, and the lists read instead wherever the block
// cannot be read. In node alone.
//
// Usage: TLMAPER_BINARY=... TLMAPER_SCRATCH=... node world-data.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { freshScratch, makeExamplePage, makePage } from './page-harness.mjs';
import { uniformWorld } from './worlds.mjs';
import { ListBlocks, WorldDataBlock, readPageWorld, readWorld } from '../src/world/lists.js';
import { readWorldData } from '../src/world/world-data.js';

freshScratch();

// The page's inert blocks, by id, as a document that the page's readers take.
function pageDocument(path) {
  const html = readFileSync(path, 'utf8');
  const texts = {};
  for (const [, id, text] of html.matchAll(/<script type="text\/plain" id="([^"]+)">([^<]*)<\/script>/g)) {
    texts[id] = text;
  }
  return {
    texts,
    getElementById: (id) => (id in texts ? { textContent: texts[id] } : null),
  };
}

// Islands whose names hold every character the tool writes as a reference, text that
// looks like a reference, letters beyond ASCII and blank space at either end; numbers at
// the ends of 32 bits; and islands that share a place, the town and explored marks of
// the lists falling on the first of them.
function awkwardWorld() {
  const names = ['& < > " \' \\ [ ] `', '&amp; &#10; [WORLDDATA]', 'tab\there\r\nline', '',
    ' Île de Ça 島 🏝 ', '\u0001\u001f\u007f', 'Twin', 'Twin', 'Twin'];
  const islands = names.map((name, i) => ({
    name, x: i < 2 ? [-2147483648, 2147483647][i] : 40, y: i < 2 ? [2147483647, -2147483648][i] : 40,
    difficulty: [0, -1, 2147483647, null, 10, 9, 3, 4, 5][i],
    town: i === 7 || i === 8, explored: i === 8,
  }));
  return {
    player: { x: 1, y: 2, worldName: 'Awkward' }, islands,
    ships: [{ x: -40, y: 7, difficulty: 19 }, { x: 2147483647, y: -2147483648, difficulty: -5 }],
  };
}

const worlds = [
  ['the example', () => makeExamplePage()],
  ['an awkward world', () => makePage('awkward', awkwardWorld(), 'world.xml')],
  ['no islands, no ships', () => makePage('empty', uniformWorld(0, 0, 2000), 'world.xml')],
  ...[300, 1000, 3000, 200000].map((islands) =>
    [`${islands} islands`, () => makePage(`w${islands}`, uniformWorld(islands, islands / 10, 2000), 'world.xml')]),
];

test('the block gives exactly the world the lists give', () => {
  for (const [name, make] of worlds) {
    const page = pageDocument(make());
    const fromLists = readWorld(
      Object.fromEntries(Object.entries(ListBlocks).map(([list, id]) => [list, page.texts[id].trim()])),
      { x: 0, y: 0 });
    const fromBlock = readWorldData(page.texts[WorldDataBlock], { x: 0, y: 0 });
    assert.ok(fromBlock, `${name}: the block is read`);
    for (const kind of ['islands', 'ships']) {
      assert.deepEqual(Object.keys(fromBlock[kind]).sort(), Object.keys(fromLists[kind]).sort(), name);
      for (const [field, values] of Object.entries(fromLists[kind])) {
        const got = fromBlock[kind][field];
        if (typeof values === 'number') assert.equal(got, values, `${name}: ${kind}.${field}`);
        else assert.deepEqual([...got], [...values], `${name}: ${kind}.${field}`);
      }
    }
  }
});

test('a block that cannot be read leaves the page to its lists', () => {
  const path = makePage('refused', awkwardWorld(), 'world.xml');
  const page = pageDocument(path);
  const good = page.texts[WorldDataBlock];
  const lines = good.split('\n');
  const withLine = (k, text) => lines.map((line, i) => (i === k ? text : line)).join('\n');
  const cases = {
    'an empty block': '',
    'an unfilled placeholder': '[WORLDDATA]',
    'another format': good.replace('tlmaper-world 1', 'tlmaper-world 2'),
    'a name too few': lines.slice(0, -1).join('\n'),
    'a name too many': `${good}\nExtra`,
    'an island count that is not the names\'': good.replace(/^(tlmaper-world 1) (\d+)/, '$1 8'),
    'a ship count that is not the numbers\'': good.replace(/^(tlmaper-world 1 \d+) (\d+)/, '$1 3'),
    'numbers that are not base64': withLine(1, `${lines[1].slice(0, -4)}!!!!`),
    'numbers cut short': withLine(1, lines[1].slice(0, -8)),
    'kinds cut short': withLine(2, lines[2].slice(0, -4)),
    'blank space before the block': ` ${good}`,
  };
  const fromLists = readPageWorld({
    ...page, getElementById: (id) => (id === WorldDataBlock ? null : page.getElementById(id)),
  });
  for (const [name, text] of Object.entries(cases)) {
    assert.equal(readWorldData(text, { x: 0, y: 0 }), null, name);
    const texts = { ...page.texts, [WorldDataBlock]: text };
    const world = readPageWorld({ getElementById: (id) => (id in texts ? { textContent: texts[id] } : null) });
    assert.deepEqual([...world.islands.names], [...fromLists.islands.names], name);
    assert.deepEqual([...world.ships.x], [...fromLists.ships.x], name);
  }
});
