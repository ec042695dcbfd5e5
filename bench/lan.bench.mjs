// Measures `tlmaper --live --lan` as phones see it: from the moment a new save is
// renamed into place until each of 5 phones' pages (headless Chromium at 390 x 844, in a
// "phone" network namespace, opened through the secret link) shows the new map, with
// the computer's own page connected too (a page in the "computer" namespace, on
// loopback). 3,000 islands on a 1064 x 1064 canvas, 10 saves.
//
// The namespaces (a veth pair on a private /30) are made and removed here; root is
// needed. The bench runs itself again inside the phone namespace.
//
// Usage: node bench/lan.bench.mjs [--binary PATH]
// Works in a scratch directory that it removes; stops every process it starts.
import { spawn } from 'node:child_process';
import { mkdtempSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const at = args.indexOf('--binary');
const binary = resolve(at >= 0 ? args[at + 1] : join(root, 'build/src/driver/tlmaper'));
const { makeNetwork, runInPhone, ComputerAddress } = await import('../web/tests/lan-network.mjs');
const { saveXml, uniformWorld } = await import('../web/tests/worlds.mjs');
const Phones = 5;
const Saves = 10;
const computer = process.env.TLMAPER_LAN_COMPUTER;

function saveText(variant) {
  return saveXml(uniformWorld(3000, 300, 1000))
    .replace(/WorldName="([^"]*)"/, `WorldName="$1 v${variant}"`)
    .replace(/<PlayerData X="\d+"/, `<PlayerData X="${100 + variant}"`);
}

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))];

async function measure() {
  const { chromium } = await import(join(root, 'web/node_modules/playwright-core/index.mjs'));
  const scratch = mkdtempSync(join(tmpdir(), 'tlmaper-lan-bench-'));
  writeFileSync(join(scratch, 'world.xml'), saveText(0));
  const children = [];
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const tool = spawn('ip', ['netns', 'exec', computer, binary, '--live', '--no-open', '--lan', 'world.xml'],
      { cwd: scratch, stdio: ['ignore', 'pipe', 'inherit'] });
    children.push(tool);
    let out = '';
    const link = await new Promise((done, fail) => {
      tool.stdout.on('data', (text) => {
        out += text;
        const match = new RegExp(`http://${ComputerAddress.replace(/\./g, '\\.')}:\\d+/\\?key=[0-9a-f]+`).exec(out);
        if (match) done(match[0]);
      });
      tool.on('exit', () => fail(new Error('the tool ended')));
    });
    const port = /:(\d+)\//.exec(link)[1];
    // The computer's page: a browser of its own in the computer namespace.
    const computerPage = spawn('ip', ['netns', 'exec', computer, process.execPath, '-e', `
      const { chromium } = await import(${JSON.stringify(join(root, 'web/node_modules/playwright-core/index.mjs'))});
      const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
      const page = await browser.newPage();
      await page.goto('http://127.0.0.1:${port}/');
      await new Promise(() => {});`], { stdio: 'ignore' });
    children.push(computerPage);
    const pages = [];
    for (let i = 0; i < Phones; i++) {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
      const page = await context.newPage();
      await page.goto(link);
      await page.waitForSelector('#map[data-state="ready"][data-live="current"]', { timeout: 120000 });
      pages.push(page);
    }
    const heard = [];
    const shown = [];
    for (let save = 1; save <= Saves; save++) {
      // Each page notes when it heard of the new map (it starts fetching it) and when it
      // showed it, on the machine's clock.
      await Promise.all(pages.map((page) => page.evaluate(() => {
        const element = document.getElementById('map');
        const old = element.dataset.liveVersion ?? '';
        window.lanMarks = {};
        new MutationObserver(() => {
          if (element.dataset.live === 'updating') window.lanMarks.heard ??= Date.now();
          if (element.dataset.live === 'current' && element.dataset.liveVersion !== old) window.lanMarks.shown ??= Date.now();
        }).observe(element, { attributes: true });
      })));
      writeFileSync(join(scratch, 'world.next'), saveText(save));
      const start = Date.now();
      renameSync(join(scratch, 'world.next'), join(scratch, 'world.xml'));
      const marks = await Promise.all(pages.map((page) => page.waitForFunction(() => window.lanMarks.shown && window.lanMarks,
        null, { timeout: 120000, polling: 20 }).then((handle) => handle.jsonValue())));
      for (const mark of marks) {
        heard.push((mark.heard ?? mark.shown) - start);
        shown.push(mark.shown - start);
      }
    }
    const figures = (values) => `median ${percentile(values, 0.5)} ms, 95th percentile ${percentile(values, 0.95)} ms, ` +
      `most ${Math.max(...values)} ms`;
    console.log(`${Phones} phones and the computer's page, ${Saves} saves of 3,000 islands:`);
    console.log(`  a phone hears of the new map after ${figures(heard)}`);
    console.log(`  a phone shows the new map after ${figures(shown)}`);
  } finally {
    await browser.close();
    for (const child of children) child.kill('SIGKILL');
    rmSync(scratch, { recursive: true, force: true });
  }
}

if (!computer) {
  if (process.getuid?.() !== 0) {
    console.log('The LAN bench needs root, to make its network namespaces.');
    process.exit(1);
  }
  const network = makeNetwork();
  try {
    const { code, output } = await runInPhone(network, [process.execPath, fileURLToPath(import.meta.url),
      '--binary', binary], 600000);
    process.stdout.write(output);
    process.exitCode = code;
  } finally {
    network.removeNetwork();
  }
} else {
  await measure();
}
