// The world on the map: the base map (bitmap or drawn), the label placement and the five
// marker layers, the layer control with each layer's count, and the player. Sets
// data-state on #map: "loading", then "ready" once the image (or the drawn map) and the
// first view's labels are shown, or "no-image" when the bitmap cannot be loaded. A live
// page puts new worlds in place of the shown one.

import { mapSize, tooLargeForBitmap } from '../drawn/drawn-map.js';
import { makeLayers } from '../labels/layers.js';
import { labelMetrics } from '../labels/text-measure.js';
import { placeAheadWhenIdle } from '../placement/place-ahead.js';
import { measureLabels } from '../placement/label-boxes.js';
import { Placement } from '../placement/placement.js';
import { showBaseMap } from './base-map.js';
import { layerCounts, makeLayerControl, showLayerCounts, switchName } from './layer-control.js';
import { featureOverlays, keepCountsShown } from './feature-overlays.js';
import { fitClearOfPanels } from './first-view.js';
import { MaxZoom, MinZoom, worldPoint } from './map.js';
import { makePlayerMarker } from './player-marker.js';

// How far in a revealed island is shown at least.
const RevealZoom = MaxZoom - 2;

// The placement and the layers of one world, on `map`; `matches` (a byte per island, or
// null for all) lets only some islands take room for labels; `added` are the layers the
// page's features add to the control, after the world's own; countsOf(entries) gives the
// switches' counts by key.
function buildLayers(map, mapElement, world, matches, added, countsOf) {
  const metrics = labelMetrics(map.getPane('markerPane'));
  const labels = measureLabels(world, metrics);
  metrics.done();
  const placement = new Placement(world, labels, MinZoom, MaxZoom);
  if (matches) placement.include(matches);
  const layers = makeLayers(map, world, placement, metrics, mapElement);
  const entries = [...layers.entries(), ...added];
  const layerControl = makeLayerControl(entries, countsOf(entries)).addTo(map);
  const playerMarker = makePlayerMarker(world.player).addTo(map);
  return { placement, layers, layerControl, playerMarker };
}

// The island of `old` (an index into `oldWorld`) found again in `newWorld` by its name and
// position, or -1.
function sameIsland(oldWorld, old, newWorld) {
  if (!(old >= 0 && old < oldWorld.islands.count)) return -1;
  const { names, x, y, count } = newWorld.islands;
  const was = oldWorld.islands;
  for (let i = 0; i < count; i++) {
    if (names[i] === was.names[old] && x[i] === was.x[old] && y[i] === was.y[old]) return i;
  }
  return -1;
}

// Sets the first view: `asked` ({ center, zoom }) when the address gives one, else `fit`
// (the islands' and ships' bounds when `markers`, kept clear of the open `panels`).
function setFirstView(map, mapElement, asked, fit, { markers, worldBounds, panels }) {
  if (asked) {
    map.setView(asked.center, asked.zoom, { animate: false });
  } else if (markers && fit.isValid()) {
    fitClearOfPanels(map, mapElement, fit, worldBounds, panels);
  } else if (fit?.isValid()) {
    map.fitBounds(fit, { animate: false });
  }
}

// What the layers of `shown.world` count under its filter `shown.matches`, worked out
// once for each world and filter.
function countsOfShownWorld(shown) {
  let counted = null;
  return () => {
    const { world, matches } = shown;
    if (counted?.world !== world || counted.matches !== matches) {
      counted = { world, matches, counts: layerCounts(world, matches) };
    }
    return counted.counts;
  };
}

// The layer control's counts of the layers of `shown.built` and those `features` adds:
// counts() gives them by key, showCounts() shows them, and `keepCounts` puts them back
// each time the control draws its list anew, while a filter or a feature's count
// makes them differ from the names the control was given.
function layerControlCounts(shown, features) {
  const counts = () =>
    features.countsOf([...shown.built.layers.entries(), ...features.entries()]);
  const showCounts = () => showLayerCounts(shown.built.layerControl, counts());
  const keepCounts =
    keepCountsShown(() => shown.matches || features.entries().length > 0, showCounts);
  return { counts, showCounts, keepCounts };
}

