// The voyage at work on the page: the stops, their route on the map (the "Voyage"
// switch), the panel in the top bar, the voyage kept in the address, and the planner
// that puts the stops in their shortest order. It holds across a live page's new worlds:
// the stops are found again by their positions.
import { showNotice } from '../world/map.js';
import { cheapestInsertion } from './planner/insertion.js';
import { routeLayer } from './route-layer.js';
import { MostStopsInAddress, voyageAddressPart, voyageFromHash } from './voyage-address.js';
import { voyageLegs } from './voyage-legs.js';
import { makeVoyagePanel } from './voyage-panel.js';
import { voyageStops } from './voyage-stops.js';
import { voyageCardPart } from './voyage-card.js';
import { planThrough, voyagePlanning } from './voyage-planning.js';
import { t } from '../i18n/i18n.js';
import { narrowScreen } from '../shared/phone.js';
import { onOpenOrClose } from '../shared/top-panel.js';

const LayerName = 'Voyage';

// What the notice says of a link's voyage that does not wholly fit this save.
function lostNotice(lost, unread) {
  const parts = [];
  if (lost.length > 0) {
    const shown = lost.slice(0, 5)
      .map(({ x, y }) => t('voyage.lostPlace', { x: String(x), y: String(y) })).join('; ');
    const places = lost.length > 5
      ? t('voyage.lostMore', { places: shown, count: lost.length - 5 }) : shown;
    parts.push(t('voyage.lostNotice', { count: lost.length, places }));
  }
  if (unread > 0) {
    parts.push(t('voyage.unread', { count: unread, most: MostStopsInAddress }));
  }
  return parts.length > 0 ? `${parts.join('; ')}.` : '';
}

// Puts the voyage a hash asks for in place, unless it is the one shown; says on `map`
// what of it is not in this save.
function takeFromHash(map, voyage, hash) {
  const asked = voyageFromHash(hash);
  if (voyageAddressPart(asked.stops, asked.returnHome) ===
      voyageAddressPart(voyage.stops(), voyage.returnHome()) && asked.unread === 0) return;
  voyage.setPositions(asked.stops, asked.returnHome);
  const notice = lostNotice(voyage.missing(), asked.unread);
  if (notice) showNotice(map, notice);
}

// The voyage in its panel, and its count of stops beside the layer's switch.
function showVoyage({ world, voyage, panel, planner, shown, filtering }) {
  const found = voyage.found();
  const view = voyageLegs(world.islands, world.player, found, voyage.returnHome());
  const matches = filtering.matches();
  const filtered = matches ? matches.reduce((sum, m) => sum + m, 0) : 0;
  panel.show(view, voyage.missing(), {
    returnHome: voyage.returnHome(), filtered, planning: planner.planning(),
  });
  shown.setLayerCount(LayerName, t('layers.count', { count: voyage.stops().length }));
}

// What the panel's buttons do; `phone` tells whether the screen is narrow.
function panelActions(feature, goToIsland, phone) {
  const { voyage } = feature;
  return {
    choose: (index) => {
      if (phone.matches) feature.panel.element.open = false;  // leave the map free to see
      goToIsland(index);
    },
    move: (stop, step) => { if (voyage.move(stop, step)) feature.panel.focusStop(stop + step); },
    remove: (stop) => {
      voyage.remove(stop);
      feature.panel.focusStop(Math.min(stop, voyage.found().length - 1));
    },
    removeMissing: (k) => voyage.remove(voyage.found().length + k),
    setReturnHome: (on) => voyage.setReturnHome(on),
    clear: () => { voyage.clear(); feature.panel.say(t('voyage.cleared')); },
    plan: () => feature.planner.planStops(),
    addFiltered: () => feature.planner.addFiltered(),
  };
}

// Shows the route on `map` and the voyage anew on each change of it, of the world and of
// the filter, and keeps the voyage's part of the page's `address`.
function followChanges(map, feature, route, address) {
  const { voyage, shown } = feature;
  voyage.onChange(() => {
    route.redraw();
    showVoyage(feature);
    address.write();
  });
  shown.addOverlay(LayerName, route.layer,
    { words: t('layers.voyage'), count: t('layers.count', { count: 0 }) });
  let firstWorld = true;
  shown.onWorld((newWorld) => {
    feature.world = newWorld;
    if (firstWorld) {
      firstWorld = false;
      route.layer.addTo(map);
      takeFromHash(map, voyage, address.hash());
    }
    voyage.worldChanged();
  });
  feature.filtering.onChange(() => showVoyage(feature));
  // The voyage's part of the address; one typed in, or reached with Back and Forward,
  // brings its voyage (none, when it names none).
  address.register({
    keys: ['voyage', 'home'],
    write: () => voyageAddressPart(voyage.stops(), voyage.returnHome()),
    apply: (hash) => { if (feature.world !== null) takeFromHash(map, voyage, hash); },
  });
}

// What the other features may ask of the voyage.
function voyageAsked(feature, route) {
  const { voyage } = feature;
  return {
    has: (index) => voyage.has(index),
    // Adds island `index` where it lengthens the voyage least; false when it could not.
    add(index) {
      const { world } = feature;
      if (!world || !(index >= 0 && index < world.islands.count) || voyage.has(index)) return false;
      const found = voyage.found();
      const at = cheapestInsertion(world.player, world.islands.x, world.islands.y,
        found.map((stop) => stop.index), index, { returnHome: voyage.returnHome() });
      const added = voyage.add(index, at);
      feature.panel.say(added ? t('voyage.addedAs', { number: at + 1 }) : t('voyage.full'));
      return added;
    },
    remove(index) {
      const stop = voyage.found().findIndex((s) => s.index === index);
      if (stop >= 0) voyage.remove(stop);
    },
    // Where island `index` is in the voyage (0 for the first stop), or -1.
    stopOf: (index) => voyage.found().findIndex((s) => s.index === index),
    onChange: (listener) => voyage.onChange(listener),
    stops: () => voyage.found().map((stop) => stop.index),
    // The card's button for an island entry: add it to the voyage, or take it out.
    cardActions(entry) { return voyageCardPart(entry, this); },
    plan: (indices, options) => planThrough(feature.world, indices, options),
    stopsInView: () => route.stopsInView(),
  };
}

// Adds the voyage over the world `shown` shows on `map`; its panel goes into `bar` before
// `before`; it keeps its part of the page's `address`. goToIsland(index) goes to an
// island; filtering.matches() gives the islands the filter shows.
export function addVoyage(map, shown, filtering, { bar, before, goToIsland, address }) {
  // The voyage at work, shared by the functions above: { world, shown, filtering, voyage,
  // panel, planner }, where `world` is the world shown (null before the first).
  const feature = { world: null, shown, filtering };
  feature.voyage = voyageStops(() => feature.world);
  const route = routeLayer(map, () => ({
    player: feature.world.player, stops: feature.voyage.found(), home: feature.voyage.returnHome(),
  }));
  feature.panel = makeVoyagePanel(document, panelActions(feature, goToIsland, narrowScreen()));
  feature.planner = voyagePlanning(feature.voyage, feature.panel, () => feature.world,
    { refresh: () => showVoyage(feature), matches: () => filtering.matches() });
  if (bar) bar.insertBefore(feature.panel.element, before ?? null);
  onOpenOrClose(feature.panel.element, () => showVoyage(feature));
  followChanges(map, feature, route, address);
  return voyageAsked(feature, route);
}
