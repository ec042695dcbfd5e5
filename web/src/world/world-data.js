// Reads the world from the page's compact block: what the marker lists hold, written by
// the tool as binary numbers and one line per name, so that a world of hundreds of
// thousands of islands is decoded in a few milliseconds rather than scanned from tens of
// megabytes of list text. The block's lines:
//   tlmaper-world 1 ISLANDS SHIPS
//   base64: the islands' x, then their y, then their difficulties (32-bit little-endian)
//   base64: the islands' kinds, a byte each (1: town, 2: explored)
//   base64: the ships' x, then their y, then their difficulties (as the islands')
//   one line per island: its name, with the character references the lists have.
// It gives exactly the world the lists give, town and explored marks included.
import { decodeText } from './page-text.js';

const Header = /^tlmaper-world 1 (\d+) (\d+)$/;

// The bytes that `text` gives in base64, or null when it is not base64.
function base64Bytes(text) {
  try {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  } catch {
    return null;
  }
}

const LittleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// Run `run` of `count` 32-bit little-endian integers in `bytes`.
function int32Run(bytes, run, count) {
  if (LittleEndian) return new Int32Array(bytes.buffer, bytes.byteOffset + run * count * 4, count);
  const view = new DataView(bytes.buffer, bytes.byteOffset);
  const values = new Int32Array(count);
  for (let i = 0; i < count; i++) values[i] = view.getInt32((run * count + i) * 4, true);
  return values;
}

// The x, y and difficulty of `count` records, from `line`; null when it does not hold
// exactly that many.
function records(line, count) {
  const bytes = base64Bytes(line);
  if (bytes === null || bytes.length !== count * 12) return null;
  return { count, x: int32Run(bytes, 0, count), y: int32Run(bytes, 1, count),
    difficulty: int32Run(bytes, 2, count) };
}

// The world in the block's `text`, with `player`, in the form the lists' reader gives;
// null when the text is not such a block (a template without it leaves it empty or holds
// something else), so that the page reads the lists instead.
export function readWorldData(text, player) {
  const headerEnd = text.indexOf('\n');
  const header = Header.exec(headerEnd < 0 ? text : text.slice(0, headerEnd));
  if (header === null) return null;
  const islandCount = Number(header[1]);
  const shipCount = Number(header[2]);
  const lines = text.split('\n');
  if (lines.length !== 4 + islandCount) return null;
  const islands = records(lines[1], islandCount);
  const kinds = base64Bytes(lines[2]);
  const ships = records(lines[3], shipCount);
  if (islands === null || ships === null || kinds === null || kinds.length !== islandCount) {
    return null;
  }
  const isTown = new Uint8Array(islandCount);
  const isExplored = new Uint8Array(islandCount);
  for (let i = 0; i < islandCount; i++) {
    isTown[i] = kinds[i] & 1;
    isExplored[i] = (kinds[i] >> 1) & 1;
  }
  const names = new Array(islandCount);
  for (let i = 0; i < islandCount; i++) names[i] = decodeText(lines[4 + i]);
  return { islands: { ...islands, names, isTown, isExplored }, ships, player };
}
