// A page the live server serves, read without parsing it whole: its marker lists, player
// and bitmap name taken from its text where each stands once in the tool's own form (a
// full parse of a large world's page costs a second). What it gives stands in for the
// document that lists.js reads.
import { ListBlocks, WorldDataBlock } from './lists.js';

// The bitmap name of the page's map element (id `mapId`), decoded as the browser decodes
// the attribute (the tool writes it escaped, so it holds no quote). Null unless the
// element stands once in the text. (The id is taken from the running page, so that this
// script, inlined in the page, does not hold the element's text itself.)
function imageNameInToolForm(html, mapId) {
  const tag = `\x3cdiv id="${mapId}" data-image="`;
  const start = html.indexOf(tag);
  if (start < 0 || html.indexOf(tag, start + 1) >= 0) return null;
  const end = html.indexOf('"', start + tag.length);
  if (end < 0) return null;
  const element = new DOMParser()
    .parseFromString(`\x3cdiv data-image="${html.slice(start + tag.length, end)}">`, 'text/html')
    .body.firstElementChild;
  return element?.dataset.image ?? null;
}

// The text of the inert block `id` of `html`: undefined when there is none, null when it
// is not in the tool's form (twice there, or not closed).
function blockText(html, id) {
  // (\x3c is "<": the page's own script element must not hold script tags.)
  const tag = `\x3cscript type="text/plain" id="${id}">`;
  const start = html.indexOf(tag);
  if (start < 0) return undefined;
  if (html.indexOf(tag, start + 1) >= 0) return null;
  const end = html.indexOf('\x3c/script>', start + tag.length);
  return end < 0 ? null : html.slice(start + tag.length, end);
}

// The page `html` in the tool's form as a stand-in document ({ getElementById }), or null
// for a page in any other form, which is then to be parsed whole. The compact world
// block is taken when the page has one, so that a new world is decoded rather than
// scanned from its lists.
export function pageInToolForm(html, mapId) {
  const texts = {};
  for (const id of [...Object.values(ListBlocks), 'player-position']) {
    const text = blockText(html, id);
    if (text === undefined || text === null) return null;
    texts[id] = text;
  }
  const worldData = blockText(html, WorldDataBlock);
  if (worldData === null) return null;
  if (worldData !== undefined) texts[WorldDataBlock] = worldData;
  const image = imageNameInToolForm(html, mapId);
  if (image === null) return null;
  return {
    getElementById: (id) => (id === 'map' ? { dataset: { image } }
      : id in texts ? { textContent: texts[id] } : null),
  };
}
