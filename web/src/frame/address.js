// The page's address: one hash that keeps the view and what each feature keeps beside
// it ("#z=2&x=140&y=85&map=drawn&difficulty=5-8&voyage=140,85~200,90&lang=fr"). Each
// feature registers its part, in the order the hash lists them: the keys it owns, how
// to write it from what the page shows, and how to apply it from a hash. A hash typed
// or pasted into an open page, or reached with Back and Forward, is read once and every
// part is applied from it, a part it leaves out included (then that part's default); the
// page then writes the whole address once, when a feature says it changed.
import { signal } from '../shared/signal.js';

// The values of `hash` ("#a=1&b=2") under `keys`, sorted, as text: two hashes that say
// the same of those keys give the same text.
function valuesOf(hash, keys) {
  const all = new URLSearchParams(hash.replace(/^#/, ''));
  const kept = new URLSearchParams();
  for (const [key, value] of all) if (keys.includes(key)) kept.append(key, value);
  kept.sort();
  return kept.toString();
}

// Makes the page's address; `window` gives its location and history.
export function pageAddress() {
  // { keys, write() -> 'a=1&b=2' or '' (or null: nothing can be written now), apply(hash),
  //   shows(hash) -> whether the hash names what the page shows }
  const parts = [];
  const openingHash = location.hash;
  // Parts are applied from a hash all at once: writes asked for meanwhile wait.
  let applying = false;
  // The hash this page put in the address itself where the browser took it as a change
  // of address (see write): that change is not applied.
  let ownHash = null;
  // The hash the page last applied or wrote. Back and Forward change the address a moment
  // before the browser tells the page: an address other than this one is on its way to
  // being applied, and writing over it then would put what the page showed before into
  // the history entry just reached.
  let knownHash = openingHash;

  // The whole hash of what the page shows, or null when a part cannot be written.
  function composed() {
    const pieces = [];
    for (const part of parts) {
      const text = part.write();
      if (text === null) return null;
      if (text !== '') pieces.push(text.replace(/^&/, ''));
    }
    return `#${pieces.join('&')}`;
  }

  // Whether the address already says what the page shows, part for part: a view reached
  // from a hash may lie a fraction of a unit from it, and writing over such a hash would
  // replace the history entry that Back and Forward return to.
  function saysWhatIsShown(hash) {
    return parts.every((part) => (part.shows ? part.shows(hash)
      : valuesOf(hash, part.keys) === valuesOf(`#${part.write() ?? ''}`, part.keys)));
  }

  // Writes the address anew (no history entry), unless it already says what is shown or
  // a new address is still to be applied.
  function write() {
    if (applying || location.hash !== knownHash) return;
    const hash = composed();
    if (hash === null || hash === location.hash || saysWhatIsShown(location.hash)) return;
    try {
      history.replaceState(history.state, '', hash);
    } catch {
      location.replace(hash);  // no history entry either way
      ownHash = location.hash;
    }
    knownHash = location.hash;  // as the browser writes it
  }

  const newHash = signal();
  window.addEventListener('hashchange', () => {
    const hash = location.hash;
    const isOwn = hash === ownHash;
    ownHash = null;
    knownHash = hash;
    if (isOwn) return;
    newHash.emit();
    applying = true;
    try {
      for (const part of parts) part.apply(hash);
    } finally {
      applying = false;
    }
  });

  return {
    // Adds a part at the end of the hash.
    register: (part) => parts.push({ shows: null, ...part }),
    // The hash the page opened with; and the hash now.
    openingHash: () => openingHash,
    hash: () => location.hash,
    write,
    // Calls listener() when a new hash is to be applied, before its parts are.
    onNewHash: newHash.on,
    // The page's address with `hash` (the hash of what is shown when left out).
    link: (hash = composed() ?? '') => location.href.replace(/#.*$/, '') + hash,
  };
}
