// The browser's database of notes (IndexedDB): one record per note, under the key
// [world, note key], so that a world's notes are read in one range and a saved note is
// written alone. Records are kept as they were written; checking them is the reader's.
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

const worldRange = (world) => IDBKeyRange.bound([world], [world, []]);

// Every record of `world`: a Map note key -> record.
export async function readWorldNotes(db, world) {
  const store = db.transaction(Notes, 'readonly').objectStore(Notes);
  const [keys, records] = await Promise.all([done(store.getAllKeys(worldRange(world))),
    done(store.getAll(worldRange(world)))]);
  return new Map(keys.map((key, i) => [key[1], records[i]]));
}

// Writes `notes` (a Map note key -> note) of `world` in one transaction: resolves once
// they are committed, rejects with the browser's error (a full store: QuotaExceededError)
// when none of them is.
export function writeWorldNotes(db, world, notes) {
  return new Promise((resolve, reject) => {
    let transaction;
    try {
      transaction = db.transaction(Notes, 'readwrite', { durability: 'strict' });
      const store = transaction.objectStore(Notes);
      for (const [key, note] of notes) store.put(note, [world, key]);
    } catch (error) {
      try {
        transaction?.abort();
      } catch {
        // Over already: nothing of it was committed.
      }
      reject(error);
      return;
    }
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error ??
      new DOMException('The browser did not keep the notes', 'AbortError'));
  });
}
