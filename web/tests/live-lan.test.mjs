// `tlmaper --live --lan` as a phone on the local network sees it. The network is two
// network namespaces this file makes and removes: a "computer" that runs the tool, and a
// "phone" that runs the clients and the phone's browser, joined by a veth pair on a
// private /30. Nothing is sent anywhere else. Without root (no namespaces can be made)
// the tests are skipped, saying why.
//
// The file runs twice: in the machine's own namespace it makes the network and runs
// itself again inside the phone namespace, where the tests are.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { binary, freshScratch, launchBrowser, scratch } from './page-harness.mjs';
import { folderWith, rawRequest, replaceSave } from './live-harness.mjs';
import { hostileRequests, notesBody, notesPostTo, stormcrag } from './hostile-requests.mjs';
import { gridWorld, saveXml } from './worlds.mjs';
import { ComputerAddress, makeNetwork, runInPhone } from './lan-network.mjs';

// Set in the run inside the phone namespace: the computer namespace's name.
const computerNamespace = process.env.TLMAPER_LAN_COMPUTER;

if (!computerNamespace) {
  test('the live map on a local network of two namespaces', async (t) => {
    if (process.getuid?.() !== 0) {
      t.skip('not root: the network namespaces that stand for the computer and the phone cannot be made');
      return;
    }
    let network;
    try {
      network = makeNetwork();
    } catch (error) {
      t.skip(`the network namespaces cannot be made here: ${error.message}`);
      return;
    }
    const winePrefix = prefixOfItsOwn();
    try {
      const { code, output } = await runInPhone(network, [process.execPath, '--test', '--test-reporter=tap',
        fileURLToPath(import.meta.url)], 240000);
      process.stderr.write(output);
      assert.equal(code, 0, 'the tests in the phone namespace pass');
      assert.match(output, /^# pass 4$/m, 'all four ran');
    } finally {
      if (winePrefix) spawnSync('wineserver', ['-k'], { env: { ...process.env, WINEPREFIX: winePrefix } });
      network.removeNetwork();
    }
  });
} else {
  phoneTests();
}

// The Windows exe runs under wine, whose server (and the driver that lists the network's
// addresses) lives in the namespace of the process that started it: the exe gets a wine
// prefix of its own, made here and left without a running server, so that its server
// starts inside the computer namespace, with the exe. Null for the Linux build.
function prefixOfItsOwn() {
  if (!/wine-tlmaper$/.test(binary)) return null;
  const prefix = join(scratch, 'lan-wine-prefix');
  const env = { ...process.env, WINEPREFIX: prefix, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=' };
  spawnSync('sh', ['-c', 'wineboot --init >/dev/null 2>&1; wineserver -w'], { env, timeout: 240000 });
  process.env.TLMAPER_WINE_PREFIX = prefix;
  return prefix;
}

// The tool started in the computer namespace with --lan: { child, stdout, stderr, port,
// link, key, qr (its lines), stop() }.
async function startLanLive(directory) {
  const child = spawn('ip', ['netns', 'exec', computerNamespace, binary, '--live', '--no-open', '--lan', 'world.xml'],
    { cwd: directory, stdio: ['ignore', 'pipe', 'pipe'] });
  const live = { child, stdout: '', stderr: '' };
  child.stdout.setEncoding('utf8');
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => { live.stderr += text; });
  live.exited = new Promise((resolve) => child.on('exit', resolve));
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no link in time: ${live.stdout} ${live.stderr}`)), 60000);
    child.stdout.on('data', (text) => {
      // (The Windows exe ends its lines with CR LF.)
      live.stdout += text.replace(/\r/g, '');
      const link = new RegExp(`\\n {2}(http://${ComputerAddress.replace(/\./g, '\\.')}:(\\d+)/\\?key=([0-9a-f]{32}))\\n`).exec(live.stdout);
      if (!link) return;
      const qr = live.stdout.slice(link.index + link[0].length).split('\n');
      const width = [...qr[0]].length;
      // The code is whole once its last line (half as many as it is wide, rounded up) came.
      if (width === 0 || qr.length <= Math.ceil(width / 2)) return;
      clearTimeout(timer);
      Object.assign(live, { link: link[1], port: Number(link[2]), key: link[3], qr: qr.slice(0, Math.ceil(width / 2)) });
      resolve();
    });
    child.on('exit', () => { clearTimeout(timer); reject(new Error(`exited: ${live.stderr}`)); });
  });
  live.stop = async () => { child.kill('SIGINT'); return live.exited; };
  return live;
}

