// The player's notes at work on the page: kept per world (in the browser, and in the
// notes file beside the save that the page brings), shown on the map (the "My notes"
// switch), in the card of their island, in the "Notes" panel, found by the search, and
// exported to and imported from a file. Notes hold across a live page's new worlds.
// A note that cannot be read is set aside and named in a notice, and so is a browser
// that does not keep the notes.
import { fold } from '../search/fold.js';
import { noteKey, notesFile, readNotesFile } from './note-format.js';
import { asideSentence } from './note-aside.js';
import { noteEditor } from './note-editor.js';
import { noteSymbolImage } from './note-symbols.js';
import { notesPlaced } from './notes-placed.js';
import { notesImport } from './notes-import.js';
import { notesLayer } from './notes-layer.js';
import { makeNotesPanel } from './notes-panel.js';
import { notesStore } from './notes-store.js';
import { t } from '../i18n/i18n.js';
import { signal } from '../shared/signal.js';
import { download, fileNamePart } from '../shared/download.js';
import { onOpenOrClose } from '../shared/top-panel.js';

const LayerName = 'My notes';

// The notes the page brought (the notes file's, put into the page by the tool):
// { notes, aside, said } where `said` tells why some or all of them are not shown.
function broughtNotes(text, worldName) {
  const none = { notes: [], aside: [], said: '' };
  if (!text || text.trim() === '') return none;
  let data;
  try {
    data = JSON.parse(text);
  } catch {
    return { ...none, said: t('notes.blockUnread') };
  }
  if (data?.world !== worldName) {
    const world = typeof data?.world === 'string' && data.world !== '' ? data.world : null;
    return {
      ...none, said: world === null ? t('notes.blockNoWorld', { world: worldName })
        : t('notes.blockOtherWorld', { other: world.slice(0, 80), world: worldName }),
    };
  }
  const read = readNotesFile(data, worldName);
  if (read.problem) return { ...none, said: t('notes.blockRefused', { reason: read.problem }) };
  return { notes: read.notes, aside: read.aside, said: asideSentence('notes.asideFile', read.aside) };
}

// The notices of the notes, the latest few together: tell(text) adds one.
function noticeTeller(notice) {
  const told = [];
  return (text) => {
    if (!text) return;
    told.push(text);
    notice(told.slice(-3).join(' '));
  };
}

// The legend's keys: each mark's symbol, as the map draws it.
function drawLegendKeys(legend) {
  for (const key of legend?.querySelectorAll('.key-note[data-mark]') ?? []) {
    key.append(noteSymbolImage(document, key.dataset.mark, 16));
  }
}

// The notes in the panel, and their count beside the layer's switch.
function showPanel({ store, placed, panel, shown }) {
  const found = [...placed.ofIsland()].map(([index, note]) => ({ index, note }));
  const missing = [...placed.onIsland()].filter(([, index]) => index < 0)
    .map(([key]) => store.get(key));
  panel.show(found, missing);
  shown.setLayerCount(LayerName, t('layers.count', { count: placed.ofIsland().size }));
}

// What shows the notes, after a change (of island `index` alone, when given).
function changed(notes, index = -1) {
  if (index >= 0) notes.layer.redrawIsland(index);
  else notes.layer.redraw();
  showPanel(notes);
  notes.changes.emit();
}

// Puts the notes' layer on `map` and finds the notes on each world shown, and anew on
// each change of the notes.
function followChanges(map, notes) {
  const { shown, layer, placed, store } = notes;
  shown.addOverlay(LayerName, layer.layer,
    { words: t('layers.notes'), count: t('layers.count', { count: 0 }) });
  shown.onWorld((newWorld) => {
    notes.world = newWorld;
    if (!map.hasLayer(layer.layer)) layer.layer.addTo(map);
    placed.attach(newWorld);
    changed(notes);
  });
  // A note saved in a card changes only its island; notes from elsewhere (an import, the
  // live file) are found on their islands anew.
  store.onChange(() => {
    if (!notes.world) return;
    if (notes.saving < 0) placed.attach(notes.world);
    changed(notes, notes.saving);
  });
}

