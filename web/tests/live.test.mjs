// `tlmaper --live` with real clients: what the server serves and refuses, its bounds,
// following the save (a broken save keeps the last map), and stopping.
//
// Usage: node --test live.test.mjs   with TLMAPER_BINARY and TLMAPER_SCRATCH set.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import {
  existsSync, readdirSync, readFileSync, renameSync, rmSync, symlinkSync, writeFileSync, mkdirSync,
} from 'node:fs';
import net from 'node:net';
import { join } from 'node:path';
import { gridWorld, hostileWorld, latticeWorld, saveXml } from './worlds.mjs';
import { binary, freshScratch, scratch } from './page-harness.mjs';
import {
  folderWith, freePort, get, openEvents, rawRequest, startLive, stopAllLive, stopLive,
} from './live-harness.mjs';
import {
  hostileRequests, jsonType, notesBody, notesPost, stormcrag,
} from './hostile-requests.mjs';

freshScratch();
after(stopAllLive);

// Windows has no SIGTERM or SIGHUP: wine ends the exe on them the way Windows ends a
// process that is killed, so under wine only Ctrl+C (which wine hands to the exe as a
// console event) is tried.
const windows = process.env.TLMAPER_TESTS_WINDOWS === '1';

// A save written the way a game replaces one: a new file renamed over the old.
function replaceSave(directory, name, text) {
  writeFileSync(join(directory, `${name}.new`), text);
  renameSync(join(directory, `${name}.new`), join(directory, name));
}

// A file of 20,000 notes takes a while to read, merge and write under wine on a busy
// machine: the answer is waited for well past the usual 3 s.
const postNotes = (live, notes) => rawRequest(live.port, notesPost(live.port, notesBody(notes)), 20000);

