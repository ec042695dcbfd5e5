// The player's notes on the islands of the world shown: which island each note is on
// (found again by name and position when islands move or are renamed), the marks the map
// draws, and the saving of a card's note under its island's name and position now.
import { isRemoval, noteKey } from './note-format.js';
import { notesOnIslands } from './note-islands.js';

// Over `store` (the kept notes). Gives { attach(world), save(index, change), ofIsland(),
// onIsland(), marks }.
export function notesPlaced(store) {
  let world = null;
  let onIsland = new Map();  // note key -> island index, or -1
  let ofIsland = new Map();  // island index -> note
  const marks = new Map();   // island index -> mark, for the map

  // Finds every note's island in `newWorld`.
  function attach(newWorld) {
    world = newWorld;
    const notes = [...store.all()].filter((note) => !isRemoval(note));
    onIsland = notesOnIslands(world.islands, notes);
    ofIsland = new Map();
    marks.clear();
    for (const note of notes) {
      const index = onIsland.get(noteKey(note));
      if (index < 0) continue;
      ofIsland.set(index, note);
      marks.set(index, note.mark);
    }
  }

  // Keeps the player's note for island `index`: under the island's name and position now
  // (a note found on a moved or renamed island moves to it, its old place removed).
  // Gives whether the store kept it.
  function save(index, { text, mark }) {
    const { names, x, y } = world.islands;
    const old = ofIsland.get(index);
    if (old) onIsland.delete(noteKey(old));
    const note = { name: names[index], x: x[index], y: y[index], text, mark };
    if (isRemoval(note)) {
      ofIsland.delete(index);
      marks.delete(index);
    } else {
      onIsland.set(noteKey(note), index);
      ofIsland.set(index, note);
      marks.set(index, mark);
    }
    const moved = old && noteKey(old) !== noteKey(note) ? [{ ...old, text: '', mark: '' }] : [];
    const [kept] = store.setAll([note, ...moved]);
    if (!isRemoval(note)) ofIsland.set(index, kept);
    return store.kept();
  }

  return { attach, save, ofIsland: () => ofIsland, onIsland: () => onIsland, marks };
}
