// The planner's two actions on the voyage shown: put its stops in their shortest order, a
// slice at a time, and add the islands the filter shows, the nearest first.
import { nearestIslands } from '../ask/nearest.js';
import { islandGridOf } from '../ask/squares-at.js';
import { t } from '../i18n/i18n.js';
import { planVoyageInSlices } from './planner/planner.js';
import { voyageLegs } from './voyage-legs.js';

// A pure plan from the player of `world` through the islands `indices`: { order (the
// same indices, in the voyage's order), distance }.
export async function planThrough(world, indices, { returnHome = false } = {}) {
  const list = Array.from(indices);
  const xs = Float64Array.from(list, (i) => world.islands.x[i]);
  const ys = Float64Array.from(list, (i) => world.islands.y[i]);
  const { order, distance } = await planVoyageInSlices(world.player, xs, ys, { returnHome });
  return { order: Array.from(order, (k) => list[k]), distance };
}

// The actions on `voyage` (its stops) over the world `world()` gives, telling `panel`
// how they went; `refresh()` shows the voyage again, `matches()` gives the islands the
// filter shows. Gives { planning(), planStops(), addFiltered() }.
export function voyagePlanning(voyage, panel, world, { refresh, matches }) {
  let planning = false;
  const total = (stops) => voyageLegs(world().islands, world().player, stops, voyage.returnHome()).total;

  async function planStops() {
    const found = voyage.found();
    if (planning || found.length < 2) return;
    planning = true;
    refresh();
    panel.say(t('voyage.planning'));
    const before = total(found);
    const planned = world();
    const indices = found.map((stop) => stop.index);
    const { order } = await planThrough(planned, indices, { returnHome: voyage.returnHome() });
    planning = false;
    // Stops added, removed or moved meanwhile: the plan is of another voyage.
    const sameStops = (stops) => stops.length === indices.length &&
      [...stops.map((stop) => stop.index)].sort().join() === [...indices].sort().join();
    if (world() !== planned || !sameStops(voyage.found())) return refresh();
    const place = new Map(indices.map((index, k) => [index, k]));
    voyage.reorder(order.map((index) => place.get(index)));
    panel.say(t('voyage.planned', { after: total(voyage.found()), before }));
  }

  async function addFiltered() {
    const shownOnes = matches();
    if (!shownOnes) return;
    const accepts = (i) => shownOnes[i] === 1 && !voyage.has(i);
    const { islands, player } = world();
    const nearest = nearestIslands(islandGridOf(world()), islands.x, islands.y, player, accepts,
      voyage.room());
    panel.say(t('voyage.added', { count: voyage.addAll(nearest) }));
    await planStops();
  }

  return { planning: () => planning, planStops, addFiltered };
}
