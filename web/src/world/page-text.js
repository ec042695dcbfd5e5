// Text as the tool writes it into the page: save-file text with the characters that could
// break the page or its lists written as character references, decoded back here.

const NamedReferences = { amp: '&', lt: '<', gt: '>', quot: '"' };
const MostDecimalDigits = 7;

// The character reference at `at` of `raw` (which holds '&' there), decoded, and where it
// ends; null for anything the tool does not write.
function readReference(raw, at) {
  if (raw.charCodeAt(at + 1) === 35) {  // '#'
    let point = 0;
    let i = at + 2;
    for (let digit = raw.charCodeAt(i) - 48; digit >= 0 && digit <= 9 && i - at - 2 < MostDecimalDigits;
         digit = raw.charCodeAt(++i) - 48) {
      point = point * 10 + digit;
    }
    if (i === at + 2 || raw.charCodeAt(i) !== 59) return null;  // ';'
    return point > 0 && point <= 0x10ffff ? { text: String.fromCodePoint(point), end: i + 1 } : null;
  }
  const close = raw.indexOf(';', at);
  if (close < 0 || close - at > 5) return null;
  const name = raw.slice(at + 1, close);
  return Object.hasOwn(NamedReferences, name) ? { text: NamedReferences[name], end: close + 1 } : null;
}

// Text as the tool wrote it into the page, with the character references it writes
// (&amp; &lt; &gt; &quot; and &#N;) decoded. Anything else is kept as it is. Read in
// one pass rather than by a pattern, as every name of a large world passes through it.
export function decodeText(raw) {
  let amp = raw.indexOf('&');
  if (amp < 0) return raw;
  let decoded = '';
  let copied = 0;
  while (amp >= 0) {
    const reference = readReference(raw, amp);
    if (reference === null) {
      amp = raw.indexOf('&', amp + 1);
      continue;
    }
    decoded += raw.slice(copied, amp) + reference.text;
    copied = reference.end;
    amp = raw.indexOf('&', copied);
  }
  return decoded + raw.slice(copied);
}
