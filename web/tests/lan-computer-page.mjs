// The live page on the computer, for the LAN tests: run inside the computer's network
// namespace, it opens the page on loopback, opens "Open on your phone", saves the QR
// code it shows as a PNG picture and prints the links shown, as JSON.
// Usage: node lan-computer-page.mjs PORT PICTURE.png
import { writeFileSync } from 'node:fs';
import { launchBrowser } from './page-harness.mjs';

const [port, picture] = process.argv.slice(2);
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForSelector('#map[data-state="ready"][data-live="current"]');
  const follow = await page.getAttribute('.live-follow', 'aria-pressed');
  await page.click('.live-phone-button', { timeout: 10000 });
  writeFileSync(picture, await page.locator('.live-phone-code').screenshot());
  const links = await page.locator('.live-phone-link').allTextContents();
  process.stdout.write(JSON.stringify({ links, follow }));
} finally {
  await browser.close();
}
