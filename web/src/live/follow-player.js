// "Follow me" on the live map: while on, each new save that moves the player brings
// them to the middle of the map, at the zoom the player chose. It starts on where the
// page is used by touch (a phone or tablet beside the game), off elsewhere, and turns
// itself off when the player pans the map by hand. While it is on, the address keeps
// the view it had, so that following does not rewrite it at every save.
import { t } from '../i18n/i18n.js';
import { worldPoint } from '../world/map.js';

// Adds the switch to `bar`; `player()` gives the shown world's player { x, y }, and
// holdView(held) keeps the address's view. Gives { moved() }, to call after a new map.
export function followPlayer(map, bar, { player, holdView }) {
  const button = L.DomUtil.create('button', 'live-follow', bar);
  button.type = 'button';
  button.textContent = t('live.followMe');
  button.title = t('live.followMeTitle');
  let on = false;
  let last = null;  // the position last followed to, as "x,y"

  function bringPlayerIntoView() {
    const { x, y } = player() ?? {};
    if (!Number.isFinite(x) || !Number.isFinite(y)) return;
    last = `${x},${y}`;
    map.panTo(worldPoint(x, y), { animate: false });
  }

  function set(value) {
    on = value;
    button.setAttribute('aria-pressed', String(on));
    holdView?.(on);
    if (on) bringPlayerIntoView();
  }

  L.DomEvent.on(button, 'click', () => set(!on));
  map.on('dragstart', () => { if (on) set(false); });
  const touch = typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
  // The first view is set once the map is ready; following starts from there.
  if (touch) map.whenReady(() => set(true));
  else button.setAttribute('aria-pressed', 'false');

  return {
    moved() {
      const { x, y } = player() ?? {};
      if (on && `${x},${y}` !== last) bringPlayerIntoView();
    },
  };
}
