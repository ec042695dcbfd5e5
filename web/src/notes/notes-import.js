// Importing a notes file: read and checked note by note (a note that fails is set aside
// and named, the others come in), what it would do counted (new, changed, removed), asked
// first when it would change or remove a note kept here, and the last import undone.
import { isRemoval, noteKey, readNotesFile } from './note-format.js';
import { asideSentence } from './note-aside.js';
import { t } from '../i18n/i18n.js';

// The largest file an import reads.
const MostImportBytes = 32 * 2 ** 20;

// What merging `incoming` into the notes of `get(key)` would do: the counts of notes
// added, changed and removed, and the notes that would win.
export function importPlan(get, incoming) {
  const plan = { added: 0, changed: 0, removed: 0, notes: [] };
  for (const note of incoming) {
    const old = get(noteKey(note));
    if (old && old.updated >= note.updated) continue;
    plan.notes.push(note);
    const wasNote = old !== null && !isRemoval(old);
    if (isRemoval(note)) plan.removed += wasNote ? 1 : 0;
    else if (!wasNote) plan.added++;
    else if (old.text !== note.text || old.mark !== note.mark) plan.changed++;
  }
  return plan;
}

// The import of `store` (see notes-store.js) for `worldName`, speaking through `panel`
// (see notes-panel.js). Gives importFile(file).
export function notesImport(store, worldName, panel) {
  const refuse = (why) => panel.say(t('notes.refused', { reason: why }));

  // Undoing an import puts back, as the player's own change, what each note it changed
  // was before (nothing: a removal), unless the note changed again since.
  function undoOf(before, imported) {
    return async () => {
      const changes = [];
      for (const [key, old] of before) {
        const now = store.get(key);
        if (!now || now.updated !== imported.get(key)) continue;
        changes.push(old && !isRemoval(old) ? { ...old } : { ...now, text: '', mark: '' });
      }
      store.setAll(changes);
      const problem = await store.kept();
      panel.say(problem || t('notes.undone'));
    };
  }

  return async function importFile(file) {
    if (file.size > MostImportBytes) return refuse(t('notes.tooLarge'));
    let data;
    try {
      data = JSON.parse(await file.text());
    } catch {
      return refuse(t('notes.notJson'));
    }
    const read = readNotesFile(data, worldName);
    if (read.problem) return refuse(read.problem);
    const setAside = asideSentence('notes.asideImport', read.aside);
    const plan = importPlan(store.get, read.notes);
    if (plan.changed + plan.removed > 0) {
      const yes = await panel.ask(t('notes.importAsk',
        { added: plan.added, changed: plan.changed, removed: plan.removed }));
      if (!yes) return panel.say(`${t('notes.importCancelled')} ${setAside}`.trim());
    }
    const before = new Map(plan.notes.map((note) => [noteKey(note), store.get(noteKey(note))]));
    const keys = store.merge(plan.notes);
    const imported = new Map(keys.map((key) => [key, store.get(key).updated]));
    panel.offerUndo(keys.length > 0 ? undoOf(before, imported) : null);
    const problem = await store.kept();
    panel.say([t('notes.came', { count: keys.length }), setAside, problem].filter(Boolean).join(' '));
  };
}
