// A panel of the page's top bar: a button (`title`) that opens a popup of the given
// element type under it, folded away until asked for.
export function makeTopPanel(document, id, title, popupTag) {
  const panel = document.createElement('details');
  panel.id = id;
  panel.className = 'top-panel';
  const summary = document.createElement('summary');
  summary.textContent = title;
  const popup = document.createElement(popupTag);
  popup.className = 'panel top-popup';
  panel.append(summary, popup);
  return { panel, summary, popup };
}

// Calls changed() each time `panel` opens or closes, before the page is drawn again: the
// browser's own 'toggle' event comes a task later, and a panel that fills its list only
// while open would show an empty one for a frame, and answer a quick reader with none.
export function onOpenOrClose(panel, changed) {
  new MutationObserver(changed).observe(panel, { attributes: true, attributeFilter: ['open'] });
}
