// The page's placement against the plainest correct one, label for label and place for
// place, at every zoom level: on the example save and on worlds of the sizes players
// have (a few hundred to a few thousand islands), spread and clustered, with and without
// a filter, and with an island pinned. Every shortcut the placement takes to be fast must
// give the labels the plain rules give.
//
// Usage: node --test placement-reference.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { measureLabels } from '../src/placement/label-boxes.js';
import { Placement } from '../src/placement/placement.js';
import { referencePlacement } from './reference-placement.mjs';
import { largeWorld, uniformWorld } from './worlds.mjs';

const MinZoom = -4, MaxZoom = 5;

// Text metrics like the page's: 7 pixels a difficulty character on 13-pixel lines, 6 a
// name character on 13-pixel lines.
const metrics = {
  difficultyWidth: (text) => 7 * text.length,
  nameSize: (text) => ({ width: 6 * text.trim().length + 2, height: 13 }),
  lineHeight: 13,
};

// The world as the page holds it, from records { x, y, difficulty, name, town, explored }.
function pageWorld({ player, islands, ships }) {
  const numbers = (records, key) => Int32Array.from(records, (r) => r[key] ?? -1);
  return {
    islands: {
      count: islands.length, x: numbers(islands, 'x'), y: numbers(islands, 'y'),
      difficulty: numbers(islands, 'difficulty'), names: islands.map((i) => i.name),
      isTown: Uint8Array.from(islands, (i) => (i.town ? 1 : 0)),
      isExplored: Uint8Array.from(islands, (i) => (i.explored ? 1 : 0)),
    },
    ships: { count: ships.length, x: numbers(ships, 'x'), y: numbers(ships, 'y'), difficulty: numbers(ships, 'difficulty') },
    player: { x: player.x, y: player.y },
  };
}

// The bundled example save, read for its records.
function exampleWorld() {
  const xml = readFileSync(new URL('../../examples/saltmere.xml', import.meta.url), 'utf8');
  const attribute = (tag, name) => tag.match(new RegExp(`\\b${name}="([^"]*)"`))?.[1];
  const islands = [...xml.matchAll(/<IslandData [^>]*>/g)].map(([tag]) => ({
    name: attribute(tag, 'Name').replace(/&#x[DA];/g, ''), x: Number(attribute(tag, 'X')),
    y: Number(attribute(tag, 'Y')), difficulty: Number(attribute(tag, 'Difficulty') ?? -1),
    town: attribute(tag, 'IslandType') === 'Town', explored: attribute(tag, 'Explored') === 'True',
  }));
  const ships = [...xml.matchAll(/<MapShip location="\((-?\d+), (-?\d+)\)" dificulty="(-?\d+)"/g)]
    .map((m) => ({ x: Number(m[1]), y: Number(m[2]), difficulty: Number(m[3]) }));
  const player = xml.match(/<PlayerData [^>]*?X="(-?\d+)" Y="(-?\d+)"/);
  return { player: { x: Number(player[1]), y: Number(player[2]) }, islands, ships };
}

// A filter that lets about a third of the islands through: the unexplored islands of
// difficulty 5 to 14.
const someIslands = (world) => Uint8Array.from({ length: world.islands.count }, (_, i) =>
  (world.islands.difficulty[i] >= 5 && world.islands.difficulty[i] <= 14 && !world.islands.isExplored[i] ? 1 : 0));

// Every label the page's placement shows at `zoom`, with its place: id -> candidate.
function fastLevel(layout, labels, zoom) {
  const shown = new Map();
  for (const id of layout.level(zoom).placed) {
    shown.set(id, id >= labels.firstName ? layout.candidate[id - labels.firstName] : -1);
  }
  return shown;
}

// What two levels differ in, in a few words: the labels only one of them shows, and
// the names they put in different places.
function differences(fast, plain) {
  const onlyFast = [...fast.keys()].filter((id) => !plain.has(id));
  const onlyPlain = [...plain.keys()].filter((id) => !fast.has(id));
  const moved = [...fast.keys()].filter((id) => plain.has(id) && plain.get(id) !== fast.get(id));
  if (onlyFast.length + onlyPlain.length + moved.length === 0) return null;
  return `${fast.size} labels against ${plain.size}; only the fast placement shows ` +
    `${onlyFast.length} (${onlyFast.slice(0, 5)}), only the plain one ${onlyPlain.length} ` +
    `(${onlyPlain.slice(0, 5)}), ${moved.length} names elsewhere (${moved.slice(0, 5)})`;
}

const worlds = [
  ['the example', exampleWorld],
  ['300 islands spread', () => uniformWorld(300, 30, 2000)],
  ['300 islands clustered', () => largeWorld(300)],
  ['1,000 islands spread', () => uniformWorld(1000, 100, 2000)],
  ['1,000 islands clustered', () => largeWorld(1000)],
  ['3,000 islands spread', () => uniformWorld(3000, 300, 2000)],
  ['3,000 islands clustered', () => largeWorld(3000)],
];

for (const [title, make] of worlds) {
  test(`placement is the plain placement, label for label: ${title}`, () => {
    const world = pageWorld(make());
    const labels = measureLabels(world, metrics);
    const variants = [
      ['no filter', {}],
      ['a filter', { included: someIslands(world) }],
      ['an island pinned', { pinned: Math.floor(world.islands.count / 2) }],
    ];
    for (const [variant, options] of variants) {
      const layout = new Placement(world, labels, MinZoom, MaxZoom);
      if (options.included) layout.include(options.included);
      if (options.pinned !== undefined) layout.pin(options.pinned);
      const plain = referencePlacement(world, labels, MinZoom, MaxZoom, options);
      for (let zoom = MinZoom; zoom <= MaxZoom; zoom++) {
        const fault = differences(fastLevel(layout, labels, zoom), plain.get(zoom));
        assert.equal(fault, null, `${variant}, zoom ${zoom}: ${fault}`);
      }
    }
  });
}
