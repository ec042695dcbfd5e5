// The first view of a world whose bitmap is not there: the islands and ships fitted into
// the part of the map that the open panels (the layer box, the legend) leave free, and
// never further in than the whole world's bounds fit the map, as the bitmap's first view
// is.

// The panels' boxes that lie over the map's element, each { left, top, right, bottom }
// from the element's top-left corner.
function panelsOver(mapElement, panels) {
  const area = mapElement.getBoundingClientRect();
  return panels.filter(Boolean).map((panel) => panel.getBoundingClientRect())
    .filter((box) => box.width > 0 && box.height > 0 && box.right > area.left &&
      box.left < area.right && box.bottom > area.top && box.top < area.bottom)
    .map((box) => ({ left: box.left - area.left, top: box.top - area.top,
      right: box.right - area.left, bottom: box.bottom - area.top, width: area.width, height: area.height }));
}

// The padding that keeps clear of each panel, putting each against the side it is
// nearest along the axis `across[k]` asks for (true: left or right, false: top or bottom).
function paddingFor(boxes, across) {
  const topLeft = [0, 0], bottomRight = [0, 0];
  boxes.forEach((box, k) => {
    const axis = across[k] ? 0 : 1;
    const [low, high, size] = axis === 0 ? [box.left, box.right, box.width] : [box.top, box.bottom, box.height];
    if (low + high < size) topLeft[axis] = Math.max(topLeft[axis], high);
    else bottomRight[axis] = Math.max(bottomRight[axis], size - low);
  });
  return { paddingTopLeft: L.point(topLeft), paddingBottomRight: L.point(bottomRight) };
}

// Fits `bounds` (the islands and ships) on `map` clear of `panels`, at most as far in as
// `worldBounds` fit the whole map. Each panel is kept clear of along one axis; the axes
// that let the map show the most are taken.
export function fitClearOfPanels(map, mapElement, bounds, worldBounds, panels) {
  const boxes = panelsOver(mapElement, panels);
  let best = null;
  for (let choice = 0; choice < 2 ** boxes.length; choice++) {
    const padding = paddingFor(boxes, boxes.map((_, k) => ((choice >> k) & 1) === 0));
    const sides = padding.paddingTopLeft.add(padding.paddingBottomRight);
    const free = map.getSize().subtract(sides);
    // Panels that leave no room along an axis: the islands cannot fit there at all.
    const zoom = free.x > 0 && free.y > 0 ? map.getBoundsZoom(bounds, false, sides) : -Infinity;
    if (best === null || zoom > best.zoom) best = { zoom, padding };
  }
  if (best.zoom === -Infinity) best = { zoom: Infinity, padding: {} };
  const mostZoom = worldBounds?.isValid() ? map.getBoundsZoom(worldBounds) : Infinity;
  map.fitBounds(bounds, { ...best.padding, maxZoom: Math.min(best.zoom, mostZoom), animate: false });
}
