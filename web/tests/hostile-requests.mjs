// Requests a hostile page, site or client may send the live map, with the status each
// gets: foreign sites, rebinding, bodies where none belongs, other methods, paths beside
// those served, ranges, sizes, and notes that break a rule. `name` is the address the
// server is reached at; only loopback answers to localhost too.

// The players' notes as the page sends them.
export const stormcrag = {
  name: 'Stormcrag', x: 296, y: 82, text: 'Treasure under the rock', mark: 'treasure', updated: 1765432100000,
};
export const notesBody = (notes, fields = {}) => JSON.stringify({
  format: 'tlmaper-notes', version: 1, world: 'Grid Sea', notes, ...fields,
});
export const jsonType = 'Content-Type: application/json\r\n';

export function notesPostTo(port, body, headers = jsonType, name = '127.0.0.1') {
  return `POST /notes HTTP/1.1\r\nHost: ${name}:${port}\r\n${headers}` +
    `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
}

// [what, the request as sent, the status it gets].
export function hostileRequests(port, name = '127.0.0.1') {
  const loopback = name === '127.0.0.1';
  const host = `Host: ${name}:${port}\r\n`;
  const notesPost = (p, body, headers = jsonType) => notesPostTo(p, body, headers, name);
  // A request hidden in the body of another: were the body taken for a request of its
  // own, the bitmap would be sent after the first answer.
  const hidden = `GET /world.bmp HTTP/1.1\r\n${host}\r\n`;
  return [
    ['a GET with a body', `GET / HTTP/1.1\r\n${host}Content-Length: ${hidden.length}\r\n\r\n${hidden}`, 400],
    ['a HEAD with a body', `HEAD / HTTP/1.1\r\n${host}Content-Length: ${hidden.length}\r\n\r\n${hidden}`, 400],
    ['a GET with a chunked body', `GET / HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\n${hidden.length.toString(16)}\r\n${hidden}\r\n0\r\n\r\n`, 400],
    ['a POST with a request as its body', `POST / HTTP/1.1\r\n${host}Content-Length: ${hidden.length}\r\n\r\n${hidden}`, 405],
    ['a GET with an empty body', `GET / HTTP/1.1\r\n${host}Content-Length: 0\r\nConnection: close\r\n\r\n`, 200],
    ['two Hosts', `GET / HTTP/1.1\r\n${host}${host}\r\n`, 400],
    ['two Hosts, one foreign', `GET / HTTP/1.1\r\n${host}Host: attacker.example:${port}\r\n\r\n`, 400],
    ['HEAD of the page', `HEAD / HTTP/1.1\r\n${host}Connection: close\r\n\r\n`, 200],
    ['localhost', `GET / HTTP/1.1\r\nHost: LocalHost:${port}\r\nConnection: close\r\n\r\n`, loopback ? 200 : 403],
    ['loopback named on another address', `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`, loopback ? 200 : 403],
    ['the save', `GET /world.xml HTTP/1.1\r\n${host}\r\n`, 404],
    ['the page by its file name', `GET /world.html HTTP/1.1\r\n${host}\r\n`, 404],
    ['another file', `GET /secret.txt HTTP/1.1\r\n${host}\r\n`, 404],
    ['a .. path', `GET /../world/secret.txt HTTP/1.1\r\n${host}\r\n`, 404],
    ['an encoded .. path', `GET /%2e%2e/serve/world.xml HTTP/1.1\r\n${host}\r\n`, 404],
    ['a path through the bitmap', `GET /world.bmp/../secret.txt HTTP/1.1\r\n${host}\r\n`, 404],
    ['a foreign Host', `GET / HTTP/1.1\r\nHost: attacker.example:${port}\r\n\r\n`, 403],
    ['a foreign Host naming the address', `GET / HTTP/1.1\r\nHost: ${name}.attacker.example:${port}\r\n\r\n`, 403],
    ['another port', `GET / HTTP/1.1\r\nHost: ${name}:${port + 1}\r\n\r\n`, 403],
    ['no Host', 'GET / HTTP/1.0\r\n\r\n', 403],
    ['POST', `POST / HTTP/1.1\r\n${host}Content-Length: 5\r\n\r\nhello`, 405],
    ['PUT of the bitmap', `PUT /world.bmp HTTP/1.1\r\n${host}Content-Length: 1\r\n\r\nx`, 405],
    ['OPTIONS', `OPTIONS / HTTP/1.1\r\n${host}\r\n`, 405],
    ['a CORS preflight', `OPTIONS / HTTP/1.1\r\n${host}Origin: http://attacker.example\r\n\r\n`, 403],
    ['the bitmap for another site', `GET /world.bmp HTTP/1.1\r\n${host}Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\nSec-Fetch-Dest: image\r\n\r\n`, 403],
    ['the bitmap for a site beside', `GET /world.bmp HTTP/1.1\r\n${host}Sec-Fetch-Site: same-site\r\n\r\n`, 403],
    ['the page fetched by another site', `GET / HTTP/1.1\r\n${host}Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\n\r\n`, 403],
    ['events for another origin', `GET /events HTTP/1.1\r\n${host}Origin: http://${name}:${port + 1}\r\n\r\n`, 403],
    ['the page opened from a link on another site', `GET / HTTP/1.1\r\n${host}Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\nConnection: close\r\n\r\n`, 200],
    ['the bitmap for its own page', `GET /world.bmp HTTP/1.1\r\n${host}Origin: http://${loopback ? 'localhost' : name}:${port}\r\nSec-Fetch-Site: same-origin\r\nConnection: close\r\n\r\n`, 200],
    ['an inverted range', `GET /world.bmp HTTP/1.1\r\n${host}Range: bytes=5-3\r\n\r\n`, 416],
    ['an oversized header', `GET / HTTP/1.1\r\n${host}X-Big: ${'a'.repeat(20000)}\r\n\r\n`, 400],
    ['too many headers', `GET / HTTP/1.1\r\n${host}${'X-Many: 1\r\n'.repeat(100)}\r\n`, 431],
    ['an oversized path', `GET /${'a'.repeat(10000)} HTTP/1.1\r\n${host}\r\n`, 414],
    ['HEAD of the notes', `HEAD /notes HTTP/1.1\r\n${host}Connection: close\r\n\r\n`, 200],
    ['notes for another origin', notesPost(port, notesBody([stormcrag]), `${jsonType}Origin: http://attacker.example\r\n`), 403],
    ['notes sent by another site', notesPost(port, notesBody([stormcrag]), `${jsonType}Sec-Fetch-Site: cross-site\r\n`), 403],
    ['notes read by another site', `GET /notes HTTP/1.1\r\n${host}Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: cors\r\n\r\n`, 403],
    ['notes opened from a link on another site', `GET /notes HTTP/1.1\r\n${host}Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n\r\n`, 403],
    ['notes without a length', `POST /notes HTTP/1.1\r\n${host}${jsonType}Connection: close\r\n\r\n`, 411],
    ['notes in chunks', `POST /notes HTTP/1.1\r\n${host}${jsonType}Transfer-Encoding: chunked\r\n\r\n${notesBody([]).length.toString(16)}\r\n${notesBody([])}\r\n0\r\n\r\n`, 400],
    ['notes of two lengths', `POST /notes HTTP/1.1\r\n${host}${jsonType}Content-Length: 2\r\nContent-Length: ${hidden.length + 2}\r\n\r\n{}${hidden}`, 400],
    ['notes of a length that is no number', `POST /notes HTTP/1.1\r\n${host}${jsonType}Content-Length: 2x\r\n\r\n{}`, 400],
    ['notes as text', notesPost(port, notesBody([stormcrag]), 'Content-Type: text/plain\r\n'), 415],
    ['notes of no type', notesPost(port, notesBody([stormcrag]), ''), 415],
    ['notes compressed', notesPost(port, notesBody([stormcrag]), `${jsonType}Content-Encoding: gzip\r\n`), 415],
    ['notes that are not JSON', notesPost(port, '{"format":"tlmaper-notes",'), 400],
    ['notes of another format', notesPost(port, notesBody([stormcrag], { format: 'notes' })), 400],
    ['notes of another version', notesPost(port, notesBody([stormcrag], { version: 2 })), 400],
    ['a note too long', notesPost(port, notesBody([{ ...stormcrag, text: 'é'.repeat(2001) }])), 413],
    ['a note of an unknown mark', notesPost(port, notesBody([{ ...stormcrag, mark: 'gold' }])), 400],
    ['a note whose position is text', notesPost(port, notesBody([{ ...stormcrag, x: '296' }])), 400],
    ['a note whose time is not a whole number', notesPost(port, notesBody([{ ...stormcrag, updated: 1.5 }])), 400],
    ['a note of a time past what a page holds', notesPost(port, notesBody([stormcrag, { ...stormcrag, updated: 2 ** 53 }])), 400],
    ['a note of a time more than a day ahead', notesPost(port, notesBody([{ ...stormcrag, updated: Date.now() + 86400000 + 60000 }])), 400],
    ['a name too long', notesPost(port, notesBody([{ ...stormcrag, name: 'é'.repeat(1001) }])), 413],
    ['notes of another world', notesPost(port, notesBody([stormcrag], { world: 'Other Sea' })), 409],
    ['notes of no world', notesPost(port, notesBody([stormcrag], { world: undefined })), 409],
    ['a body hidden after a GET of the notes', `GET /notes HTTP/1.1\r\n${host}Content-Length: ${hidden.length}\r\n\r\n${hidden}`, 400],
    ['PUT of the notes', `PUT /notes HTTP/1.1\r\n${host}${jsonType}Content-Length: 2\r\n\r\n{}`, 405],
    ['DELETE of the notes', `DELETE /notes HTTP/1.1\r\n${host}\r\n`, 405],
    ['the path sailed', `GET /trail HTTP/1.1\r\n${host}Connection: close\r\n\r\n`, 200],
    ['HEAD of the path', `HEAD /trail HTTP/1.1\r\n${host}Connection: close\r\n\r\n`, 200],
    ['the path for another origin', `GET /trail HTTP/1.1\r\n${host}Origin: http://attacker.example\r\n\r\n`, 403],
    ['the path read by another site', `GET /trail HTTP/1.1\r\n${host}Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: cors\r\n\r\n`, 403],
    ['the path read by a site beside', `GET /trail HTTP/1.1\r\n${host}Sec-Fetch-Site: same-site\r\n\r\n`, 403],
    ['the path opened from a link on another site', `GET /trail HTTP/1.1\r\n${host}Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n\r\n`, 403],
    ['the path under a foreign Host', `GET /trail HTTP/1.1\r\nHost: attacker.example:${port}\r\n\r\n`, 403],
    ['a body hidden after a GET of the path', `GET /trail HTTP/1.1\r\n${host}Content-Length: ${hidden.length}\r\n\r\n${hidden}`, 400],
    ['POST of the path', `POST /trail HTTP/1.1\r\n${host}${jsonType}Content-Length: 2\r\n\r\n{}`, 405],
    ['DELETE of the path', `DELETE /trail HTTP/1.1\r\n${host}\r\n`, 405],
    ['a path below the path', `GET /trail/../world.xml HTTP/1.1\r\n${host}\r\n`, 404],
    ['the path by a file name', `GET /trail.json HTTP/1.1\r\n${host}\r\n`, 404],
  ];
}

export const notesPost = (port, body, headers = jsonType) => notesPostTo(port, body, headers);