// The first view: asked() gives the one the address asks for ({ center, zoom }) or null,
// once start() sets it; after(callback) calls `callback` when the page is idle once the
// first view is shown; done() says it is shown.
function firstViewWaiters() {
  let shown = false;
  const waiting = [];
  return {
    asked: () => null,
    after(callback) {
      const later = () => (window.requestIdleCallback ?? setTimeout)(() => callback());
      if (shown) later();
      else waiting.push(later);
    },
    done() {
      shown = true;
      for (const callback of waiting.splice(0)) callback();
    },
  };
}

// The base map of `shown.world`, whose first view is the one `firstView.asked()` gives
// ({ center, zoom }, the address's) when it gives one, else the base's bounds. The
// layers go onto the map once it is set, so the first labels are those of that view.
function showBase(map, mapElement, shown, firstView,
  { imageName, drawnAsked, legend, placeAheadOfView }) {
  const base = showBaseMap(map, () => shown.world, {
    imageName,
    // The map is drawn instead of loading a bitmap too large to pan smoothly, or when
    // the address asks for it; the bitmap's size follows from the islands.
    drawInstead: drawnAsked || tooLargeForBitmap(mapSize(shown.world)),
    onFirst(bounds, state, { markers = false } = {}) {
      const { layers, layerControl } = shown.built;
      setFirstView(map, mapElement, firstView.asked(), bounds ?? base.worldBounds(), {
        markers, worldBounds: base.worldBounds(), panels: [layerControl.getContainer(), legend],
      });
      layers.switchOn(Object.keys(layers.overlays));
      mapElement.dataset.state = state;
      placeAheadOfView();
      firstView.done();
    },
  });
  return base;
}

// Pinning and revealing islands of `shown.world`; refreshLabels() draws the labels again.
function islandActions(map, shown, refreshLabels) {
  return {
    // Pinning an island makes its labels show at every zoom until another is pinned.
    pinIsland(index) {
      const { world, built } = shown;
      if (!(index >= 0 && index < world.islands.count) || index === built.placement.pinned) return;
      built.placement.pin(index);
      refreshLabels();
    },

    // Revealing an island pins its label and moves the map to it.
    revealIsland(index) {
      const { world, built } = shown;
      if (!(index >= 0 && index < world.islands.count)) return;
      built.placement.pin(index);
      const zoom = Math.max(map.getZoom(), RevealZoom);
      map.setView(worldPoint(world.islands.x[index], world.islands.y[index]), zoom,
        { animate: false });
      refreshLabels();
    },
  };
}

// The island filter and the layer control's counts of the layers `features` adds, over
// `shown`; counts() gives every layer's count by key, showCounts() shows them.
function filterAndCounts(shown, features, { counts, showCounts, refreshLabels }) {
  return {
    // Shows labels and marks only for the islands `islandsOf(world)` lets through (one
    // byte per island, or null for all), for this world and each new one, and counts
    // them in the layer control.
    filterIslands(islandsOf) {
      shown.matchesOf = islandsOf;
      shown.matches = islandsOf(shown.world);
      shown.built.placement.include(shown.matches);
      refreshLabels();
      showCounts();
    },
    showLayerCounts: showCounts,
    // Adds a feature's layer to the layer control, under `key` (its name in every
    // language) with its `words` and its `count`: the text ("(3)"), or a function of the
    // world's counts ({ islands, towns, explored, ships }, filter-aware). It stays in the
    // control of each new world, in its place.
    addOverlay(key, layer, { words, count }) {
      features.add({ key, words, count, layer });
      shown.built.layerControl.addOverlay(layer, switchName(key, words, counts()[key]));
    },
    // Shows `text` as the count of the layer `key` that a feature added.
    setLayerCount(key, text) {
      features.setCount(key, text);
      showCounts();
    },
  };
}

