// The layer control of one world: a switch for each layer with how many it shows, "(34)",
// or with a filter on "(12 of 34)", the islands it lets through of all. A layer is known
// by its key (its English name, in every language); the control knows none but its
// world's own, whose counts it works out.
import { t } from '../i18n/i18n.js';
import { narrowScreen } from '../shared/phone.js';

// What the world's layers count, as a switch shows it: the islands, towns, explored
// islands and ships; `matches` holds a byte per island (1 for those a filter lets
// through), or is null for all.
export function layerCounts(world, matches) {
  const { islands } = world;
  // Of all islands, towns and explored islands: how many there are, how many pass.
  const all = [islands.count, 0, 0];
  const through = [0, 0, 0];
  for (let i = 0; i < islands.count; i++) {
    const town = islands.isTown[i], explored = islands.isExplored[i];
    all[1] += town;
    all[2] += explored;
    if (!matches || matches[i]) {
      through[0]++;
      through[1] += town;
      through[2] += explored;
    }
  }
  const count = (k) => (matches
    ? t('layers.countOf', { matching: through[k], count: all[k] })
    : t('layers.count', { count: all[k] }));
  return {
    islands: count(0), towns: count(1), explored: count(2),
    ships: t('layers.count', { count: world.ships.count }),
  };
}

const escapeHtml = (text) => text.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);

// A switch's name in the control: the layer's words (in the page's language) and its
// count, which showLayerCounts() finds again by the layer's key.
export const switchName = (key, words, count) =>
  `${escapeHtml(words)} <span class="layer-count" data-layer="${key}">${count}</span>`;

// The control of `entries` ([{ key, words, layer }], in order) with `counts` (by key)
// beside them. On a phone-sized screen the switches start folded to their button, to
// leave the map free: a tap opens them and a tap on the map folds them again.
export function makeLayerControl(entries, counts) {
  const controlNames = {};
  for (const { key, words, layer } of entries) controlNames[switchName(key, words, counts[key] ?? '')] = layer;
  const control = L.control.layers(null, controlNames, { collapsed: narrowScreen().matches });
  // The button that opens the folded switches, named in the page's language.
  const onAdd = control.onAdd;
  control.onAdd = function (map) {
    const container = onAdd.call(this, map);
    container.querySelector('.leaflet-control-layers-toggle')?.setAttribute('title', t('layers.toggle'));
    return container;
  };
  return control;
}

// Puts `counts` (by layer key) into the control's switches, where they changed.
export function showLayerCounts(layerControl, counts) {
  for (const span of layerControl.getContainer().querySelectorAll('.layer-count[data-layer]')) {
    const text = counts[span.dataset.layer];
    if (text && span.textContent !== text) span.textContent = text;
  }
}
