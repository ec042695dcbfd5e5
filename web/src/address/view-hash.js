// Keeps the view in the page address, readable and shareable: "#z=2&x=140&y=85" is the
// zoom and the world position (in the save's units) at the centre of the map. The hash
// follows the map as it moves, and a page opened with such a hash starts on that view.

import { worldPoint, worldPosition } from '../world/map.js';

// World positions are 32-bit whole numbers. A centre far beyond them is no place in
// the world, and one beyond about 1e21 could not even be written back as digits.
const PositionLimit = 2 ** 31;
const inWorld = (value) => Number.isFinite(value) && Math.abs(value) <= PositionLimit;

// Keeps the view of `map` in the page's `address` (its first part), and moves the map to
// the view a new address names.
export function followViewInAddress(map, mapElement, address) {
  // The view a hash names, or null when it names none (missing, unreadable, infinite or
  // out-of-range values).
  function viewFromHash(hash) {
    const values = new URLSearchParams(hash.replace(/^#/, ''));
    const number = (name) => {
      const text = values.get(name);
      return text !== null && /^\s*-?\d+(\.\d+)?\s*$/.test(text) ? Number(text) : null;
    };
    const [zoom, x, y] = [number('z'), number('x'), number('y')];
    if (!Number.isFinite(zoom) || !inWorld(x) || !inWorld(y)) return null;
    const fittedZoom = Math.min(Math.max(zoom, map.getMinZoom()), map.getMaxZoom());
    return { center: worldPoint(x, y), zoom: fittedZoom, x, y, writtenZoom: zoom };
  }

  // Whether a hash names the view shown, to the whole units and hundredths of a zoom it
  // is written in. The map's centre is kept in whole screen pixels, so a view reached
  // from a hash may lie a fraction of a unit away from it.
  function namesShownView(hash) {
    const view = viewFromHash(hash);
    if (!view) return false;
    const centre = worldPosition(map.getCenter());
    return Math.abs(view.writtenZoom - map.getZoom()) < 0.01 &&
      Math.abs(view.x - centre.x) <= 0.5 && Math.abs(view.y - centre.y) <= 0.5;
  }

  // The view's part of the hash, or null before the first view is shown and when its
  // centre is no place the hash can name.
  function viewPart() {
    if (mapElement.dataset.state === 'loading') return null;
    const centre = worldPosition(map.getCenter());
    if (!inWorld(centre.x) || !inWorld(centre.y)) return null;
    return `z=${Math.round(map.getZoom() * 100) / 100}&x=${Math.round(centre.x)}&y=${Math.round(centre.y)}`;
  }

  // A zoom under way ignores a new view, so a new address waits for it to end.
  let zooming = false;
  map.on('zoomanim', () => { zooming = true; });
  map.on('zoomend', () => { zooming = false; });
  // A hash typed into the address bar, or reached with Back and Forward, moves the map
  // there whenever it names another view than the one shown.
  function applyView(hash) {
    const go = () => {
      const view = viewFromHash(hash);
      if (view && !namesShownView(hash)) map.setView(view.center, view.zoom);
    };
    if (zooming) map.once('zoomend', go);
    else go();
  }
  // Held, the view's part stays what the address said when the hold began, however the
  // map moves (the map follows the player by itself then).
  let heldPart = null;
  const viewText = (hash) => {
    const values = new URLSearchParams(hash.replace(/^#/, ''));
    return ['z', 'x', 'y'].filter((key) => values.has(key)).map((key) => `${key}=${values.get(key)}`).join('&');
  };
  address.register({
    keys: ['z', 'x', 'y'],
    write: () => heldPart ?? viewPart(),
    apply: applyView,
    shows: (hash) => (heldPart === null ? namesShownView(hash) : viewText(hash) === heldPart),
  });

  // A map moved on every frame ends a move on every frame; the address, which the
  // browser rate-limits, follows once the map has rested for a moment. The view left
  // behind is not written over a new address.
  const RestMilliseconds = 200;
  let followTimer = 0;
  map.on('moveend', () => {
    clearTimeout(followTimer);
    followTimer = setTimeout(address.write, RestMilliseconds);
  });
  address.onNewHash(() => clearTimeout(followTimer));
  // Once the first view is on the map, the address shows it.
  new MutationObserver(address.write).observe(mapElement, { attributeFilter: ['data-state'] });

  return {
    // The view the address asked for when the page opened, or null.
    initialView: () => viewFromHash(address.openingHash()),
    // Keeps the address's view as it is (true) or lets it follow the map again (false).
    holdView(held) {
      heldPart = held ? viewText(location.hash) : null;
      if (!held) address.write();
    },
  };
}