test('serves the page, its bitmap and events, and refuses every other request', async () => {
  const directory = folderWith('serve');
  writeFileSync(join(directory, 'secret.txt'), 'not to be served');
  const live = await startLive(directory, 'world.xml');
  try {
    const page = await get(live, '/');
    assert.equal(page.status, 200);
    assert.deepEqual(page.body, readFileSync(join(directory, 'world.html')));
    assert.equal(page.headers['x-content-type-options'], 'nosniff');
    assert.equal(page.headers['cache-control'], 'no-store');
    assert.match(page.headers['content-security-policy'], /default-src 'none'/);
    assert.ok(!Object.keys(page.headers).some((name) => name.startsWith('access-control-')),
      'no CORS headers');
    const image = await get(live, '/world.bmp?v=3');
    assert.equal(image.status, 200);
    assert.equal(image.headers['content-type'], 'image/bmp');
    assert.deepEqual(image.body, readFileSync(join(directory, 'world.bmp')));

    const port = live.port;
    const host = `Host: 127.0.0.1:${port}\r\n`;
    const cases = hostileRequests(port);
    for (const [what, request, status] of cases) {
      const response = await rawRequest(port, request);
      assert.equal(response.status, status, what);
      if (request.startsWith('POST /notes') && status !== 200 && status !== 403 && status !== 405) {
        assert.equal(response.headers['content-type'], 'application/json', what);
        assert.match(JSON.parse(response.body).problem, /^[A-Z].+/, what);
      }
      assert.equal(response.headers['x-content-type-options'], 'nosniff', what);
      if (status !== 200) {
        assert.ok(!response.body.includes('not to be served'), what);
        assert.ok(!response.body.includes('HTTP/1.1'), `${what}: one answer alone`);
      }
    }
    // Ranges are not served: whatever a Range asks for, the answer is the whole body and
    // never a byte beside it.
    const files = { '/': 'world.html', '/world.bmp': 'world.bmp' };
    for (const [path, file] of Object.entries(files)) {
      const bytes = readFileSync(join(directory, file));
      for (const range of [`0-${bytes.length + 66}`, '99999999-', `${bytes.length}-`, '0-0', '-5',
        `0-${bytes.length * 4}`, '0-10,20-30', '0-,0-,0-,0-']) {
        const response = await get(live, path, `Range: bytes=${range}\r\n`);
        assert.equal(response.status, 200, `${path} ${range}`);
        assert.equal(response.headers['content-range'], undefined, `${path} ${range}`);
        assert.equal(response.headers['content-length'], String(bytes.length), `${path} ${range}`);
        assert.deepEqual(response.body, bytes, `${path} ${range}`);
      }
    }
    // None of the refused notes reached the file; the notes are served whole, whatever
    // a Range asks, and take POST besides GET and HEAD.
    // Notes too large are refused at once, without waiting for the body.
    const start = Date.now();
    const tooLarge = await rawRequest(port, `POST /notes HTTP/1.1\r\n${host}${jsonType}` +
      `Content-Length: ${1024 * 1024 + 1}\r\n\r\n{"format":`);
    assert.equal(tooLarge.status, 413);
    assert.ok(Date.now() - start < 2000, `answered after ${Date.now() - start} ms`);
    assert.ok(!existsSync(join(directory, 'world.notes.json')), 'no notes file written');
    const notes = await get(live, '/notes');
    assert.equal(notes.status, 200);
    for (const range of ['0-5', '-1', '0-,0-']) {
      const ranged = await get(live, '/notes', `Range: bytes=${range}\r\n`);
      assert.equal(ranged.status, 200, range);
      assert.equal(ranged.headers['content-range'], undefined, range);
      assert.deepEqual(ranged.body, notes.body, range);
    }
    const deleted = await rawRequest(port, `DELETE /notes HTTP/1.1\r\n${host}\r\n`);
    assert.equal(deleted.headers.allow, 'GET, HEAD, POST');
    // The path is read only, and served whole whatever a Range asks.
    const trailDeleted = await rawRequest(port, `DELETE /trail HTTP/1.1\r\n${host}\r\n`);
    assert.equal(trailDeleted.headers.allow, 'GET, HEAD');
    const trail = await get(live, '/trail');
    assert.equal(trail.headers['content-type'], 'application/json');
    const ranged = await get(live, '/trail', 'Range: bytes=0-5\r\n');
    assert.equal(ranged.status, 200);
    assert.deepEqual(ranged.body, trail.body);
    assert.equal(image.headers['cross-origin-resource-policy'], 'same-origin');
    // After all that the server still serves.
    assert.equal((await get(live, '/')).status, 200);
  } finally {
    await stopLive(live);
  }
});

// The notes block of a page the tool wrote, parsed; null when it is empty.
function pageNotes(page) {
  const block = /<script type="text\/plain" id="notes-list">([^<]*)<\/script>/.exec(page)[1];
  return block === '' ? null : JSON.parse(block);
}

