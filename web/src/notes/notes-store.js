// A world's notes kept in the browser (its database, see notes-db.js), merged with those
// the page brought (the notes file beside the save) and, on a live page, kept in that file
// too. Every note ever written stays, removals included, so that merging with an older
// copy never brings a removed note back.
//
// The notes are held on the page and written to the browser as they change; a note the
// browser refused to keep (its store full, or no store at all) waits, is written again
// with the next change and every little while, and is said to be not kept until it is.
import { checkNotes, editTime, mergeNotes, noteKey, noteProblem, readNotesFile } from './note-format.js';
import { openNotesDb, readWorldNotes, writeWorldNotes } from './notes-db.js';
import { t } from '../i18n/i18n.js';
import { signal } from '../shared/signal.js';

// Where pages before this one kept a world's notes: local storage, the whole set and the
// notes changed since it was written.
const legacyKeys = (world) => [`tlmaper-notes:${world}`, `tlmaper-notes:${world}:recent`];
const RetryAfter = 10000;
// A note the database holds stays over one this page writes when it is a note, and newer
// (another page of this world wrote it since this one read the database).
const newerThere = (old, note) => noteProblem(old) === '' && old.updated > note.updated;

// The notes of `world` in local storage: { notes, aside, keys } (`keys` the entries
// that held any).
function legacyNotes(world) {
  const found = { notes: [], aside: [], keys: [] };
  for (const key of legacyKeys(world)) {
    try {
      const text = localStorage.getItem(key);
      if (!text) continue;
      found.keys.push(key);
      const read = readNotesFile(JSON.parse(text), world);
      found.notes.push(...(read.notes ?? []));
      found.aside.push(...(read.aside ?? []));
      // An entry that cannot be read whole stays where it is.
      if (read.problem || read.aside.length > 0) found.keys.pop();
    } catch {
      // Local storage refused, or an entry that is not JSON: left as it is.
    }
  }
  return found;
}

// The notes of `world`: those kept in this browser merged with `brought` (the page's
// own). Gives { all(), get(key), set(note), setAll(notes), merge(notes), onChange(listener),
// loaded, kept(), waiting(key), problem(), onProblem(listener) }.
export function notesStore(world, brought) {
  const notes = new Map();
  mergeNotes(notes, brought);
  const pending = new Map();  // note key -> note, not yet kept in the browser
  const changes = signal(), troubled = [];
  let opening = null, problem = '', retry = 0, persisting = false;

  const database = () => {
    opening ??= openNotesDb().catch((error) => {
      opening = null;
      throw error;
    });
    return opening;
  };
  const changed = (keys, how = {}) => {
    if (keys.length === 0) return;
    changes.emit(keys, how);
  };
  const say = (text) => {
    if (text === problem) return;
    problem = text;
    for (const listener of troubled) listener(text);
  };

  // Reads the browser's notes, and those of local storage, into the page's; gives the
  // records set aside.
  async function load() {
    const legacy = legacyNotes(world);
    let stored = new Map();
    try {
      stored = await readWorldNotes(await database(), world);
    } catch (error) {
      say(t('notes.notKeptHere', { reason: error.name }));
    }
    const keys = [...stored.keys()];
    const checked = checkNotes([...stored.values()]);
    const asideKeys = new Set(checked.aside.map(({ index }) => keys[index]));
    const came = [...mergeNotes(notes, checked.notes), ...mergeNotes(notes, legacy.notes)];
    for (const [key, note] of notes) {
      if (!asideKeys.has(key) && stored.get(key)?.updated !== note.updated) pending.set(key, note);
    }
    changed([...new Set(came)], { stored: true });
    return { aside: [...checked.aside, ...legacy.aside], legacy };
  }
  const loaded = load();

  // One attempt to keep every note that waits; gives the problem, '' when all are kept.
  async function write() {
    clearTimeout(retry);
    if (pending.size === 0) return problem;
    const batch = new Map(pending);
    try {
      await writeWorldNotes(await database(), world, batch, newerThere);
      for (const [key, note] of batch) if (pending.get(key) === note) pending.delete(key);
      say('');
    } catch (error) {
      say(t('notes.notKeptHere', { reason: error.name || String(error) }));
    }
    if (pending.size > 0) retry = setTimeout(keep, RetryAfter);
    return problem;
  }
  let writing = loaded.then(write);
  function keep() {
    writing = writing.then(write);
    return writing;
  }
  // Local storage's entries go once their notes are kept here.
  writing.then(async (trouble) => {
    if (trouble) return;
    for (const key of (await loaded).legacy.keys) localStorage.removeItem(key);
  }).catch(() => {});
  // A page closing while notes wait asks first.
  window.addEventListener('beforeunload', (event) => {
    if (problem && pending.size > 0) event.preventDefault();
  });

  // Puts the player's own changes in place (now is their time).
  function setAll(changes) {
    const stamped = changes.map((note) =>
      ({ ...note, updated: editTime(notes.get(noteKey(note))?.updated ?? 0) }));
    for (const note of stamped) {
      notes.set(noteKey(note), note);
      pending.set(noteKey(note), note);
    }
    if (!persisting) {
      persisting = true;
      navigator.storage?.persist?.().catch(() => {});
    }
    keep();
    changed(stamped.map(noteKey));
    return stamped;
  }

  return {
    all: () => notes.values(),
    get: (key) => notes.get(key) ?? null,
    set: (note) => setAll([note])[0],
    setAll,
    // Merges notes from elsewhere (import, the live server); gives the keys that changed.
    merge(incoming) {
      const keys = mergeNotes(notes, incoming);
      for (const key of keys) pending.set(key, notes.get(key));
      if (keys.length > 0) keep();
      changed(keys);
      return keys;
    },
    onChange: changes.on,
    // Resolves to { aside } (the browser's notes set aside) once the browser's notes are in.
    loaded: loaded.then(({ aside }) => ({ aside })),
    // Resolves once every change so far is kept, or could not be: to the problem or ''.
    kept: () => writing,
    waiting: (key) => pending.has(key),
    problem: () => problem,
    onProblem: (listener) => troubled.push(listener),
  };
}
