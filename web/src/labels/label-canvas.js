// The labels drawn on canvas tiles over the map: the islands' difficulties and names and
// the ships' difficulties, and under them the marks of towns and explored islands, each
// copied from its drawn sprite, no element per label. A tile draws every label whose
// halo reaches into it, so a label across a tile edge is drawn whole, half on either
// side. Tiles are drawn at the screen's pixel ratio and at
// whole CSS pixels, so the text is as sharp as the page's own. During a zoom animation
// the tiles scale with the map; the new zoom's tiles take their place at its end.

import { followPixelRatio, pixelRatio, tileLayer, TileSize } from '../shared/canvas-tiles.js';
import { mapPane } from '../shared/panes.js';
import { tileCache } from '../shared/tile-cache.js';
import { labelsDrawnAt } from './drawn-places.js';
import { HaloReach, labelSprites } from './label-sprites.js';

// Tiles kept once off the map, so that zooming back and forth draws nothing again.
const CachedTiles = 64;

// The drawn labels of one world and its placement. `drawing` and `shownText` come from
// the label metrics; `settler` holds labels back while the zoom changes fast.
export function labelCanvas(map, world, placement, { drawing, shownText }, settler) {
  const { labels } = placement;
  const sprites = labelSprites(drawing);
  // The kinds of label shown, and the screen's pixel ratio they are drawn at.
  const shown = { kinds: new Set(), ratio: pixelRatio() };
  const cache = tileCache(CachedTiles);

  const where = labelsDrawnAt(world, placement, shownText);
  const { forEachDrawn, forEachMark } = shownKindsOnly(where, shown, sprites);
  const markReach = (kind) => sprites.mark(kind, shown.ratio).reach;

  const paint = (canvas, coords) => {
    canvas.width = canvas.height = TileSize * shown.ratio;
    if (shown.kinds.size > 0 && !settler.holding(coords.z)) {
      paintTile(canvas, coords, shown.ratio, sprites, forEachDrawn, forEachMark, where, labels);
    }
  };
  // While the zoom settles the tiles stay blank, and are not kept.
  const draw = (coords) => {
    const canvas = document.createElement('canvas');
    paint(canvas, coords);
    return canvas;
  };
  const tileFor = (coords) => (settler.holding(coords.z) ? draw(coords)
    : cache.take(coords, draw, () => shown.kinds.size > 0));
  const tiles = labelTiles(map, settler, tileFor);

  // Draws everything again, in place: the labels or their places changed.
  const refresh = () => {
    cache.clear();
    for (const { el, coords } of tiles.tilesOnMap()) paint(el, coords);
  };
  // A page zoomed in the browser changes the screen's pixel ratio: the labels are drawn
  // again, as sharp as before.
  const stopFollowingRatio = followPixelRatio(() => {
    shown.ratio = pixelRatio();
    sprites.clear();
    refresh();
  });

  // Puts the tiles on the map, or off it, for the kinds shown, or draws them again.
  const showKinds = () => {
    if (shown.kinds.size > 0 && !map.hasLayer(tiles)) tiles.addTo(map);
    else if (shown.kinds.size === 0) tiles.remove();
    else refresh();
  };

  return {
    refresh,
    ...kindSwitches(shown.kinds, showKinds),
    remove() {
      tiles.remove();
      stopFollowingRatio();
    },

    ...inViewReports(() => drawnView(map, tiles, settler), forEachDrawn, forEachMark, where,
      labels, markReach),
  };
}

// The labels and marks `where` places, kept to the kinds in `shown.kinds`; `sprites`
// gives how far a mark reaches at the pixel ratio `shown.ratio`.
function shownKindsOnly(where, shown, sprites) {
  const { kindOf } = where;
  return {
    // The labels of the kinds shown at `zoom` whose drawing reaches into the rectangle
    // (x0, y0)-(x1, y1) of the map's pixels at that zoom; calls visit(id, box) for each.
    forEachDrawn(zoom, x0, y0, x1, y1, visit) {
      where.forEachLabel(zoom, x0, y0, x1, y1, (id, box) => {
        if (shown.kinds.has(kindOf(id))) visit(id, box);
      });
    },
    // The marks of `kind`, where that kind is shown.
    forEachMark(kind, zoom, x0, y0, x1, y1, visit) {
      if (!shown.kinds.has(kind)) return;
      const { reach } = sprites.mark(kind, shown.ratio);
      where.forEachMark(kind, reach, zoom, x0, y0, x1, y1, visit);
    },
  };
}

// The tile layer the labels are drawn on, whose tiles tileFor(coords) gives: over the
// markers, so that the town and explored marks lie under the labels, and under the
// tooltips. While it is on the map, each zoom's end that `settler` does not hold back
// tells it the labels of that zoom are up.
function labelTiles(map, settler, tileFor) {
  const tiles = tileLayer(tileFor, {
    pane: mapPane(map, 'labelPane'), className: 'label-tiles',
  });
  const settled = () => {
    if (!settler.holding(map.getZoom())) settler.shown();
  };
  tiles.on('add', () => map.on('zoomend', settled));
  tiles.on('remove', () => map.off('zoomend', settled));
  return tiles;
}