test('notes sent to the live map are merged into the file beside the save, and are in the next page', async () => {
  const directory = folderWith('notes');
  const file = join(directory, 'world.notes.json');
  const live = await startLive(directory, 'world.xml');
  const notesFile = (notes) => ({ format: 'tlmaper-notes', version: 1, world: 'Grid Sea', notes });
  const served = async () => {
    const response = await get(live, '/notes');
    assert.equal(response.status, 200);
    assert.equal(response.headers['content-type'], 'application/json');
    assert.equal(response.headers['cache-control'], 'no-store');
    return JSON.parse(response.body);
  };
  const sent = async (notes, status = 200) => {
    const response = await postNotes(live, notes);
    assert.equal(response.status, status, response.body.toString());
    return response.status === 200 ? JSON.parse(response.body).notes : response.body.toString();
  };
  try {
    assert.deepEqual(await served(), notesFile([]));
    const removal = { name: '<b>&amp;</b>', x: -5, y: 2147483647, text: '', mark: '', updated: 3 };
    assert.equal(await sent([stormcrag, removal]), 2);
    assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')), notesFile([stormcrag, removal]));
    assert.deepEqual(await served(), notesFile([stormcrag, removal]));

    // The later copy of a note wins; on a tie, and for an older one, the file's stays.
    const later = { ...removal, text: 'Reef </script> & <!--', mark: 'danger', updated: 4 };
    const same = { ...stormcrag, text: 'the same time' };
    const older = { ...stormcrag, text: 'older', updated: stormcrag.updated - 1 };
    const other = { ...stormcrag, name: 'Stormcrag ', text: 'another island' };
    assert.equal(await sent([later, same, older, other]), 3);
    assert.deepEqual(await served(), notesFile([stormcrag, later, other]));

    // A batch with a note at fault is refused whole, and the answer names that note.
    const fresh = { ...stormcrag, name: 'Gull Rock', x: 7, y: 8 };
    for (const [bad, status] of [[{ ...fresh, updated: 2 ** 53 }, 400], [{ ...fresh, text: 'x'.repeat(2001) }, 413]]) {
      const refused = await postNotes(live, [{ ...fresh, name: 'Tern' }, bad]);
      assert.equal(refused.status, status);
      const { problem, note } = JSON.parse(refused.body);
      assert.match(problem, /the note on Gull Rock at 7,8 is refused/);
      assert.deepEqual(note, { index: 1, name: 'Gull Rock', x: 7, y: 8 });
    }
    assert.deepEqual(await served(), notesFile([stormcrag, later, other]));
    // A lone surrogate escaped in a text or a name is taken as U+FFFD.
    const lone = notesBody([{ ...fresh, text: 'half' }]).replace('half', '\\ud800 half')
      .replace('Gull Rock', 'Gull \\udc00');
    const surrogate = await rawRequest(live.port, notesPost(live.port, lone));
    assert.equal(surrogate.status, 200, surrogate.body.toString());
    const withLone = { ...fresh, name: 'Gull \ufffd', text: '\ufffd half' };
    const afterLone = [stormcrag, later, other, withLone];
    assert.deepEqual(await served(), notesFile(afterLone));

    // Pages that send at once lose nothing: the file is written by one at a time.
    const many = Array.from({ length: 20 }, (_, i) => ({
      name: `Isle ${i}`, x: i, y: 2 * i, text: `note ${i}`, mark: 'planned', updated: 1000 + i,
    }));
    const answers = await Promise.all(many.map((note) => sent([note])));
    assert.ok(answers.every((count) => count >= 5 && count <= 24), String(answers));
    const all = await served();
    assert.deepEqual(all.notes.slice(0, 4), afterLone);
    const byName = (a, b) => a.x - b.x;
    assert.deepEqual(all.notes.slice(4).sort(byName), many);
    assert.deepEqual(readdirSync(directory).filter((name) => name.startsWith('.')), []);
  } finally {
    await stopLive(live);
  }
  // The page of the next run holds the notes, escaped inside its block.
  execFileSync(binary, ['world.xml'], { cwd: directory });
  const page = readFileSync(join(directory, 'world.html'), 'utf8');
  assert.ok(!page.includes('Reef </script>'));
  assert.deepEqual(pageNotes(page), JSON.parse(readFileSync(file, 'utf8')));
});

test('the path sailed gains a point for each save in which the player moved, and is served whole', async () => {
  const world = gridWorld();  // the player at 101, 47
  const directory = folderWith('trail', world);
  const live = await startLive(directory, 'world.xml');
  const events = openEvents(live);
  try {
    const first = await events.next();
    assert.equal(first.trail, 1);
    const trailOf = async () => JSON.parse((await get(live, '/trail')).body);
    const save = (x, y, islandName = 'Isle 0') => {
      const next = structuredClone(world);
      next.player = { ...world.player, x, y };
      next.islands[0].name = islandName;
      replaceSave(directory, 'world.xml', saveXml(next));
    };
    save(131, 50);
    assert.equal((await events.next((e) => e.version === 2)).trail, 2);
    save(131, 50, 'Isle Zero');  // the map changed, the player did not
    assert.equal((await events.next((e) => e.version === 3)).trail, 2);
    save(-5, 2147483647);
    const last = await events.next((e) => e.version === 4);
    assert.equal(last.trail, 3);
    assert.equal(last.run, first.run);
    const served = await trailOf();
    assert.equal(served.run, first.run);
    assert.equal(served.added, 3);
    assert.deepEqual(served.points.map(([x, y]) => [x, y]), [[101, 47], [131, 50], [-5, 2147483647]]);
    const times = served.points.map(([, , t]) => t);
    assert.ok(times[0] >= first.run && times[0] < times[1] && times[1] < times[2], `${times}`);
    assert.equal(times[2], last.updated);
  } finally {
    events.close();
    await stopLive(live);
  }
});