// What a QR code read by a decoder says: the console's lines drawn as a picture (the
// drawn characters light, as on a dark console), or a picture given, read by zbarimg.
function decodeConsoleQr(lines, scratchFile) {
  const width = [...lines[0]].length;
  const scale = 4;
  const rows = lines.length * 2;
  const pixels = Buffer.alloc(width * scale * rows * scale, 0);
  lines.forEach((line, row) => {
    [...line].forEach((character, column) => {
      const top = character === '█' || character === '▀';
      const bottom = character === '█' || character === '▄';
      for (const [half, light] of [[0, top], [1, bottom]]) {
        if (!light) continue;
        for (let dy = 0; dy < scale; dy++) {
          const y = (row * 2 + half) * scale + dy;
          pixels.fill(255, y * width * scale + column * scale, y * width * scale + (column + 1) * scale);
        }
      }
    });
  });
  // A border of light modules around it, as on paper.
  const border = 4 * scale;
  const full = width * scale + 2 * border;
  const image = Buffer.alloc(full * (rows * scale + 2 * border), 255);
  for (let y = 0; y < rows * scale; y++) {
    pixels.copy(image, (y + border) * full + border, y * width * scale, (y + 1) * width * scale);
  }
  writeFileSync(scratchFile, Buffer.concat([Buffer.from(`P5\n${full} ${rows * scale + 2 * border}\n255\n`), image]));
  return zbar(scratchFile);
}

function zbar(file) {
  const result = spawnSync('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Sqrcode.enable', file], { encoding: 'utf8' });
  return result.stdout.trim();
}