// Puts `newWorld` in place of `shown.world`, with the bitmap at `imageUrl`, keeping the
// view, the layers switched on and the pinned island (found again by its name and
// position); the control keeps the layers `features` adds, and `keepCounts` its counts.
function replaceShownWorld(page, newWorld, imageUrl) {
  const { map, mapElement, shown, features, keepCounts, base } = page;
  const { overlays } = shown.built.layers;
  const switchedOn =
    new Set(Object.keys(overlays).filter((key) => map.hasLayer(overlays[key])));
  const pinned = sameIsland(shown.world, shown.built.placement.pinned, newWorld);
  shown.built.layers.remove();
  shown.built.layerControl.remove();
  shown.built.playerMarker.remove();
  shown.world = newWorld;
  shown.matches = shown.matchesOf(newWorld);
  shown.built = buildLayers(map, mapElement, newWorld, shown.matches, features.entries(),
    features.countsOf);
  keepCounts.watch(shown.built.layerControl);
  if (pinned >= 0) shown.built.placement.pin(pinned);
  shown.built.layers.switchOn([...switchedOn]);
  base.replace(imageUrl);
}

// Shows `firstWorld` on `map`. `imageName` is the bitmap's file name beside the page;
// `drawnAsked` whether the address asks for the drawn map; `legend` is the legend's panel,
// which the first view keeps clear of. Call start(initialView) once
// every feature is on the map.
export function showWorld(map, mapElement, firstWorld, { imageName, drawnAsked, legend }) {
  // The world shown; matchesOf(world), the islands a filter lets through (one byte per
  // island, or null for all), and `matches`, those of this world; and `built`, the
  // world's placement and layers.
  const shown = { world: firstWorld, matchesOf: () => null, matches: null, built: null };
  const features = featureOverlays(countsOfShownWorld(shown));
  shown.built = buildLayers(map, mapElement, shown.world, shown.matches, features.entries(),
    features.countsOf);
  const { counts, showCounts, keepCounts } = layerControlCounts(shown, features);
  keepCounts.watch(shown.built.layerControl);

  const worldCallbacks = [];
  const firstView = firstViewWaiters();
  const placeAhead = placeAheadWhenIdle();
  const placeAheadOfView = () => placeAhead(() => shown.built.placement);
  const base = showBase(map, mapElement, shown, firstView,
    { imageName, drawnAsked, legend, placeAheadOfView });
  const refreshLabels = () => {
    shown.built.layers.refresh();
    placeAheadOfView();
  };
  const page = { map, mapElement, shown, features, keepCounts, base };

  return {
    world: () => shown.world,
    layerControl: () => shown.built.layerControl,
    pinnedIsland: () => shown.built.placement.pinned,
    labelsInView: () => shown.built.layers.labels.labelsInView(),
    marksInView: () => shown.built.layers.labels.marksInView(),
    drawsMap: base.drawsMap,
    // The bounds of all of the world: the bitmap's, or the view's until it is known.
    worldBounds: () => base.worldBounds() ?? map.getBounds(),

    // Calls `callback` with the world now and with each new one.
    onWorld(callback) {
      worldCallbacks.push(callback);
      callback(shown.world);
    },

    // Calls `callback` when the page is idle once the first view is shown: for work the
    // first view does not need, which would only hold it up.
    afterFirstView: firstView.after,

    // Shows the first view, once the features are on the map: `view()` gives the one
    // the address asks for ({ center, zoom }) or null.
    start(view) {
      firstView.asked = view;
      base.start();
    },

    ...islandActions(map, shown, refreshLabels),
    ...filterAndCounts(shown, features, { counts, showCounts, refreshLabels }),

    // A new world and bitmap in place of the shown ones, keeping the view, the layers
    // switched on and the pinned island (found again by its name and position).
    replaceWorld(newWorld, imageUrl) {
      replaceShownWorld(page, newWorld, imageUrl);
      for (const callback of worldCallbacks) callback(shown.world);
      placeAheadOfView();
    },
  };
}
