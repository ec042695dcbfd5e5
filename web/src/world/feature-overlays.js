// The layers the page's features add to the layer control, after the world's own: kept
// for each new world's control, with their counts.

// `worldCounts()` gives what the shown world's layers count ({ islands, towns, explored,
// ships }, filter-aware). Gives { entries(), countsOf(entries), add(entry), setCount() }.
export function featureOverlays(worldCounts) {
  // { key, words, count, layer }: a count is its text, or works it out from the world's.
  const added = [];
  return {
    entries: () => added,
    // The switches' counts of `entries`, by key.
    countsOf(entries) {
      const own = worldCounts();
      const all = {};
      for (const { key, count } of entries) all[key] = typeof count === 'function' ? count(own) : count;
      return all;
    },
    add: (entry) => added.push(entry),
    // Shows `text` as the count of the layer `key` a feature added.
    setCount(key, text) {
      const entry = added.find((candidate) => candidate.key === key);
      if (entry) entry.count = text;
    },
  };
}

// The layer control draws its list anew from the names it was given; this puts the
// counts back each time, while `needed()` says they differ from those names. Gives
// watch(control), to call with each new control.
export function keepCountsShown(needed, show) {
  let control = null;
  const observer = new MutationObserver(() => { if (needed()) show(control); });
  return {
    watch(newControl) {
      control = newControl;
      observer.disconnect();
      observer.observe(control.getContainer(), { childList: true, subtree: true });
    },
  };
}
