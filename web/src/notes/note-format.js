// A player's notes as data: the record of one note, the file that carries a world's notes
// (export, import and the live map's notes file share it), checking such a file, and
// merging two sets. No browser needed.
//
// A note is { name, x, y, text, mark, updated }: the island's name and position (its
// key), up to MostCharacters of plain text, one of Marks (or ''), and when it was last
// changed (milliseconds since 1970). A note with neither text nor mark is a removal, kept
// with its time so that it wins over older copies of the note elsewhere.
//
// A note's time is a whole number from 0 to the bound: the latest integer a page holds
// exactly, and never more than a day past the clock of whoever checks it, so that no
// copy can carry a time that every later edit loses to. A note that fails its check is
// set aside and named; the other notes of its file or store are taken all the same.
import { t } from '../i18n/i18n.js';

export const Format = 'tlmaper-notes';
export const Version = 1;
export const Marks = ['planned', 'danger', 'treasure', 'done'];
export const MostCharacters = 2000;
export const MostNameCharacters = 1000;
export const MostNotes = 20000;

export const noteKey = ({ name, x, y }) => `${x},${y},${name}`;
export const isRemoval = (note) => note.text === '' && note.mark === '';
const characters = (text) => [...text].length;

export const LatestTime = Number.MAX_SAFE_INTEGER;
const Day = 86_400_000;
// The latest time a note may carry, by the clock `now`.
export const timeBound = (now = Date.now()) => Math.min(LatestTime, now + Day);
// The time of an edit of a note last changed at `old`: now, or just after `old` when the
// clock is behind it, and never past the latest time.
export const editTime = (old, now = Date.now()) => Math.min(Math.max(now, old + 1), LatestTime);

// `text` with every lone surrogate (half of a character, which no file or server can
// carry) replaced by U+FFFD.
export const wellFormed = (text) => (text.toWellFormed ? text.toWellFormed()
  : text.replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, '\ufffd'));

// Why `note` is not a note, in the page's language, or '' when it is one; `bound` is the
// latest time it may carry.
export function noteProblem(note, bound = timeBound()) {
  if (note === null || typeof note !== 'object' || Array.isArray(note)) return t('noteFile.notObject');
  if (typeof note.name !== 'string') return t('noteFile.noName');
  if (characters(note.name) > MostNameCharacters) {
    return t('noteFile.nameTooLong', { most: String(MostNameCharacters) });
  }
  for (const axis of ['x', 'y']) {
    // A world position is a 32-bit whole number.
    const position = note[axis];
    if (!Number.isInteger(position) || position < -(2 ** 31) || position >= 2 ** 31) {
      return t('noteFile.noPosition');
    }
  }
  if (typeof note.text !== 'string') return t('noteFile.noText');
  if (characters(note.text) > MostCharacters) return t('noteFile.tooLong', { most: String(MostCharacters) });
  if (note.mark !== '' && !Marks.includes(note.mark)) {
    return t('noteFile.unknownMark', { mark: String(note.mark).slice(0, 20) });
  }
  if (!Number.isInteger(note.updated) || note.updated < 0) return t('noteFile.noTime');
  if (note.updated > bound) return t('noteFile.lateTime');
  return '';
}

// Only the fields of a note, as a fresh record, its words well formed.
export const cleanNote = ({ name, x, y, text, mark, updated }) =>
  ({ name: wellFormed(name), x, y, text: wellFormed(text), mark, updated });

// A note set aside, as the page names it: { index, name, x, y, problem }, its fields as
// text (whatever they held).
const asideNote = (note, index, problem) => {
  const field = (value) => (typeof value === 'string' ? value : JSON.stringify(value) ?? '?').slice(0, 80);
  const of = note !== null && typeof note === 'object' ? note : {};
  return { index, name: field(of.name), x: field(of.x), y: field(of.y), problem };
};

// The notes of `list` that pass their check, cleaned, and those set aside:
// { notes, aside }.
export function checkNotes(list, bound = timeBound()) {
  const notes = [], aside = [];
  list.forEach((note, index) => {
    const problem = noteProblem(note, bound);
    if (problem) aside.push(asideNote(note, index, problem));
    else notes.push(cleanNote(note));
  });
  return { notes, aside };
}

// The notes of a notes file's parsed `data`: { notes, aside, world } (`aside` the notes
// set aside, see checkNotes) or { problem } for a file that is not a notes file at all.
// `world`, when given, is the world the notes must be of.
export function readNotesFile(data, world = null) {
  if (data === null || typeof data !== 'object' || data.format !== Format) {
    return { problem: t('noteFile.notNotes') };
  }
  if (data.version !== Version) {
    return { problem: t('noteFile.version', { version: String(data.version).slice(0, 10) }) };
  }
  if (world !== null && data.world !== undefined && data.world !== world) {
    return { problem: t('noteFile.otherWorld', { world: String(data.world).slice(0, 80) }) };
  }
  if (!Array.isArray(data.notes)) return { problem: t('noteFile.noList') };
  if (data.notes.length > MostNotes) return { problem: t('noteFile.tooMany', { most: MostNotes }) };
  return { ...checkNotes(data.notes), world: typeof data.world === 'string' ? data.world : null };
}

// A notes file of `notes` for `world`.
export const notesFile = (world, notes) => ({ format: Format, version: Version, world, notes });

// `incoming` merged into `kept` (a Map by key): the newer of two notes of an island wins,
// the one kept on a tie. Gives the keys that changed.
export function mergeNotes(kept, incoming) {
  const changed = [];
  for (const note of incoming) {
    const key = noteKey(note);
    const old = kept.get(key);
    if (old && old.updated >= note.updated) continue;
    kept.set(key, cleanNote(note));
    changed.push(key);
  }
  return changed;
}
