// The page's one kind of tile layer: a Leaflet grid of 256-pixel canvas tiles, each ready
// as soon as it is made (no fading in: the tiles of a new zoom replace the old ones in
// the same frame, so two zooms' drawings never show together), with a cache of recent
// tiles so that zooming back and forth draws nothing again. Two modes:
// - canvas mode (`canvasTiles`), drawn with a 2D context at the screen's pixel ratio, for
//   what the page draws over the map: the labels, the voyage's route, the path sailed,
//   the notes' marks and the rings of changed islands;
// - pixel mode (`pixelTiles`), filled pixel for pixel at one canvas pixel to a map pixel,
//   for the drawn map, the difficulty colours and the filter's veil.
import { tileCache } from './tile-cache.js';

export const TileSize = 256;
const CachedTiles = 64;

// The screen's pixel ratio: device pixels to a CSS pixel.
export const pixelRatio = () => window.devicePixelRatio || 1;

// Calls changed() whenever the screen's pixel ratio changes (a browser zoom, a window
// moved to another screen). Gives stop().
export function followPixelRatio(changed) {
  let query = null;
  let ratio = pixelRatio();
  const follow = () => {
    query?.removeEventListener('change', follow);
    if (ratio !== pixelRatio()) {
      ratio = pixelRatio();
      changed();
    }
    query = window.matchMedia?.(`(resolution: ${ratio}dppx)`) ?? null;
    query?.addEventListener('change', follow);
  };
  follow();
  return () => query?.removeEventListener('change', follow);
}

// Made when first needed: modules that import this one load in node too, without Leaflet.
let ReadyTiles = null;
const readyTiles = () => (ReadyTiles ??= L.GridLayer.extend({
  initialize(tileFor, options) {
    L.GridLayer.prototype.initialize.call(this, options);
    this._tileFor = tileFor;
  },
  createTile(coords) {
    return this._tileFor(coords);
  },
  // Leaflet marks a tile loaded a frame after it is added, and fades it in: a tile
  // drawn as it is made is marked at once instead, and the tiles it replaces (those of
  // the zoom before) go when none is left to come. Leaflet has no public hook for this.
  _addTile(coords, container) {
    L.GridLayer.prototype._addTile.call(this, coords, container);
    const tile = this._tiles[this._tileCoordsToKey(coords)];
    if (!tile || tile.active) return;
    tile.loaded = Date.now();
    tile.active = true;
    L.DomUtil.addClass(tile.el, 'leaflet-tile-loaded');
    if (this._noTilesToLoad()) {
      this._loading = false;
      this._pruneTiles();
    }
  },
  // The tiles on the map: [{ el, coords }].
  tilesOnMap() {
    return Object.values(this._tiles ?? {});
  },
}));

// A layer whose tiles tileFor(coords) makes, with Leaflet's `options`.
export function tileLayer(tileFor, options) {
  const Tiles = readyTiles();
  return new Tiles(tileFor, {
    tileSize: TileSize, minZoom: -Infinity, updateWhenZooming: false, ...options,
  });
}

// The canvas-mode layer on `map`: paint(context, coords) draws a tile, its context scaled
// to CSS pixels with the tile's top-left corner at (coords.x, coords.y) x TileSize of the
// zoom; `empty(coords)` says when there is nothing to draw there (or, ignoring `coords`,
// at all). An empty tile gets no drawing context, so it costs next to nothing to make or
// show, and is not kept: the cache holds the tiles that cost something to draw again.
// Gives { layer, redraw(), redrawAround(x, y, reach) }.
export function canvasTiles(map, paint, empty, options) {
  const cache = tileCache(CachedTiles);
  let drewNothing = false;  // of the tile drawn last
  // Draws the tile at `coords` into `canvas`, anew.
  const drawInto = (canvas, coords) => {
    const ratio = pixelRatio();
    canvas.width = canvas.height = TileSize * ratio;
    drewNothing = empty(coords);
    if (drewNothing) return canvas;
    const context = canvas.getContext('2d');
    context.scale(ratio, ratio);
    context.translate(-coords.x * TileSize, -coords.y * TileSize);
    paint(context, coords);
    return canvas;
  };
  const draw = (coords) => drawInto(document.createElement('canvas'), coords);
  const layer = tileLayer((coords) => cache.take(coords, draw, () => !drewNothing), options);
  const redraw = () => {
    cache.clear();
    if (map.hasLayer(layer)) layer.redraw();
  };
  // Drawn again, as sharp, at a new pixel ratio.
  followPixelRatio(redraw);
  // Draws again only the tiles on the map within `reach` pixels of world point (x, y):
  // a change there leaves the others as they are. Kept tiles of other views are dropped.
  const redrawAround = (x, y, reach) => {
    cache.clear();
    if (!map.hasLayer(layer)) return;
    for (const { el, coords } of layer.tilesOnMap()) {
      const scale = 2 ** coords.z;
      const px = x * scale - coords.x * TileSize, py = y * scale - coords.y * TileSize;
      if (px > -reach && py > -reach && px < TileSize + reach && py < TileSize + reach) {
        drawInto(el, coords);
      }
    }
  };
  return { layer, redraw, redrawAround };
}

// The pixel-mode layer: fill(pixels, coords) fills a tile's TileSize x TileSize pixels
// (0xAABBGGRR, row by row, zero where nothing is) and says whether it drew anything; a
// tile that drew nothing is put on no canvas. `keep` tiles are kept.
export function pixelTiles(fill, options, keep = 100) {
  const cache = tileCache(keep);
  const draw = (coords) => {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = TileSize;
    const image = new ImageData(TileSize, TileSize);
    if (fill(new Uint32Array(image.data.buffer), coords)) {
      canvas.getContext('2d').putImageData(image, 0, 0);
    }
    return canvas;
  };
  return tileLayer((coords) => cache.take(coords, draw), options);
}

