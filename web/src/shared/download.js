// A file handed to the browser to save: the page's one way to download what it made (a
// picture of the view, the player's notes).

// How long the file's blob: address outlives the download's start, in milliseconds: the
// browser reads the file from it once the download has begun.
const KeepAddress = 10000;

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