// Keeps the player's note for island `index`; only its island is drawn anew.
function save(notes, index, change) {
  notes.saving = index;
  try {
    return notes.placed.save(index, change);
  } finally {
    notes.saving = -1;
  }
}

// Downloads the world's notes as a notes file.
function exportNotes(worldName, { store, placed, panel }) {
  const file = notesFile(worldName, [...store.all()]);
  const blob = new Blob([JSON.stringify(file, null, 1)], { type: 'application/json' });
  download(blob, `${fileNamePart(worldName) || 'world'} notes.json`);
  panel.say(t('notes.exported', { count: placed.ofIsland().size }));
}

// The islands whose notes hold `query` (case and accents ignored); `folded` keeps each
// note's text folded, for the next search.
function islandsNoted(placed, folded, query) {
  const wanted = fold(query.trim());
  if (wanted === '') return [];
  const found = [];
  for (const [index, note] of placed.ofIsland()) {
    if (!folded.has(note)) folded.set(note, fold(note.text));
    if (folded.get(note).includes(wanted)) found.push(index);
  }
  return found;
}

// What the other features may ask of the notes.
function notesAsked(notes) {
  const { store, placed, layer, changes } = notes;
  const folded = new WeakMap();  // note -> its text folded, for the search
  return {
    store,
    // The note editor for a card's entry (islands only).
    editorFor(entry) {
      if (entry.kind !== 'island') return null;
      const note = placed.ofIsland().get(entry.index) ?? null;
      const trouble = note && store.waiting(noteKey(note)) ? store.problem() : '';
      return noteEditor(document, note, (change) => save(notes, entry.index, change), trouble)
        .element;
    },
    noteOf: (index) => placed.ofIsland().get(index) ?? null,
    // The marks of the islands with notes: a Map island -> mark ('' for none).
    marks: () => placed.marks,
    // The islands whose notes hold `query` (case and accents ignored).
    islandsNoted: (query) => islandsNoted(placed, folded, query),
    onChange: changes.on,
    list: () => [...placed.onIsland()].map(([key, index]) => {
      const note = store.get(key);
      return { index: index >= 0 ? index : null, text: note.text, mark: note.mark };
    }),
    marksInView: () => layer.marksInView(),
  };
}

// Adds the notes over the world `shown` shows on `map`, for the world named `worldName`;
// the panel goes into `bar` before `before`, the marks' symbols into the `legend`'s keys;
// goToIsland(index) goes to an island.
// `pageNotes` is the text of the notes the page brought; notice(text) tells the player
// what went wrong with their notes.
export function addNotes(map, shown, {
  bar, before, legend, goToIsland, worldName, pageNotes, notice,
}) {
  const tell = noticeTeller(notice);
  const brought = broughtNotes(pageNotes, worldName);
  tell(brought.said);
  const store = notesStore(worldName, brought.notes);
  store.loaded.then(({ aside }) => tell(asideSentence('notes.asideStored', aside)));
  drawLegendKeys(legend);
  // The notes at work, shared by the functions above: { store, placed, shown, changes,
  // layer, panel, world, saving }, where `world` is the world shown (null before the
  // first) and `saving` the island whose note a card is saving (-1 for none).
  const notes = {
    store, placed: notesPlaced(store), shown, changes: signal(), world: null, saving: -1,
  };
  const { marks } = notes.placed;
  notes.layer = notesLayer(map, () => ({ islands: notes.world.islands, marks }));
  notes.panel = makeNotesPanel(document, {
    choose: goToIsland,
    exportNotes: () => exportNotes(worldName, notes),
    importFile: (file) => importFile(file),
  });
  const importFile = notesImport(store, worldName, notes.panel);
  store.onProblem((problem) => {
    tell(problem);
    notes.panel.say(problem);
  });
  if (bar) bar.insertBefore(notes.panel.element, before ?? null);
  onOpenOrClose(notes.panel.element, () => showPanel(notes));
  followChanges(map, notes);
  return notesAsked(notes);
}
