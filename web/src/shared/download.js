// A file handed to the browser to save: the page's one way to download what it made (a
// picture of the view, the player's notes).

// How long the file's blob: address outlives the download's start, in milliseconds: the
// browser reads the file from it once the download has begun.
const KeepAddress = 10000;

// The longest world name kept, in characters: the view and the extension follow it,
// and file systems allow about 255 to a name.
const LongestName = 100;

// Characters no file name may hold on Windows, control characters, and the separators
// of lines and paragraphs: each run becomes one space.
const Unsafe = /[\\/:*?"<>|\p{Cc}\p{Zl}\p{Zp}]+/gu;
// Invisible formatting characters (among them those that turn text right to left, which
// could make the name seem to end in another extension) and unpaired surrogate halves:
// left out.
const Invisible = /[\p{Cf}\p{Cs}]/gu;

// `text` made fit to stand in a file name on any system, or '' when nothing of it is.
// Leading dots go too (they hide a file on some systems), and so do spaces at either end.
export function fileNamePart(text) {
  const cleaned = text.replace(Invisible, '').replace(Unsafe, ' ').replace(/\s+/g, ' ')
    .replace(/^[\s.]+/, '').trim();
  return Array.from(cleaned).slice(0, LongestName).join('').trim();
}

// Downloads `blob` under `fileName`.
export function download(blob, fileName) {
  const address = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = address;
  link.download = fileName;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), KeepAddress);
}