function phoneTests() {
  freshScratch();
  const lives = [];
  after(() => { for (const live of lives) live.child.kill('SIGKILL'); });
  const request = (live, text, ms) => rawRequest(live.port, text, ms, ComputerAddress);
  const hostLine = (live) => `Host: ${ComputerAddress}:${live.port}\r\n`;
  const withCookie = (text, cookie) => text.replace('\r\n', `\r\nCookie: ${cookie}\r\n`);

  test('the link and its QR code open the map; nothing is served without the key', async () => {
    const directory = folderWith('lan-serve');
    const live = await startLanLive(directory);
    lives.push(live);
    const { port, key } = live;
    assert.equal(decodeConsoleQr(live.qr, join(directory, 'qr.pgm')), live.link, 'the console QR code');

    // Without the key: the short page that says where to find the code, and nothing else.
    for (const path of ['/', '/world.bmp', '/events', '/notes', '/trail', '/phone-link', `/?key=${'0'.repeat(32)}`]) {
      const response = await request(live, `GET ${path} HTTP/1.1\r\n${hostLine(live)}Connection: close\r\n\r\n`);
      assert.equal(response.status, 403, path);
      assert.match(response.body.toString(), /scan the code shown on the computer/, path);
    }
    for (const [what, text] of hostileRequests(port, ComputerAddress)) {
      const response = await request(live, text);
      assert.ok([400, 403, 408, 414, 416, 431].includes(response.status), `${what} without the key: ${response.status}`);
      assert.ok(!response.body.includes('leaflet') && !response.body.includes('BM'), `${what} without the key: no map`);
    }
    const posted = await request(live, notesPostTo(port, notesBody([stormcrag]), undefined, ComputerAddress));
    assert.equal(posted.status, 403, 'no notes written without the key');

    // The key: a cookie, and the same page without the key in its address.
    const entered = await request(live, `GET /?key=${key} HTTP/1.1\r\n${hostLine(live)}Connection: close\r\n\r\n`);
    assert.equal(entered.status, 303);
    assert.equal(entered.headers.location, '/');
    const cookie = entered.headers['set-cookie'].split(';')[0];
    assert.match(cookie, new RegExp(`^tlmaper-${port}-[0-9a-f]{8}=${key}$`));
    assert.match(entered.headers['set-cookie'], /HttpOnly/);
    assert.match(entered.headers['set-cookie'], /SameSite=Strict/);

    // With the cookie, every check of loopback's table holds on the network address.
    for (const [what, text, status] of hostileRequests(port, ComputerAddress)) {
      const response = await request(live, withCookie(text, cookie));
      assert.equal(response.status, status, `${what} with the key`);
      assert.equal(response.headers['x-content-type-options'], 'nosniff', what);
      if (status !== 200) assert.ok(!response.body.includes('HTTP/1.1'), `${what}: one answer alone`);
    }
    const page = await request(live, withCookie(`GET / HTTP/1.1\r\n${hostLine(live)}Connection: close\r\n\r\n`, cookie));
    assert.deepEqual(page.body, readFileSync(join(directory, 'world.html')));
    assert.ok(!page.body.includes(key), 'the key is not in the page');
    const image = await request(live, withCookie(`GET /world.bmp HTTP/1.1\r\n${hostLine(live)}Connection: close\r\n\r\n`, cookie));
    assert.deepEqual(image.body, readFileSync(join(directory, 'world.bmp')));
    const link = await request(live, withCookie(`GET /phone-link HTTP/1.1\r\n${hostLine(live)}Connection: close\r\n\r\n`, cookie));
    assert.equal(link.status, 404, 'only the computer is told the link');
    const notes = await request(live, withCookie(notesPostTo(port, notesBody([stormcrag]), undefined, ComputerAddress), cookie));
    assert.equal(notes.status, 200, 'a phone with the key writes notes');
    assert.equal(JSON.parse(readFileSync(join(directory, 'world.notes.json'), 'utf8')).notes[0].text, stormcrag.text);
    const events = await request(live, withCookie(`GET /events HTTP/1.1\r\n${hostLine(live)}\r\n`, cookie), 500);
    assert.equal(events.status, 200);
    assert.match(events.body.toString(), /event: map/);

    assert.equal(await live.stop(), 0);
    assert.ok(!live.stderr.includes(key), 'the key is never in the log');
  });

  test('wrong keys from one address are refused as too many after a few', async () => {
    const directory = folderWith('lan-guess');
    const live = await startLanLive(directory);
    lives.push(live);
    const statuses = [];
    const start = Date.now();
    for (let i = 0; i < 100; i++) {
      const guess = i.toString(16).padStart(32, '0');
      const response = await request(live, `GET /?key=${guess} HTTP/1.1\r\n${hostLine(live)}Connection: close\r\n\r\n`);
      statuses.push(response.status);
    }
    const slow = Date.now() - start >= 10000;
    assert.ok(statuses.every((status) => status === 403 || status === 429), `no page: ${[...new Set(statuses)]}`);
    const firstRefused = statuses.indexOf(429);
    assert.ok(slow || (firstRefused >= 0 && firstRefused <= 5 && statuses.slice(firstRefused).every((s) => s === 429)),
      `refused from guess ${firstRefused}`);
    // For a while, even the right key is refused from there.
    const right = await request(live, `GET /?key=${live.key} HTTP/1.1\r\n${hostLine(live)}Connection: close\r\n\r\n`);
    assert.equal(right.status, 429);
    assert.equal(right.headers['retry-after'], '60');
    assert.equal(await live.stop(), 0);
  });

  test('a phone\'s browser opens the link, follows the saves and the player, keeps its notes; the computer shows the link', async () => {
    const directory = folderWith('lan-browser');
    const live = await startLanLive(directory);
    lives.push(live);
    const browser = await launchBrowser();
    try {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
      const origin = `http://${ComputerAddress}:${live.port}/`;
      const problems = [];
      await context.route(() => true, (route) => {
        if (route.request().url().startsWith(origin)) return route.continue();
        problems.push(route.request().url());
        return route.abort();
      });
      const page = await context.newPage();
      page.on('pageerror', (error) => problems.push(error.message));
      await page.goto(live.link);
      await page.waitForSelector('#map[data-state="ready"][data-live="current"]');
      const address = () => new URL(page.url());
      assert.equal(`${address().origin}${address().pathname}${address().search}`, origin, 'the key left the address');
      assert.equal(await page.evaluate(() => document.cookie), '', 'the cookie is out of the page\'s reach');
      assert.ok(!(await page.content()).includes(live.key), 'the key is in none of the page\'s links');
      const hashWhileFollowing = new URL(page.url()).hash;
      for (let save = 1; save <= 6; save++) {
        const world = gridWorld();
        world.player = { ...world.player, x: 10 + save * 20, y: 40 };
        world.islands[0].name = `Isle moved ${save}`;
        const before = await page.evaluate(() => document.querySelector('#map').dataset.liveVersion);
        replaceSave(directory, saveXml(world));
        await page.waitForFunction((old) => {
          const map = document.querySelector('#map');
          return map.dataset.live === 'current' && map.dataset.liveVersion !== old;
        }, before, { timeout: 20000 });
      }
      assert.ok(!page.url().includes(live.key), 'the key stays out of the address');
      // Follow me is on by touch: each save brings the player to the middle, and the
      // address keeps the view it had.
      assert.equal(await page.getAttribute('.live-follow', 'aria-pressed'), 'true');
      const centre = () => page.evaluate(() => {
        const { x, y } = tlmaper.worldPosition(tlmaper.map.getCenter());
        return [Math.round(x), Math.round(y)];
      });
      assert.deepEqual(await centre(), [130, 40], 'the player of the last save in the middle');
      assert.equal(new URL(page.url()).hash, hashWhileFollowing, 'the address stayed');
      // Panned by hand, it lets go.
      const box = await page.locator('#map').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + 60, box.y + box.height / 2 + 40, { steps: 5 });
      await page.mouse.up();
      assert.equal(await page.getAttribute('.live-follow', 'aria-pressed'), 'false');
      // The map glides on a moment after the drag: where it comes to rest counts.
      let panned = await centre();
      for (let rest = 0; rest < 50; rest++) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        const now = await centre();
        if (now.join() === panned.join()) break;
        panned = now;
      }
      const world = gridWorld();
      world.player = { ...world.player, x: 20, y: 70 };
      const before = await page.evaluate(() => document.querySelector('#map').dataset.liveVersion);
      replaceSave(directory, saveXml(world));
      await page.waitForFunction((old) => document.querySelector('#map').dataset.liveVersion !== old, before);
      assert.deepEqual(await centre(), panned, 'no longer followed');

      const notes = await page.evaluate(() => fetch('/notes', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ format: 'tlmaper-notes', version: 1, world: 'Grid Sea', notes: [{ name: 'Isle 1', x: 40, y: 8, text: 'from the phone', mark: '', updated: Date.now() }] }),
      }).then((response) => response.status));
      assert.equal(notes, 200);
      await page.reload();
      await page.waitForSelector('#map[data-state="ready"][data-live="current"]');
      const kept = await page.evaluate(() => fetch('/notes').then((response) => response.json()));
      assert.equal(kept.notes[0].text, 'from the phone');
      assert.deepEqual(problems, []);
      // Another browser, without the link, is shown the door.
      const stranger = await (await browser.newContext()).newPage();
      const answer = await stranger.goto(origin);
      assert.equal(answer.status(), 403);
    } finally {
      await browser.close();
    }
    // The computer's own page shows the same link, and a QR code that says it.
    const picture = join(directory, 'page-qr.png');
    const shown = spawnSync('ip', ['netns', 'exec', computerNamespace, process.execPath,
      fileURLToPath(new URL('./lan-computer-page.mjs', import.meta.url)), String(live.port), picture],
    { encoding: 'utf8', timeout: 60000 });
    assert.equal(shown.status, 0, shown.stderr);
    const { links, follow } = JSON.parse(shown.stdout);
    assert.deepEqual(links, [live.link]);
    assert.equal(follow, 'false', 'not followed on a computer');
    assert.equal(zbar(picture), live.link, 'the page\'s QR code');
    assert.equal(await live.stop(), 0);
  });

  test('on a phone and a tablet the top bar, a card, the voyage, a note and the filter work by touch', async () => {
    const directory = folderWith('lan-touch');
    const live = await startLanLive(directory);
    lives.push(live);
    const browser = await launchBrowser();
    try {
      for (const viewport of [{ width: 390, height: 844 }, { width: 820, height: 1180 }]) {
        const size = `${viewport.width} x ${viewport.height}`;
        const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true });
        const page = await context.newPage();
        await page.goto(live.link);
        await page.waitForSelector('#map[data-state="ready"][data-live="current"]');
        // Each panel of the top bar opens by a tap, inside the screen, and closes by another.
        for (const id of await page.$$eval('header details.top-panel', (panels) => panels.map((panel) => panel.id))) {
          await page.tap(`#${id} > summary`);
          assert.equal(await page.$eval(`#${id}`, (panel) => panel.open), true, `${size}: ${id} opens`);
          const box = await page.locator(`#${id} .top-popup`).boundingBox();
          assert.ok(box && box.x >= 0 && box.x + box.width <= viewport.width + 1, `${size}: ${id} on the screen`);
          await page.tap(`#${id} > summary`);
          assert.equal(await page.$eval(`#${id}`, (panel) => panel.open), false, `${size}: ${id} closes`);
        }
        // An island tapped opens its card; its voyage button and note take taps and typing.
        const point = await page.evaluate(() => {
          const { islands } = tlmaper.world;
          const at = tlmaper.map.latLngToContainerPoint(tlmaper.worldPoint(islands.x[7], islands.y[7]));
          const box = document.getElementById('map').getBoundingClientRect();
          return { x: box.left + at.x, y: box.top + at.y };
        });
        await page.touchscreen.tap(point.x, point.y);
        await page.waitForSelector('#card:not([hidden]) .card-voyage');
        await page.tap('#card .card-voyage');
        assert.equal(await page.evaluate(() => tlmaper.voyage.stops().length), 1, `${size}: a voyage stop`);
        await page.tap('#card .note-editor textarea');
        await page.keyboard.type('by touch');
        await page.waitForFunction(() => tlmaper.notes.list().some((note) => note.text === 'by touch'));
        // The filter: towns only, by a tap.
        await page.tap('#filter-panel > summary');
        const before = await page.textContent('#filter-count');
        await page.tap('#filter-towns');
        assert.notEqual(await page.textContent('#filter-count'), before, `${size}: the filter`);
        await context.close();
      }
    } finally {
      await browser.close();
    }
    assert.equal(await live.stop(), 0);
  });
}
