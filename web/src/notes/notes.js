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

// Adds the notes over the world `shown` shows on `map`, for the world named `worldName`;
// the panel goes into `bar` before `before`, the marks' symbols into the `legend`'s keys;
// goToIsland(index) goes to an island.
// `pageNotes` is the text of the notes the page brought; notice(text) tells the player
// what went wrong with their notes.
export function addNotes(map, shown, {
  bar, before, legend, goToIsland, worldName, pageNotes, notice,
}) {
  // The notices of the notes, the latest few together.
  const told = [];
  const tell = (text) => {
    if (!text) return;
    told.push(text);
    notice(told.slice(-3).join(' '));
  };
  const brought = broughtNotes(pageNotes, worldName);
  tell(brought.said);
  const store = notesStore(worldName, brought.notes);
  store.loaded.then(({ aside }) => tell(asideSentence('notes.asideStored', aside)));
  // The legend's keys: each mark's symbol, as the map draws it.
  for (const key of legend?.querySelectorAll('.key-note[data-mark]') ?? []) {
    key.append(noteSymbolImage(document, key.dataset.mark, 16));
  }
  let world = null;
  const placed = notesPlaced(store);
  const { marks } = placed;
  const changes = signal();
  const layer = notesLayer(map, () => ({ islands: world.islands, marks }));
  const panel = makeNotesPanel(document, {
    choose: goToIsland,
    exportNotes, importFile: (file) => importFile(file),
  });
  const importFile = notesImport(store, worldName, panel);
  store.onProblem((problem) => {
    tell(problem);
    panel.say(problem);
  });
  if (bar) bar.insertBefore(panel.element, before ?? null);
  panel.element.addEventListener('toggle', showPanel);

  function showPanel() {
    const found = [...placed.ofIsland()].map(([index, note]) => ({ index, note }));
    const missing = [...placed.onIsland()].filter(([, index]) => index < 0)
      .map(([key]) => store.get(key));
    panel.show(found, missing);
    shown.setLayerCount(LayerName, t('layers.count', { count: placed.ofIsland().size }));
  }
  // What shows the notes, after a change (of island `index` alone, when given).
  function changed(index = -1) {
    if (index >= 0) layer.redrawIsland(index);
    else layer.redraw();
    showPanel();
    changes.emit();
  }

  shown.addOverlay(LayerName, layer.layer,
    { words: t('layers.notes'), count: t('layers.count', { count: 0 }) });
  shown.onWorld((newWorld) => {
    world = newWorld;
    if (!map.hasLayer(layer.layer)) layer.layer.addTo(map);
    placed.attach(world);
    changed();
  });
  // A note saved in a card changes only its island; notes from elsewhere (an import, the
  // live file) are found on their islands anew.
  let saving = -1;
  store.onChange(() => {
    if (!world) return;
    if (saving < 0) placed.attach(world);
    changed(saving);
  });

  // Keeps the player's note for island `index`; only its island is drawn anew.
  function save(index, change) {
    saving = index;
    try {
      return placed.save(index, change);
    } finally {
      saving = -1;
    }
  }

  function exportNotes() {
    const file = notesFile(worldName, [...store.all()]);
    const blob = new Blob([JSON.stringify(file, null, 1)], { type: 'application/json' });
    download(blob, `${fileNamePart(worldName) || 'world'} notes.json`);
    panel.say(t('notes.exported', { count: placed.ofIsland().size }));
  }

  const folded = new WeakMap();  // note -> its text folded, for the search
  return {
    store,
    // The note editor for a card's entry (islands only).
    editorFor(entry) {
      if (entry.kind !== 'island') return null;
      const note = placed.ofIsland().get(entry.index) ?? null;
      const trouble = note && store.waiting(noteKey(note)) ? store.problem() : '';
      return noteEditor(document, note, (change) => save(entry.index, change), trouble).element;
    },
    noteOf: (index) => placed.ofIsland().get(index) ?? null,
    // The marks of the islands with notes: a Map island -> mark ('' for none).
    marks: () => marks,
    // The islands whose notes hold `query` (case and accents ignored).
    islandsNoted(query) {
      const wanted = fold(query.trim());
      if (wanted === '') return [];
      const found = [];
      for (const [index, note] of placed.ofIsland()) {
        if (!folded.has(note)) folded.set(note, fold(note.text));
        if (folded.get(note).includes(wanted)) found.push(index);
      }
      return found;
    },
    onChange: changes.on,
    list: () => [...placed.onIsland()].map(([key, index]) => {
      const note = store.get(key);
      return { index: index >= 0 ? index : null, text: note.text, mark: note.mark };
    }),
    marksInView: () => layer.marksInView(),
  };
}
