// The notes file beside a save with more than one writer: two live servers and one-shot
// runs on one save lose no note a server acknowledged; a second live run without a port
// of its own points to the first; a rewrite keeps what it could not read as a note, the
// file's mode, a read-only file, and a file of another world as they were.
//
// Usage: node --test live-writers.test.mjs   with TLMAPER_BINARY and TLMAPER_SCRATCH set.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { chmodSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { binary, freshScratch } from './page-harness.mjs';
import { folderWith, get, rawRequest, startLive, stopAllLive, stopLive } from './live-harness.mjs';

freshScratch();
after(stopAllLive);

const windows = process.env.TLMAPER_TESTS_WINDOWS === '1';
const World = 'Grid Sea';
const notesText = (notes, world = World) =>
  JSON.stringify({ format: 'tlmaper-notes', version: 1, world, notes });
function post(live, notes, world = World) {
  const body = notesText(notes, world);
  return rawRequest(live.port, `POST /notes HTTP/1.1\r\nHost: 127.0.0.1:${live.port}\r\n` +
    `Content-Type: application/json\r\nContent-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`, 20000);
}
const noteOf = (i, text = `note ${i}`) => ({
  name: `Isle ${i}`, x: i, y: -i, text, mark: 'planned', updated: 1765432100000 + i,
});
const fileOf = (directory) => JSON.parse(readFileSync(join(directory, 'world.notes.json'), 'utf8'));
const runOnce = (directory) => new Promise((resolve) => {
  execFile(binary, ['world.xml'], { cwd: directory }, (error, stdout, stderr) => resolve({ error, stderr }));
});

test('two live servers and one-shot runs on one save keep every note acknowledged', async () => {
  const directory = folderWith('two-servers');
  const servers = [await startLive(directory, 'world.xml'), await startLive(directory, 'world.xml')];
  const acknowledged = [];
  const refused = [];
  try {
    // 1,000 notes, each sent alone, to one server or the other, four at a time each (eight pages at once), while
    // three one-shot runs read the file beside them.
    const total = 1000;
    let next = 0;
    const sender = async (live) => {
      while (next < total) {
        const note = noteOf(next++);
        const response = await post(live, [note]);
        (response.status === 200 ? acknowledged : refused).push([note, response.status]);
      }
    };
    const runs = Promise.all([runOnce(directory), runOnce(directory), runOnce(directory)]);
    await Promise.all(servers.flatMap((live) => Array.from({ length: 4 }, () => sender(live))));
    for (const { error, stderr } of await runs) assert.equal(error, null, stderr);
    const kept = new Map(fileOf(directory).notes.map((note) => [note.name, note]));
    const lost = acknowledged.filter(([note]) => kept.get(note.name)?.text !== note.text);
    console.log(`# ${acknowledged.length} of ${total} notes acknowledged, ${lost.length} of them ` +
      `lost; refused: ${refused.map(([, status]) => status).join(' ') || 'none'}`);
    assert.deepEqual(lost, []);
    assert.ok(acknowledged.length >= total * 0.99, `${acknowledged.length} acknowledged`);
    assert.deepEqual(readdirSync(directory).filter((name) => name.startsWith('.')), []);
  } finally {
    for (const live of servers) await stopLive(live);
  }
});

test('a second live run on a save already served says where, opens nothing and ends', async () => {
  const directory = folderWith('served-twice');
  const first = await startLive(directory, 'world.xml');
  try {
    const second = spawn(binary, ['--live', '--no-open', 'world.xml'], { cwd: directory });
    let stdout = '';
    second.stdout.setEncoding('utf8').on('data', (text) => { stdout += text; });
    const [code] = await new Promise((resolve) => second.on('exit', (...ended) => resolve(ended)));
    assert.equal(code, 0);
    assert.equal(stdout.replace(/\r\n/g, '\n'),
      `This save is already served at ${first.url} by another run of tlmaper\n`);
    assert.equal((await get(first, '/')).status, 200);
  } finally {
    assert.equal((await stopLive(first)).code, 0);
  }
});

test('a rewrite keeps the notes set aside and the mode; a read-only file or one of another world is left', async () => {
  const directory = folderWith('kept-aside');
  const file = join(directory, 'world.notes.json');
  const far = { ...noteOf(1), updated: 9000000000000000 };
  writeFileSync(file, notesText([far, noteOf(2)]));
  if (!windows) chmodSync(file, 0o600);
  const live = await startLive(directory, 'world.xml');
  try {
    // The page is served the notes it can hold; the one set aside stays in the file.
    assert.deepEqual(JSON.parse((await get(live, '/notes')).body).notes, [noteOf(2)]);
    assert.equal((await post(live, [noteOf(3)])).status, 200);
    assert.deepEqual(fileOf(directory).notes, [noteOf(2), noteOf(3), far]);
    if (!windows) assert.equal(statSync(file).mode & 0o777, 0o600);

    const before = readFileSync(file, 'utf8');
    chmodSync(file, 0o444);
    const readOnly = await post(live, [noteOf(4)]);
    assert.equal(readOnly.status, 500);
    assert.match(JSON.parse(readOnly.body).problem, /read-only/);
    assert.equal(readFileSync(file, 'utf8'), before);
    chmodSync(file, 0o644);

    const other = notesText([noteOf(5)], 'Other Sea');
    writeFileSync(file, other);
    const refused = await post(live, [noteOf(6)]);
    assert.equal(refused.status, 409);
    assert.match(JSON.parse(refused.body).problem, /"Other Sea", not of "Grid Sea"/);
    assert.equal(readFileSync(file, 'utf8'), other);
    // The page is told whose notes the file holds, and shows a notice.
    assert.equal(JSON.parse((await get(live, '/notes')).body).world, 'Other Sea');
    assert.deepEqual(readdirSync(directory).filter((name) => name.startsWith('.')), []);
  } finally {
    await stopLive(live);
  }
});
