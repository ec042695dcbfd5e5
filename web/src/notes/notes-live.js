// The notes of a live page kept in the notes file beside the save, through the live
// server: the file's notes come in when the page opens, and every change the player
// makes here goes to the file, a batch at a time. Opened from disk it does nothing (the
// tool puts the file's notes into the page it writes).
//
// A note the server refuses (it names the note at fault) is named to the player, stays
// in the browser and is not sent again until it changes; the rest of its batch is sent
// without it. A server that serves another world takes nothing.
import { checkNotes, Format, noteKey, Version } from './note-format.js';
import { t } from '../i18n/i18n.js';

// The largest body sent at once; the server takes up to 1 MiB.
const MostBatchBytes = 512 * 1024;

// Splits `notes` into batches whose bodies are of at most MostBatchBytes each.
function batches(notes) {
  const bodies = [];
  let batch = [];
  let size = 0;
  for (const note of notes) {
    const length = JSON.stringify(note).length * 3;  // UTF-8 of the worst kind
    if (batch.length > 0 && size + length > MostBatchBytes) {
      bodies.push(batch);
      batch = [];
      size = 0;
    }
    batch.push(note);
    size += length;
  }
  if (batch.length > 0) bodies.push(batch);
  return bodies;
}

// What a server said when it refused: { problem, note } (note: { index, ... } or null).
async function refusalOf(response) {
  const text = await response.text();
  try {
    const said = JSON.parse(text);
    if (typeof said?.problem === 'string') return { problem: said.problem, note: said.note ?? null };
  } catch {
    // Plain text.
  }
  return { problem: `${response.status} ${text}`.trim(), note: null };
}

// Follows the notes file for `store` (see notes-store.js) of the world `worldName`;
// say(text) tells the player when the file could not take a change.
export function keepNotesLive(store, worldName, say) {
  if (!/^https?:$/.test(location.protocol)) return;
  let fromServer = false;
  let otherWorld = false;
  const refused = new Map();  // note key -> the time of the note the server refused
  let sending = store.loaded;
  store.onChange((keys, how) => {
    if (fromServer || how.stored) return;
    const notes = keys.map((key) => store.get(key)).filter(Boolean);
    sending = sending.then(() => send(notes));
  });
  const post = (notes) => fetch('notes', {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ format: Format, version: Version, world: worldName, notes }),
  });
  async function send(notes) {
    const left = notes.filter((note) => refused.get(noteKey(note)) !== note.updated);
    for (let batch of batches(left)) {
      while (batch.length > 0 && !otherWorld) {
        let refusal;
        try {
          const response = await post(batch);
          if (response.ok) break;
          refusal = { status: response.status, ...(await refusalOf(response)) };
        } catch (error) {
          say(t('notes.notKept', { reason: error.message }));
          return;
        }
        if (refusal.status === 409) {
          otherWorld = true;
          say(t('notes.liveOtherWorld', { reason: refusal.problem }));
          return;
        }
        const at = refusal.note?.index;
        if (!Number.isInteger(at) || at < 0 || at >= batch.length) {
          say(t('notes.notKept', { reason: refusal.problem }));
          return;
        }
        const bad = batch[at];
        refused.set(noteKey(bad), bad.updated);
        say(t('notes.liveRefusedNote', { name: bad.name.slice(0, 80), x: bad.x, y: bad.y, reason: refusal.problem }));
        batch = batch.filter((_, i) => i !== at);
      }
    }
  }
  store.loaded.then(() => fetch('notes', { cache: 'no-store' }))
    .then((response) => (response.ok ? response.json() : null))
    .then((data) => {
      if (!data || !Array.isArray(data.notes)) return;
      const { notes } = checkNotes(data.notes);
      fromServer = true;
      try {
        store.merge(notes);
      } finally {
        fromServer = false;
      }
      // What this browser has that the file lacks, or has older, goes to the file.
      const inFile = new Map(notes.map((note) => [noteKey(note), note.updated]));
      const missing = [...store.all()]
        .filter((note) => !(inFile.get(noteKey(note)) >= note.updated));
      if (missing.length > 0) sending = sending.then(() => send(missing));
    })
    .catch(() => {});
}
