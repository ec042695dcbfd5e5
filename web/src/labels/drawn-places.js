// Where the labels and marks of one world are drawn: each label's text and its box in
// whole pixels of the map at a zoom, and the town and explored marks that show there. The
// label tiles draw from it, and labelsInView() and marksInView() report from it, so what
// the page says is where it draws.
import { Slack } from '../placement/label-boxes.js';
import { PointGrid } from '../shared/point-grid.js';
import { labelsInRect } from '../placement/view-query.js';
import { HaloReach } from './label-sprites.js';

// From this many zoom levels below the highest on, every town and explored mark shows;
// below it, only those of islands whose difficulty shows.
const ExactMarkLevels = 1;

// The places of `world`'s labels as `placement` puts them; shownText(name) is the text a
// name shows. Gives kindOf(id), textOf(id), forEachLabel(...) and forEachMark(...).
export function labelsDrawnAt(world, placement, shownText) {
  const { labels } = placement;
  const { islands } = world;
  const box = new Int32Array(4);
  const shownNames = new Array(islands.count);
  const marked = { town: islands.isTown, explored: islands.isExplored };
  const markGrids = {};  // kind -> PointGrid of the marked islands, made when first needed

  const kindOf = (id) =>
    (id < labels.islands ? 'difficulty' : id < labels.firstName ? 'shipDifficulty' : 'name');
  const textOf = (id) => {
    if (id < labels.islands) return String(islands.difficulty[id]);
    if (id < labels.firstName) return String(world.ships.difficulty[id - labels.islands]);
    const i = id - labels.firstName;
    shownNames[i] ??= shownText(islands.names[i]);
    return shownNames[i];
  };
  // The box of label `id`'s text at `scale`, in whole CSS pixels of the map at that
  // scale: [left, top, width, height]. Its corner is the nearest whole pixel to where
  // the placement puts the text, at most half a pixel off: the slack around every box
  // takes that up, so that boxes the placement keeps apart never overlap when drawn.
  const textBox = (id, scale) => {
    const b = id * 4;
    const x = placement.anchorX[id] * scale;
    const y = placement.anchorY[id] * scale;
    box[0] = Math.round(x + placement.boxes[b] + Slack);
    box[1] = Math.round(y + placement.boxes[b + 1] + Slack);
    box[2] = Math.ceil(placement.boxes[b + 2] - placement.boxes[b] - 2 * Slack - 1e-6);
    box[3] = Math.ceil(placement.boxes[b + 3] - placement.boxes[b + 1] - 2 * Slack - 1e-6);
    return box;
  };

  return {
    kindOf,
    textOf,
    // The labels shown at `zoom` whose drawing (halo included) reaches into the rectangle
    // (x0, y0)-(x1, y1) of the map's pixels at that zoom; calls visit(id, box) for each.
    forEachLabel(zoom, x0, y0, x1, y1, visit) {
      const scale = 2 ** zoom;
      for (const id of labelsInRect(placement, zoom, x0 - HaloReach, y0 - HaloReach,
        x1 + HaloReach, y1 + HaloReach)) {
        visit(id, textBox(id, scale));
      }
    },
    // The marks of `kind` ('town' or 'explored', each `reach` pixels from its centre) that
    // show at `zoom` and reach into the rectangle (x0, y0)-(x1, y1) of the map's pixels at
    // that zoom; calls visit(island, x, y) for each, (x, y) its point in whole pixels.
    forEachMark(kind, reach, zoom, x0, y0, x1, y1, visit) {
      const scale = 2 ** zoom;
      const marks = marked[kind];
      const at = (i) => visit(i, Math.round(islands.x[i] * scale), Math.round(islands.y[i] * scale));
      if (zoom >= placement.maxZoom - ExactMarkLevels) {
        if (!markGrids[kind]) {
          const members = [];
          for (let i = 0; i < islands.count; i++) if (marks[i]) members.push(i);
          markGrids[kind] = new PointGrid(islands.x, islands.y, members, 16, 1 << 16);
        }
        // Only the marks of islands the placement includes (a filter's islands).
        markGrids[kind].forEachIn((x0 - reach - 1) / scale, (y0 - reach - 1) / scale,
          (x1 + reach + 1) / scale, (y1 + reach + 1) / scale, (i) => {
            if (placement.includes(i)) at(i);
          });
        return;
      }
      // Where the difficulty shows, its box lies within the mark.
      for (const id of labelsInRect(placement, zoom, x0 - reach, y0 - reach, x1 + reach,
        y1 + reach)) {
        if (id < labels.islands && marks[id]) at(id);
      }
    },
  };
}
