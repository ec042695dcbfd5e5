// The order of what lies on the map, bottom to top, in one table: the panes the page
// adds, with their z-index among Leaflet's own (the bitmap's overlays at 400, markers at
// 600, tooltips at 650). None of them takes the pointer: clicks go through to the map.
const Panes = {
  difficultyPane: 450,  // the difficulty colours, over the bitmap
  veilPane: 455,        // the filter's veil over the islands it leaves out
  trailPane: 480,       // the path sailed
  voyagePane: 500,      // the voyage's route and badges
  changePane: 605,      // the rings round islands a new save changed
  notePane: 610,        // the notes' marks
  labelPane: 620,       // the labels, over the town and explored marks they draw
};

// The pane `name` of the table on `map`, made once; gives its name.
export function mapPane(map, name) {
  if (!(name in Panes)) throw new Error(`no pane ${name} in the table`);
  if (!map.getPane(name)) {
    const pane = map.createPane(name);
    pane.style.zIndex = Panes[name];
    pane.style.pointerEvents = 'none';
  }
  return name;
}
