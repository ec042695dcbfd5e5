// A local network of two Linux network namespaces for the LAN tests and bench: a
// "computer" that runs the tool and a "phone" that runs the clients, joined by a veth
// pair on a private /30. Nothing outside the two is reached.
import { spawn, spawnSync } from 'node:child_process';

export const ComputerAddress = '10.238.38.1';
export const PhoneAddress = '10.238.38.2';

// Runs `ip` with `args`; throws with its error output when it fails.
function ip(...args) {
  const result = spawnSync('ip', args, { encoding: 'utf8', timeout: 10000 });
  if (result.status !== 0) throw new Error(`ip ${args.join(' ')}: ${result.stderr || result.error}`);
}

// The two namespaces and the wire between them, named after this process so that runs
// side by side do not meet.
export function makeNetwork() {
  const computer = `tlm-computer-${process.pid}`;
  const phone = `tlm-phone-${process.pid}`;
  const removeNetwork = () => {
    for (const name of [computer, phone]) {
      const pids = spawnSync('ip', ['netns', 'pids', name], { encoding: 'utf8' }).stdout ?? '';
      for (const pid of pids.split('\n').filter(Boolean)) {
        try { process.kill(Number(pid), 'SIGKILL'); } catch { /* gone already */ }
      }
      spawnSync('ip', ['netns', 'delete', name]);
    }
  };
  try {
    ip('netns', 'add', computer);
    ip('netns', 'add', phone);
    const [wireC, wireP] = [`tlc${process.pid}`, `tlp${process.pid}`];
    ip('link', 'add', wireC, 'type', 'veth', 'peer', 'name', wireP);
    ip('link', 'set', wireC, 'netns', computer);
    ip('link', 'set', wireP, 'netns', phone);
    ip('-n', computer, 'addr', 'add', `${ComputerAddress}/30`, 'dev', wireC);
    ip('-n', phone, 'addr', 'add', `${PhoneAddress}/30`, 'dev', wireP);
    for (const [name, wire] of [[computer, wireC], [phone, wireP]]) {
      ip('-n', name, 'link', 'set', 'lo', 'up');
      ip('-n', name, 'link', 'set', wire, 'up');
    }
  } catch (error) {
    removeNetwork();
    throw error;
  }
  return { computer, phone, removeNetwork };
}

// Runs `command` (an array) inside the phone namespace, told the computer namespace's
// name in TLMAPER_LAN_COMPUTER, and gives { code, output } once it ends (killed after
// `ms`).
export async function runInPhone(network, command, ms) {
  // A run of its own, not a part of a test run (which node would refuse to start).
  const env = { ...process.env, TLMAPER_LAN_COMPUTER: network.computer };
  delete env.NODE_TEST_CONTEXT;
  const run = spawn('ip', ['netns', 'exec', network.phone, ...command], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  run.stdout.on('data', (chunk) => { output += chunk; });
  run.stderr.on('data', (chunk) => { output += chunk; });
  const timer = setTimeout(() => run.kill('SIGKILL'), ms);
  const code = await new Promise((resolve) => run.on('exit', resolve));
  clearTimeout(timer);
  return { code, output };
}
