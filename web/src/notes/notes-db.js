// The browser's database of notes (IndexedDB). A world's notes are kept in Shards
// records under the keys [world, 0] to [world, Shards - 1], each a Map note key -> note
// of the notes whose key falls in it: a world is read in one range, an import of
// thousands of notes writes a few dozen records rather than a record each (a record
// costs the browser far more than a note in it), and a saved note rewrites one record of
// a sixty-fourth of the notes. Records are kept as they were written; checking them is
// the reader's.
const Name = 'tlmaper-notes';
const Notes = 'notes';

const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});

// The database, or a rejection when this browser has none or refuses to open it.
export function openNotesDb() {
  return new Promise((resolve, reject) => {
    if (typeof indexedDB === 'undefined') {
      reject(new DOMException('This browser has no database for pages', 'NotSupportedError'));
      return;
    }
    const request = indexedDB.open(Name, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(Notes);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new DOMException('The notes database is held by another page', 'AbortError'));
  });
}

const Shards = 64;
const worldRange = (world) => IDBKeyRange.bound([world], [world, []]);

// The record a note key falls in: FNV-1a of its UTF-16 units.
function shardOf(key) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < key.length; i++) hash = Math.imul(hash ^ key.charCodeAt(i), 0x01000193);
  return (hash >>> 0) % Shards;
}

// Every record of `world`: a Map note key -> record.
export async function readWorldNotes(db, world) {
  const store = db.transaction(Notes, 'readonly').objectStore(Notes);
  const shards = await done(store.getAll(worldRange(world)));
  const notes = new Map();
  for (const shard of shards) {
    if (shard instanceof Map) for (const [key, record] of shard) notes.set(key, record);
  }
  return notes;
}

// Writes `notes` (a Map note key -> note) of `world` in one transaction, each into its
// record as that record stands in the database now (another page of the world may have
// written it since this one read it); a note already there stays where `stays(old, note)`.
// Resolves once they are committed, rejects with the browser's error (a full store:
// QuotaExceededError) when none of them is.
export function writeWorldNotes(db, world, notes, stays = () => false) {
  const byShard = new Map();
  for (const [key, note] of notes) {
    const shard = shardOf(key);
    if (!byShard.has(shard)) byShard.set(shard, []);
    byShard.get(shard).push([key, note]);
  }
  return new Promise((resolve, reject) => {
    let transaction;
    const fail = (error) => {
      try {
        transaction?.abort();
      } catch {
        // Over already: nothing of it was committed.
      }
      reject(error);
    };
    try {
      transaction = db.transaction(Notes, 'readwrite', { durability: 'strict' });
      const store = transaction.objectStore(Notes);
      for (const [shard, entries] of byShard) {
        const request = store.get([world, shard]);
        request.onsuccess = () => {
          const kept = request.result instanceof Map ? request.result : new Map();
          for (const [key, note] of entries) {
            const old = kept.get(key);
            if (old === undefined || !stays(old, note)) kept.set(key, note);
          }
          try {
            store.put(kept, [world, shard]);
          } catch (error) {
            fail(error);
          }
        };
      }
    } catch (error) {
      fail(error);
      return;
    }
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error ??
      new DOMException('The browser did not keep the notes', 'AbortError'));
  });
}