test('a notes file that cannot take more, or cannot be read, is left as it is', async () => {
  const directory = folderWith('notes-kept');
  const file = join(directory, 'world.notes.json');
  const full = Array.from({ length: 20000 }, (_, i) => ({
    name: 'Isle', x: i, y: 0, text: '', mark: 'done', updated: 1,
  }));
  const fullText = JSON.stringify({ format: 'tlmaper-notes', version: 1, world: 'Grid Sea', notes: full });
  writeFileSync(file, fullText);
  const live = await startLive(directory, 'world.xml');
  try {
    const fresh = { ...stormcrag };
    const tooMany = await postNotes(live, [fresh]);
    assert.equal(tooMany.status, 413);
    assert.match(tooMany.body.toString(), /more than 20000 notes/);
    assert.equal(readFileSync(file, 'utf8'), fullText);
    // A note of the file changed still fits.
    const changed = await postNotes(live, [{ ...full[7], text: 'seen', updated: 2 }]);
    assert.equal(changed.status, 200);
    assert.equal(JSON.parse(changed.body).notes, 20000);

    const broken = '{"format":"tlmaper-notes","version":1,"world":"Grid Sea","notes":[{"name":"Isle"';
    writeFileSync(file, broken);
    const refused = await postNotes(live, [fresh]);
    assert.equal(refused.status, 500);
    assert.match(refused.body.toString(), /cannot be read/);
    assert.equal(readFileSync(file, 'utf8'), broken);
    const none = await get(live, '/notes');
    assert.deepEqual(JSON.parse(none.body).notes, []);
  } finally {
    await stopLive(live);
  }
  // The next run says so, and writes its page without them.
  const run = spawnSync(binary, ['world.xml'], { cwd: directory, encoding: 'utf8' });
  assert.equal(run.status, 0);
  assert.equal(run.stderr.replace(/\r\n/g, '\n'),
    'Warning: cannot read the notes in world.notes.json, the page is written without them\n');
  assert.equal(pageNotes(readFileSync(join(directory, 'world.html'), 'utf8')), null);
});

