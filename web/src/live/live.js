// The live map: served by `tlmaper --live`, the page hears of each new map on the
// server's event stream (/events) and puts it in place of the shown one, keeping the
// view, the address, the search, the layers and a pinned island. It shows when the map
// was last updated, and says so while the latest save could not be read. It draws the
// path sailed (trail.js) and tells what each new save changed (changes-notice.js).
// Opened from disk it does none of this.
//
// #map's data-live says "current" once the page shows the latest map the server has
// announced, "updating" while it fetches one; data-live-version names the map shown.
import { readImageName, readPageWorld } from '../world/lists.js';
import { pageInToolForm } from '../world/served-page.js';
import { currentLanguage, t } from '../i18n/i18n.js';
import { noticeChanges } from './changes-notice.js';
import { keepTrail } from './trail.js';
import { followPlayer } from './follow-player.js';
import { offerPhoneLink } from './phone-link.js';

// How long the page waits before it tries again to fetch a map or open the stream.
const RetryMs = 2000;

// The map the page was served with, as the server named it in its Server-Timing entry
// "map"; null when it named none.
function servedVersion(serverTiming) {
  const entry = serverTiming?.find?.((timing) => timing.name === 'map');
  return entry ? Number(entry.description) : null;
}

// The page names its bitmap by its file name alone; a backslash is part of a name where
// the file system allows it.
const nameOfImage = (path) => path.slice(path.lastIndexOf('/') + 1);
const imageUrl = (name, version) => `${encodeURIComponent(name)}?map=${version}`;

// What the page says when the latest save could not be mapped, by what failed.
const Failures = {
  read: 'live.failedRead',
  draw: 'live.failedDraw',
  write: 'live.failedWrite',
};

// The bar at the bottom left of `map`, which says when the map was updated: gives
// { bar, showStatus(latest, connected) }, `latest` the server's last word.
function liveBar(map) {
  const bar = L.DomUtil.create('div', 'panel live-bar');
  const status = L.DomUtil.create('span', 'live-status', bar);
  status.setAttribute('role', 'status');
  L.DomEvent.disableClickPropagation(bar);
  const StatusControl = L.Control.extend({ onAdd: () => bar });
  new StatusControl({ position: 'bottomleft' }).addTo(map);
  const showStatus = (latest, connected) => {
    const time = latest ? new Date(latest.updated).toLocaleTimeString(currentLanguage()) : '';
    let text = connected ? t('live.updated', { time }) : t('live.reconnecting');
    const failureKey = Failures[latest?.failed] ?? (latest?.unreadable ? Failures.read : '');
    const failure = failureKey ? t(failureKey) : '';
    if (connected && failure) text = t('live.withFailure', { status: text, failure });
    status.textContent = text;
    bar.classList.toggle('live-problem', !connected || Boolean(failure));
  };
  return { bar, showStatus };
}

// Fetches the page of the latest map and shows its world and bitmap in place of those
// `live.shown` shows; gives the version of the map now shown.
async function showLatestMap(live, announced) {
  const { shown, mapElement } = live;
  // The bitmap keeps its name from map to map: it starts loading at once, beside the
  // page, and is shown from the browser's memory once the markers are ready. A page that
  // draws its map itself never loads the bitmap.
  const preload = shown.drawsMap() ? null : new Image();
  if (preload) preload.src = imageUrl(live.imageName, announced);
  const response = await fetch('./', { cache: 'no-store' });
  if (!response.ok) throw new Error(`the page answered ${response.status}`);
  const version = servedVersion([{
    name: 'map',
    description: /desc="?(\d+)/.exec(response.headers.get('Server-Timing') ?? '')?.[1],
  }]);
  const html = await response.text();
  const page = pageInToolForm(html, mapElement.id) ?? new DOMParser().parseFromString(html, 'text/html');
  const imageName = nameOfImage(readImageName(page));
  const world = readPageWorld(page);
  // A bitmap that did not arrive whole is fetched again, before anything changes.
  if (preload && imageName === live.imageName && preload.src.endsWith(`=${version}`)) {
    await preload.decode();
  }
  live.imageName = imageName;
  const before = shown.world();
  shown.replaceWorld(world, imageUrl(imageName, version));
  live.changes.show(before, world);
  live.follow.moved();
  mapElement.dataset.liveVersion = String(version);
  return version;
}

// Shows the latest map the server announced, and once more if a newer one was
// announced meanwhile; tries again a little later when it could not.
async function update(live) {
  if (live.fetching) return;
  live.fetching = true;
  live.mapElement.dataset.live = 'updating';
  try {
    while (live.latest && live.latest.version !== live.shownVersion) {
      live.shownVersion = await showLatestMap(live, live.latest.version);
    }
    live.mapElement.dataset.live = 'current';
  } catch (error) {
    console.warn(`The new map could not be shown: ${error.message}`);
    setTimeout(() => update(live), RetryMs);
  } finally {
    live.fetching = false;
  }
}

// Listens to the server's event stream. The browser reconnects a dropped stream by
// itself; a stream it gave up on (the tool was stopped and started again, say) is
// opened anew.
function connect(live) {
  const events = new EventSource('events');
  events.addEventListener('map', (event) => {
    const latest = JSON.parse(event.data);
    live.latest = latest;
    live.shownVersion ??= latest.version;
    live.showStatus(latest, true);
    live.trail.heard(latest);
    if (latest.version !== live.shownVersion) update(live);
    else if (!live.fetching) live.mapElement.dataset.live = 'current';
  });
  events.addEventListener('error', () => {
    live.showStatus(live.latest, false);
    if (events.readyState === EventSource.CLOSED) setTimeout(() => connect(live), RetryMs);
  });
}

// Follows the server's maps on `shown` (the world on the map), when served live; the
// path is kept for the world named `worldName`, goToIsland(index) goes to an island and
// opens its card, and holdView(held) keeps the address's view while the map follows the
// player. Gives { trail(), changes() }: the path [{ x, y }] oldest first, and the last
// update's changes [{ index, what }] (both empty when not live).
export function followLive(map, mapElement, shown, { worldName, goToIsland, holdView }) {
  const notLive = { trail: () => [], changes: () => [] };
  if (!/^https?:$/.test(location.protocol) || typeof EventSource !== 'function') return notLive;
  const { bar, showStatus } = liveBar(map);
  // The live map at work: `latest` is the server's last word ({ version, updated,
  // unreadable, failed }), `shownVersion` the map shown, `imageName` its bitmap's name.
  const live = {
    shown,
    mapElement,
    showStatus,
    latest: null,
    shownVersion: servedVersion(performance.getEntriesByType?.('navigation')?.[0]?.serverTiming),
    fetching: false,
    imageName: nameOfImage(readImageName(document)),
    trail: keepTrail(map, shown, { worldName, bar }),
    changes: noticeChanges(map, shown, { goToIsland }),
    follow: followPlayer(map, bar, { player: () => shown.world().player, holdView }),
  };
  offerPhoneLink(bar);
  showStatus(null, true);
  connect(live);
  return { trail: live.trail.trail, changes: live.changes.changes };
}
