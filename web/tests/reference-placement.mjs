// The plainest correct placement of the labels, for holding the page's fast placement to:
// every question answered by looking at every placed label and every island square, with
// no grid, raster or remembered answer. Slow by design; it shares only the labels' boxes
// and the order of the islands with the page.
//
// The rules it follows: zoom levels from the lowest up, each starting with the labels of
// the level below (and at the lowest, the pinned island's difficulty and its name at its
// first place that covers no island, or below it). Then, in order, every label with room:
// the difficulties of the islands that may take room (towns, explored islands, the rest),
// the ships' difficulties, then the names of the islands whose difficulty shows, each at
// the first of its places that meets no placed label, no ship still waiting for room and
// no island's square. A label has room at a level when it meets nothing at any scale from
// that level's up to the highest's; the player's marker is in the way of every label.
import { NameCandidates, SideDirection, Slack, HalfSquare, PlayerHalfSide, nameBox } from
  '../src/placement/label-boxes.js';
import { islandOrder } from '../src/placement/priority.js';

// Whether some scale t with low <= t <= high satisfies d * t < k for each of the four
// constraints (d0, k0) .. (d3, k3).
function someScale(d0, k0, d1, k1, d2, k2, d3, k3, low, high) {
  let above = -Infinity, below = Infinity;
  for (const [d, k] of [[d0, k0], [d1, k1], [d2, k2], [d3, k3]]) {
    if (d > 0) below = Math.min(below, k / d);
    else if (d < 0) above = Math.max(above, k / d);
    else if (!(0 < k)) return false;
  }
  if (low === high) return above < low && low < below;
  return above < below && above < high && low < below;
}

// Whether two boxes [left, top, right, bottom] of screen pixels around the world points
// a and b overlap at some scale from low to high.
function boxesMeet(a, boxA, b, boxB, low, high) {
  return someScale(a.x - b.x, boxB[2] - boxA[0], b.x - a.x, boxA[2] - boxB[0],
    a.y - b.y, boxB[3] - boxA[1], b.y - a.y, boxA[3] - boxB[1], low, high);
}

// Whether a box of screen pixels around world point a overlaps the square of the island
// at world point p at some scale from low to high (the square grows with the scale).
function boxMeetsSquare(a, box, p, low, high) {
  return someScale(a.x - p.x - HalfSquare, -box[0], p.x - HalfSquare - a.x, box[2],
    a.y - p.y - HalfSquare, -box[1], p.y - HalfSquare - a.y, box[3], low, high);
}

// The levels the plain rules place, from minZoom to maxZoom: for each, a map of the
// labels shown there (ids as the page numbers them) to their candidate place (-1 for a
// difficulty). `included` marks the islands that may take room (null for all).
export function referencePlacement(world, labels, minZoom, maxZoom, { included = null, pinned = -1 } = {}) {
  const { islands, ships } = world;
  const top = 2 ** maxZoom;
  const difficulty = (id) => {
    const w = labels.halfWidth[id] + Slack, h = labels.halfHeight + Slack;
    const point = id < labels.islands ? { x: islands.x[id], y: islands.y[id] } :
      { x: ships.x[id - labels.islands], y: ships.y[id - labels.islands] };
    return { id, point, box: [-w, -h, w, h], candidate: -1 };
  };
  const name = (i, c) => {
    const box = new Float64Array(4);
    const side = nameBox(labels, i, c, box);
    const [dx, dy] = SideDirection[side];
    return {
      id: labels.firstName + i, candidate: c,
      point: { x: islands.x[i] + dx * HalfSquare, y: islands.y[i] + dy * HalfSquare },
      box: [box[0] - Slack, box[1] - Slack, box[2] + Slack, box[3] + Slack],
    };
  };
  const player = {
    id: -1, point: world.player,
    box: [-PlayerHalfSide, -PlayerHalfSide, PlayerHalfSide, PlayerHalfSide],
  };
  // The furthest any label's box reaches from its anchor, in screen pixels.
  let reach = PlayerHalfSide;
  const reachOf = (label) => Math.max(reach, ...label.box.map(Math.abs));
  for (let id = 0; id < labels.firstName; id++) reach = reachOf(difficulty(id));
  for (let i = 0; i < islands.count; i++) {
    for (let c = 0; c < NameCandidates.length; c++) reach = reachOf(name(i, c));
  }
  const order = islandOrder(islands);
  const may = (i) => included === null || included[i] === 1 || i === pinned;
  const levels = new Map();
  let kept = [];
  for (let zoom = minZoom; zoom <= maxZoom; zoom++) {
    const low = 2 ** zoom;
    const placed = [player, ...kept];
    const shown = new Set(kept.map((label) => label.id));
    // Seen at this level's scale, a label shown at any higher one lies within `reach`
    // pixels of its anchor: labels further apart than that never meet, and only those
    // nearer are worked out.
    const near = (a, b, room) => Math.abs(a.x - b.x) * low < room && Math.abs(a.y - b.y) * low < room;
    const meets = (label, others) => others.some((other) => near(label.point, other.point, 2 * reach) &&
      boxesMeet(label.point, label.box, other.point, other.box, low, top));
    const coversAnIsland = (label, i) => {
      for (let k = 0; k < islands.count; k++) {
        const p = { x: islands.x[k], y: islands.y[k] };
        if (k !== i && near(label.point, p, reach + HalfSquare * low) &&
            boxMeetsSquare(label.point, label.box, p, low, top)) return true;
      }
      return false;
    };
    const place = (label) => {
      placed.push(label);
      shown.add(label.id);
    };
    if (zoom === minZoom && pinned >= 0) {
      place(difficulty(pinned));
      let c = 0;
      while (c < NameCandidates.length && coversAnIsland(name(pinned, c), pinned)) c++;
      place(name(pinned, c === NameCandidates.length ? 0 : c));
    }
    for (const i of order) {
      if (!shown.has(i) && may(i) && !meets(difficulty(i), placed)) place(difficulty(i));
    }
    const waitingShips = [];
    for (let id = labels.islands; id < labels.firstName; id++) {
      if (shown.has(id)) continue;
      const label = difficulty(id);
      if (meets(label, placed)) waitingShips.push(label);
      else place(label);
    }
    for (const i of order) {
      if (!shown.has(i) || shown.has(labels.firstName + i)) continue;
      for (let c = 0; c < NameCandidates.length; c++) {
        const label = name(i, c);
        if (!meets(label, placed) && !meets(label, waitingShips) && !coversAnIsland(label, i)) {
          place(label);
          break;
        }
      }
    }
    kept = placed.slice(1);
    levels.set(zoom, new Map(kept.map((label) => [label.id, label.candidate])));
  }
  return levels;
}