test('past the bounds a client is refused with 503 and the others go on; idle clients time out', async () => {
  // A bitmap of some 24 MB, more than a connection's buffers hold.
  const world = gridWorld();
  world.islands.push({ name: 'Far', x: 1400, y: 1400, difficulty: 1, town: false, explored: false });
  const directory = folderWith('bounds', world);
  const live = await startLive(directory, 'world.xml');
  const sockets = [];
  try {
    // A client that sends nothing is dropped within a few seconds.
    const idle = net.connect(live.port, '127.0.0.1');
    idle.on('error', () => {});
    const idleStart = Date.now();
    await once(idle, 'close');
    assert.ok(Date.now() - idleStart < 5000, 'an idle connection is closed');

    const streams = [];
    for (let i = 0; i < 64; i++) streams.push(openEvents(live));
    for (const stream of streams) assert.equal(await stream.status, 200);
    const past = openEvents(live);
    assert.equal(await past.status, 503, 'an event stream past the bound');
    past.close();
    // Clients that ask for the bitmap and read none of it fill the rest.
    for (let i = 0; i < 36; i++) {
      const socket = net.connect(live.port, '127.0.0.1');
      socket.on('error', () => {});
      await once(socket, 'connect');
      socket.pause();
      socket.write(`GET /world.bmp HTTP/1.1\r\nHost: 127.0.0.1:${live.port}\r\n\r\n`);
      sockets.push(socket);
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
    // Under wine the responses to clients that read nothing do not stay under way (the
    // request past the bound was served after about 2 s): the bound is not reached so.
    if (!windows) {
      const start = Date.now();
      assert.equal((await get(live, '/')).status, 503, 'a connection past the bound');
      assert.ok(Date.now() - start < 1500, `refused after ${Date.now() - start} ms`);
    }
    // The streams open before are not affected: they hear of a new map.
    replaceSave(directory, 'world.xml', saveXml(hostileWorld()));
    const updates = await Promise.all(streams.map((stream) => stream.next((e) => e.version === 2)));
    assert.equal(updates.length, 64);
    for (const socket of sockets) socket.destroy();
    for (const stream of streams) stream.close();
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal((await get(live, '/')).status, 200, 'served again once the others left');
  } finally {
    for (const socket of sockets) socket.destroy();
    await stopLive(live);
  }
});

test('a truncated save keeps the last map served and on disk; the next good one replaces it', async () => {
  const directory = folderWith('follow');
  const live = await startLive(directory, 'world.xml');
  try {
    const events = openEvents(live);
    assert.equal((await events.next()).version, 1);
    const firstPage = readFileSync(join(directory, 'world.html'));
    const firstImage = readFileSync(join(directory, 'world.bmp'));

    const good = saveXml(hostileWorld());
    replaceSave(directory, 'world.xml', good.slice(0, good.length / 2));
    const failed = await events.next((e) => e.unreadable);
    assert.equal(failed.version, 1);
    assert.match(live.stderr, /^\d\d:\d\d:\d\d Error \d+ parsing xml file\r?\n/m);
    assert.deepEqual((await get(live, '/')).body, firstPage, 'the last good page is served');

    // A map too large to draw: every line the run prints carries its time, the image
    // module's warning on standard output included.
    const far = { name: 'Far', x: 1000000000, y: 0, difficulty: 1, town: false, explored: false };
    const wide = { ...gridWorld() };
    wide.islands = [...wide.islands, far];
    replaceSave(directory, 'world.xml', saveXml(wide));
    const undrawn = await events.next((e) => e.failed === 'draw');
    assert.equal(undrawn.unreadable, false);
    await waitFor(() => /too large to draw/.test(live.stderr));
    assert.match(live.stderr, /^\d\d:\d\d:\d\d Error: the map of .*world\.xml is too large to draw, nothing was written\r?\n/m);
    await waitFor(() => /Size remains unchanged/.test(live.stdout));
    const laterLines = live.stdout.split(/\r?\n/).slice(1).filter((line) => line !== '');
    assert.ok(laterLines.length >= 2, live.stdout);
    for (const line of laterLines) assert.match(line, /^\d\d:\d\d:\d\d (Picture Warning: | {17})/);
    assert.deepEqual(readFileSync(join(directory, 'world.html')), firstPage);
    assert.deepEqual(readFileSync(join(directory, 'world.bmp')), firstImage);

    // A bitmap that cannot be written (a folder in its place): the pages are told so,
    // not that the save could not be read.
    rmSync(join(directory, 'world.bmp'));
    mkdirSync(join(directory, 'world.bmp'));
    writeFileSync(join(directory, 'world.bmp', 'keep'), '');
    replaceSave(directory, 'world.xml', good);
    const unwritten = await events.next((e) => e.failed === 'write');
    assert.equal(unwritten.unreadable, false);
    assert.equal(unwritten.version, 1);
    rmSync(join(directory, 'world.bmp'), { recursive: true });

    // Rewritten in place this time, as some games do.
    writeFileSync(join(directory, 'world.xml'), good);
    const updated = await events.next((e) => e.version === 2);
    assert.equal(updated.unreadable, false);
    const page = await get(live, '/');
    assert.deepEqual(page.body, readFileSync(join(directory, 'world.html')));
    assert.notDeepEqual(page.body, firstPage);
    assert.deepEqual((await get(live, '/world.bmp')).body, readFileSync(join(directory, 'world.bmp')));
    events.close();
  } finally {
    await stopLive(live);
  }
});


for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  test(`${signal} during an update ends it at once with status 0, outputs whole, no temporary file`, { skip: windows && signal !== 'SIGINT' && `no ${signal} on Windows` }, async () => {
    const directory = folderWith(`stop-${signal}`);
    const live = await startLive(directory, 'world.xml');
    const events = openEvents(live);
    await events.next();
    // Islands enough that a run takes a moment, so that the signal comes during it.
    replaceSave(directory, 'world.xml', saveXml(latticeWorld(60000, signal)));
    // The change is seen, the save settles, and the run starts.
    await new Promise((resolve) => setTimeout(resolve, 450));
    const stopped = await stopLive(live, signal);
    events.close();
    assert.deepEqual([stopped.code, stopped.signal], [0, null]);
    // The run under way is finished first, so that the outputs are whole; on an idle
    // machine that takes a few hundred milliseconds here. The bound only tells that from
    // a tool that goes on serving (or starts another run): it leaves room for a loaded
    // machine, under wine or a sanitizer.
    assert.ok(stopped.ms < 15000, `stopped after ${stopped.ms} ms`);
    assert.deepEqual(readdirSync(directory).filter((name) => name.startsWith('.')), []);
    const image = readFileSync(join(directory, 'world.bmp'));
    assert.equal(image.readUInt32LE(2), image.length, 'the bitmap is whole');
    assert.match(readFileSync(join(directory, 'world.html'), 'utf8'), /<\/html>\s*$/);
  });
}

