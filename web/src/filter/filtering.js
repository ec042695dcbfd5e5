// The island filter at work on the page: the control in the top bar, the labels and
// marks of only the islands it lets through (placed over them alone), a veil over the
// squares of the others, the counts in the layer control and the legend, and the filter
// kept in the address beside the view. It holds across a live page's new worlds.
import {
  carryFilter, difficultySpan, filterAddressPart, filterFromHash, fitFilter, matchIslands,
  narrows,
} from './filter.js';
import { makeFilterControl } from './filter-control.js';
import { squaresOf } from '../drawn/drawn-map.js';
import { mapPane } from '../shared/panes.js';
import { makeVeil } from './veil.js';
import { t } from '../i18n/i18n.js';
import { signal } from '../shared/signal.js';

// Adds the filter over the world `shown` shows on `map`; its control goes into `bar`
// before `before`; it keeps its part of the page's `address`. Gives what the page's other
// parts use: matches() (one byte per island, or null for all), onChange(callback), and
// followNotes(notes), by which a filter on notes follows the player's notes.
export function addFilter(map, shown, { bar, before, legendList, address }) {
  mapPane(map, 'veilPane');

  let world = null;
  let span = null;
  // The marks of the islands with notes (a Map island -> mark), once the notes are there.
  let noted = () => new Map();
  let filter = null;
  let matching = { matches: null, count: 0 };
  let veil = null;
  const changed = signal();

  // The filter as it stands for `newWorld`: carried over from the world before.
  function adopt(newWorld) {
    if (newWorld === world) return;
    const newSpan = difficultySpan(newWorld.islands);
    filter = filter === null
      ? filterFromHash(address.hash(), newSpan)
      : carryFilter(filter, span, newSpan);
    world = newWorld;
    span = newSpan;
    matching = matchingOf(filter);
  }
  const matchingOf = (someFilter) => (narrows(someFilter, span)
    ? matchIslands(world.islands, someFilter, noted())
    : { matches: null, count: world.islands.count });

  const control = makeFilterControl(document, (asked) => apply(asked));
  if (bar) bar.insertBefore(control.element, before ?? null);
  const legendLine = document.createElement('li');
  legendLine.className = 'legend-filter';

  // Shows what the filter is now: veil, control, legend, address, and tells listeners.
  function showFilter() {
    veil?.remove();
    veil = matching.matches ? makeVeil(world, matching.matches).addTo(map) : null;
    control.set(filter, span, matching.count, world.islands.count);
    if (matching.matches) {
      const key = document.createElement('span');
      key.className = 'key key-veiled';
      legendLine.replaceChildren(key,
        t('legend.filter', { matching: matching.count, count: world.islands.count }));
      legendList?.append(legendLine);
    } else {
      legendLine.remove();
    }
    shown.showLayerCounts();
    address.write();
    changed.emit();
  }

  // Puts `asked` in place, fitted to the world, unless it is the filter shown.
  function apply(asked) {
    const next = fitFilter(asked, span);
    if (filter !== null && filterAddressPart(next, span) === filterAddressPart(filter, span)) {
      control.set(filter, span, matching.count, world.islands.count);
      return;
    }
    filter = next;
    matching = matchingOf(filter);
    shown.filterIslands(matchesOf);
    showFilter();
  }

  const matchesOf = (someWorld) => {
    adopt(someWorld);
    return matching.matches;
  };
  // The placement of this world and each new one lets through what the filter does.
  shown.filterIslands(matchesOf);
  shown.onWorld((newWorld) => {
    adopt(newWorld);
    showFilter();
    // The squares the veil draws, worked out while the page is idle after the first
    // view, so that the first filter does not wait for them.
    shown.afterFirstView(() => squaresOf(newWorld));
  });

  // The filter's part of the address; one typed in, or reached with Back and Forward,
  // brings its filter (none, when it names none).
  address.register({
    keys: ['difficulty', 'unexplored', 'towns', 'notes'],
    write: () => (filter === null ? '' : filterAddressPart(filter, span)),
    apply: (hash) => { if (world !== null) apply(filterFromHash(hash, span)); },
  });

  return {
    // A filter on notes follows `notes` ({ marks(), onChange(listener) }): a note added,
    // changed or removed.
    followNotes(notes) {
      noted = notes.marks;
      const notesChanged = () => {
        if (!filter?.notes) return;
        matching = matchingOf(filter);
        shown.filterIslands(matchesOf);
        showFilter();
      };
      notes.onChange(notesChanged);
      notesChanged();
    },
    matches: () => matching.matches,
    onChange: changed.on,
  };
}
