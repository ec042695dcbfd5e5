// The page's one entry: reads what the tool wrote into the page once, builds the map and
// the world on it, and hands each feature what it needs.
//
// window.tlmaper is what the page shows of itself for inspection and for its tests:
// map, world, worldPoint(x, y), worldPosition(latLng), worldBounds(), revealIsland(index),
// pinnedIsland(), labelsInView(), marksInView(), drawsMap(), viewLink(), the tiles of
// the drawn map and the difficulty colours for measuring them, and on a live page the
// path sailed, trail(), and the last update's changes, changes(); notes.list() and
// notes.ready() (once the browser's notes are in). The map is also the page's
// global `map`.

import { addControls } from './controls/controls.js';
import { showCoordinates } from './ask/coordinates.js';
import { addDifficultyColours } from './colours/difficulty-colours.js';
import { askedInAddress, keepDrawnMapInAddress, makeDrawnMap, squaresOf } from './drawn/drawn-map.js';
import { addFilter } from './filter/filtering.js';
import { addIdentify } from './ask/identify.js';
import {
  emptyWorld, ListError, readImageName, readNotesText, readPageWorld, readPlayer, readWorldName,
} from './world/lists.js';
import { followLive } from './live/live.js';
import { createMap, showNotice, worldPoint, worldPosition } from './world/map.js';
import { addNearestList } from './ask/nearest-list.js';
import { addSavePicture } from './picture/save-picture.js';
import { nameThePage } from './world/page-name.js';
import { addSearch } from './search/search.js';
import { showWorld } from './world/shown-world.js';
import { followViewInAddress } from './address/view-hash.js';
import { pageAddress } from './frame/address.js';
import { addVoyage } from './voyage/voyage.js';
import { addNotes } from './notes/notes.js';
import { keepNotesLive } from './notes/notes-live.js';
import { t } from './i18n/i18n.js';
import {
  addLanguageChoice, choosePageLanguage, keepLanguageInAddress, translateTemplate,
} from './i18n/page-language.js';

// The page speaks the player's language from its first word on.
const language = choosePageLanguage();
translateTemplate(language);

const mapElement = document.getElementById('map');
const map = createMap(mapElement);
const imageName = readImageName(document);
nameThePage(map, readWorldName(document), imageName);

// The lists are read once, as data. A list not in the tool's form leaves the map without
// markers and says so.
function readWorld() {
  try {
    return readPageWorld(document);
  } catch (error) {
    if (!(error instanceof ListError)) throw error;
    console.error(error.message);
    showNotice(map, t('notice.markers', { reason: error.message }));
    return emptyWorld(readPlayer(document));
  }
}

const address = pageAddress();
const drawnAsked = askedInAddress(address.hash());
const legend = document.getElementById('legend');
const shown = showWorld(map, mapElement, readWorld(), { imageName, drawnAsked, legend });
// The address keeps the view, then "map=drawn" once asked for, then the filter, the
// voyage and the language once asked for, each registered by its feature in that order.
const view = followViewInAddress(map, mapElement, address);
keepDrawnMapInAddress(address, drawnAsked);
const coordinates = document.getElementById('coordinates');
if (coordinates) showCoordinates(map, coordinates, () => shown.world().player);
const controls = addControls(map, shown, () => address.link(), legend);
addLanguageChoice(legend, language, (chosen) => languageInAddress.choose(chosen));
const picture = addSavePicture(map, mapElement, shown, controls);
const colours = addDifficultyColours(map, shown, legend?.querySelector('ul') ?? null);
// Clicking or tapping the map names what lies there; every feature goes to an island
// through it.
const identify = addIdentify(map, shown);
// The filter and the nearest list go into the top bar, before the search.
const bar = document.getElementById('top');
const searchPanel = document.getElementById('search-panel');
const filtering = addFilter(map, shown, {
  bar, before: searchPanel, legendList: legend?.querySelector('ul'), address,
});
// The voyage's panel goes into the top bar after the filter.
const voyage = addVoyage(map, shown, filtering, {
  bar, before: searchPanel, goToIsland: identify.goToIsland, address,
});
const languageInAddress = keepLanguageInAddress(address, language);
// The notes' panel follows the voyage's; a filter on notes follows them.
const notes = addNotes(map, shown, {
  bar, before: searchPanel, legend, goToIsland: identify.goToIsland,
  worldName: readWorldName(document), pageNotes: readNotesText(document),
  notice: (text) => showNotice(map, text),
});
keepNotesLive(notes.store, readWorldName(document), (text) => showNotice(map, text));
filtering.followNotes(notes);
// The card of an island has its voyage button and the player's note.
identify.addCardPart((entry) => voyage.cardActions(entry));
identify.addCardPart((entry) => notes.editorFor(entry));
if (bar) {
  addNearestList(shown, filtering, {
    bar, before: searchPanel, goToIsland: identify.goToIsland, onAdd: voyage.add,
  });
}
const byId = (id) => document.getElementById(id);
addSearch(shown, {
  panel: searchPanel, input: byId('search'), popup: byId('search-popup'),
  list: byId('search-results'), note: byId('search-note'),
}, {
  goToIsland: identify.goToIsland, onAdd: voyage.add, noted: notes.islandsNoted,
  noteOf: notes.noteOf,
});
const live = followLive(map, mapElement, shown, {
  worldName: readWorldName(document), goToIsland: identify.goToIsland, holdView: view.holdView,
});

window.map = map;
window.tlmaper = {
  map,
  get world() { return shown.world(); },
  worldPoint,
  worldPosition,
  worldBounds: shown.worldBounds,
  revealIsland: shown.revealIsland,
  pinnedIsland: shown.pinnedIsland,
  labelsInView: shown.labelsInView,
  marksInView: () => [...shown.marksInView(), ...notes.marksInView()],
  drawsMap: shown.drawsMap,
  viewLink: () => address.link(),
  drawnMap: { squaresOf, makeDrawnMap },
  difficultyColours: colours,
  picture,
  notes: { list: notes.list, ready: () => notes.store.loaded.then(() => true) },
  voyage: { plan: voyage.plan, stops: voyage.stops, add: voyage.add, stopsInView: voyage.stopsInView },
  trail: live.trail,
  changes: live.changes,
};

shown.start(view.initialView);