test('a stop ends every open event stream with its closing chunk before the tool ends', async () => {
  const directory = folderWith('stream-ends');
  const live = await startLive(directory, 'world.xml');
  const streams = Array.from({ length: 20 }, () => {
    const socket = net.connect(live.port, '127.0.0.1');
    socket.on('error', () => {});
    const stream = { text: '', closed: once(socket, 'close') };
    socket.setEncoding('latin1').on('data', (text) => { stream.text += text; });
    socket.write(`GET /events HTTP/1.1\r\nHost: 127.0.0.1:${live.port}\r\n\r\n`);
    return stream;
  });
  await waitFor(() => streams.every((stream) => stream.text.includes('event: map')));
  assert.equal((await stopLive(live)).code, 0);
  await Promise.all(streams.map((stream) => stream.closed));
  const cut = streams.filter((stream) => !stream.text.endsWith('\r\n0\r\n\r\n')).length;
  assert.equal(cut, 0, `${cut} of ${streams.length} streams broken off`);
});

test('Ctrl+C during the first run ends the tool after it, with status 0 and nothing served', async () => {
  const directory = folderWith('stop-first', latticeWorld(300000, 'first'));
  const child = spawn(binary, ['--live', '--no-open', '--port', String(await freePort()), 'world.xml'],
    { cwd: directory, stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (text) => { stdout += text; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  try {
    // The run is under way once it writes its temporary files.
    await waitFor(() => readdirSync(directory).some((name) => name.startsWith('.')) ||
      stdout.includes('Serving'), 60000, 5);
    assert.ok(!stdout.includes('Serving'), 'the first run ended before the signal came');
    child.kill('SIGINT');
    const result = await exited;
    assert.deepEqual([result.code, result.signal], [0, null]);
    assert.ok(!stdout.includes('Serving'), stdout);
    assert.deepEqual(readdirSync(directory).filter((name) => name.startsWith('.')), []);
    const image = readFileSync(join(directory, 'world.bmp'));
    assert.equal(image.readUInt32LE(2), image.length, 'the bitmap is whole');
  } finally {
    child.kill('SIGKILL');
  }
});

test('a pipe in place of the save is reported and the last map kept; stops still work', { skip: windows && 'no named pipes in the file system on Windows' }, async () => {
  const directory = folderWith('fifo');
  const live = await startLive(directory, 'world.xml');
  try {
    const events = openEvents(live);
    await events.next();
    const firstPage = readFileSync(join(directory, 'world.html'));
    execFileSync('mkfifo', [join(directory, 'world.fifo')]);
    renameSync(join(directory, 'world.fifo'), join(directory, 'world.xml'));
    const failed = await events.next((e) => e.unreadable, 5000);
    assert.equal(failed.version, 1);
    // (The message may come a moment after the event: they travel apart.)
    await waitFor(() => /^\d\d:\d\d:\d\d Error: .*world\.xml is not a file\r?\n/m.test(live.stderr));
    assert.deepEqual((await get(live, '/')).body, firstPage);
    // A save written in its place again is followed.
    replaceSave(directory, 'world.xml', saveXml(hostileWorld()));
    assert.equal((await events.next((e) => e.version === 2, 5000)).unreadable, false);
    events.close();
  } finally {
    const stopped = await stopLive(live, 'SIGTERM');
    assert.deepEqual([stopped.code, stopped.signal], [0, null]);
  }
});

test('a save folder removed and made again is followed, and the run says so', async () => {
  const directory = folderWith('remade');
  const live = await startLive(directory, 'world.xml');
  try {
    const events = openEvents(live);
    await events.next();
    rmSync(directory, { recursive: true });
    await waitFor(() => /The folder of the save is gone/.test(live.stderr));
    mkdirSync(directory);
    writeFileSync(join(directory, 'world.xml'), saveXml(hostileWorld()));
    assert.equal((await events.next((e) => e.version === 2, 5000)).unreadable, false);
    await waitFor(() => /^\d\d:\d\d:\d\d The folder of the save is back; following the save again\r?\n/m.test(live.stderr));
    const page = await get(live, '/');
    assert.deepEqual(page.body, readFileSync(join(directory, 'world.html')));
    // And the next save too.
    replaceSave(directory, 'world.xml', saveXml(gridWorld()));
    await events.next((e) => e.version === 3, 5000);
    events.close();
  } finally {
    await stopLive(live);
  }
});

test('a save that is a link is followed through its target, wherever the link points', { skip: windows && 'no symbolic links made by the tests on Windows' }, async () => {
  const directory = folderWith('linked');
  const store = join(scratch, 'linked-store');
  mkdirSync(store, { recursive: true });
  writeFileSync(join(store, 'first.xml'), saveXml(gridWorld()));
  writeFileSync(join(store, 'second.xml'), saveXml(gridWorld()));
  rmSync(join(directory, 'world.xml'));
  symlinkSync('../linked-store/first.xml', join(directory, 'world.xml'));
  const live = await startLive(directory, 'world.xml');
  try {
    const events = openEvents(live);
    await events.next();
    // The game replaces the target, in its own folder.
    replaceSave(store, 'first.xml', saveXml(hostileWorld()));
    await events.next((e) => e.version === 2, 5000);
    assert.deepEqual((await get(live, '/')).body, readFileSync(join(directory, 'world.html')));
    // The link pointed at another save, and that save then rewritten in place.
    rmSync(join(directory, 'world.xml'));
    symlinkSync(join(store, 'second.xml'), join(directory, 'world.xml'));
    await events.next((e) => e.version === 3, 5000);
    writeFileSync(join(store, 'second.xml'), saveXml(hostileWorld()));
    await events.next((e) => e.version === 4, 5000);
    // The old target is no longer followed.
    replaceSave(store, 'first.xml', saveXml(gridWorld()));
    await assert.rejects(events.next((e) => e.version === 5, 1500));
    // A target in the folder above the save's, which is watched already for the save
    // folder's own removal.
    writeFileSync(join(scratch, 'linked-above.xml'), saveXml(gridWorld()));
    rmSync(join(directory, 'world.xml'));
    symlinkSync('../linked-above.xml', join(directory, 'world.xml'));
    await events.next((e) => e.version === 5, 5000);
    replaceSave(scratch, 'linked-above.xml', saveXml(hostileWorld()));
    await events.next((e) => e.version === 6, 5000);
    events.close();
  } finally {
    await stopLive(live);
  }
});

async function waitFor(condition, ms = 5000, step = 50) {
  const start = Date.now();
  while (!condition()) {
    if (Date.now() - start > ms) throw new Error('not in time');
    await new Promise((resolve) => setTimeout(resolve, step));
  }
}