// The map's element as a rectangle of the map's pixels at its zoom, while `tiles` draw
// anything: { zoom, x0, y0, width, height }; else null.
function drawnView(map, tiles, settler) {
  const zoom = map.getZoom();
  if (!map.hasLayer(tiles) || settler.holding(zoom)) return null;
  const origin = map.getPixelOrigin();
  const corner = map.containerPointToLayerPoint([0, 0]);
  const size = map.getSize();
  return { zoom, x0: origin.x + corner.x, y0: origin.y + corner.y, width: size.x, height: size.y };
}

// Showing and hiding kinds of label, by adding them to `kinds` or taking them out;
// showKinds() puts the change on the map.
function kindSwitches(kinds, showKinds) {
  let changing = false;
  let changed = false;
  const kindsChanged = () => {
    if (changing) changed = true;
    else showKinds();
  };
  return {
    // Shows or hides a kind of label.
    show(kind, on) {
      if (on) kinds.add(kind);
      else kinds.delete(kind);
      kindsChanged();
    },
    // Calls change(), which shows or hides kinds, and draws the tiles once at its end
    // rather than once for each kind.
    together(change) {
      changing = true;
      try {
        change();
      } finally {
        changing = false;
        if (changed) {
          changed = false;
          showKinds();
        }
      }
    },
  };
}

// Draws the marks and then the labels that reach into the tile at `coords` onto its
// `canvas`, at `ratio` device pixels to a CSS pixel. A tile of open sea stays without a
// drawing context: making one costs time.
function paintTile(canvas, coords, ratio, sprites, forEachDrawn, forEachMark, { textOf }, labels) {
  let context = null;
  const x0 = coords.x * TileSize, y0 = coords.y * TileSize;
  const put = (image, left, top) => {
    context ??= canvas.getContext('2d');
    context.drawImage(image, (left - x0) * ratio, (top - y0) * ratio);
  };
  for (const kind of ['explored', 'town']) {
    const { canvas: mark, reach } = sprites.mark(kind, ratio);
    forEachMark(kind, coords.z, x0, y0, x0 + TileSize, y0 + TileSize,
      (i, x, y) => put(mark, x - reach, y - reach));
  }
  forEachDrawn(coords.z, x0, y0, x0 + TileSize, y0 + TileSize, (id, [left, top, w, h]) => {
    const sprite = sprites.sprite(id < labels.firstName ? 'difficulty' : 'name', textOf(id),
      w, h, ratio);
    put(sprite, left - HaloReach, top - HaloReach);
  });
}

// What is drawn inside the map's element, for labelsInView() and marksInView(): `view()`
// gives the element as a rectangle of the map's pixels ({ zoom, x0, y0, width, height }),
// or null when nothing is drawn; markReach(kind) how far a mark reaches from its centre.
function inViewReports(view, forEachDrawn, forEachMark, { kindOf, textOf }, labels, markReach) {
  const inElement = ({ width, height }) => (item) =>
    item.right > 0 && item.bottom > 0 && item.left < width && item.top < height;
  return {
    // Every label drawn at least partly inside the map's element: its kind, the index
    // of its island or ship in the page's lists, its text, and its box, halo included,
    // in CSS pixels from the element's top-left corner.
    labelsInView() {
      const shown = view();
      if (!shown) return [];
      const { zoom, x0, y0 } = shown;
      const found = [];
      forEachDrawn(zoom, x0, y0, x0 + shown.width, y0 + shown.height, (id, [left, top, w, h]) => {
        const kind = kindOf(id);
        found.push({
          kind,
          index: kind === 'difficulty' ? id
            : kind === 'shipDifficulty' ? id - labels.islands : id - labels.firstName,
          text: textOf(id),
          left: left - HaloReach - x0,
          top: top - HaloReach - y0,
          right: left + w + HaloReach - x0,
          bottom: top + h + HaloReach - y0,
        });
      });
      return found.filter(inElement(shown));
    },
    // Every town and explored mark drawn at least partly inside the map's element: its
    // kind ('town' or 'explored'), its island's index and its box, as for labels.
    marksInView() {
      const shown = view();
      if (!shown) return [];
      const { zoom, x0, y0 } = shown;
      const found = [];
      for (const kind of ['explored', 'town']) {
        const reach = markReach(kind);
        forEachMark(kind, zoom, x0, y0, x0 + shown.width, y0 + shown.height, (index, x, y) => {
          found.push({ kind, index, left: x - reach - x0, top: y - reach - y0,
            right: x + reach - x0, bottom: y + reach - y0 });
        });
      }
      return found.filter(inElement(shown));
    },
  };
}
