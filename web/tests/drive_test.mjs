// The browser driver against a browser that misbehaves (fake_browser.mjs): however it behaves,
// the driver ends within seconds, not at the run's limit, says whether the plan passed, and
// leaves no process of the browser behind.
//   usage: node [--experimental-websocket] web/tests/drive_test.mjs
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const limitMs = 60000;       // the plans' limit: a driver that waits for it fails this test
const withinMs = 20000;
const plan = {
  timeoutMs: limitMs,
  steps: [{ do: 'expect', name: 'answered', expr: 'true', timeoutMs: 1000 }],
};
const cases = [
  { mode: 'closes', exit: 0 },
  { mode: 'hangs', exit: 0 },
  { mode: 'stalls', exit: 1 },
  { mode: 'crashes', exit: 1 },
];

// A process is gone once it is no more, or only a zombie waiting for its parent to reap it.
const alive = (pid) => {
  try { return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8')); } catch { return false; }
};

const dir = mkdtempSync(join(tmpdir(), 'drive-test-'));
writeFileSync(join(dir, 'plan.json'), JSON.stringify(plan));
const run = ({ mode, exit }) => new Promise((done) => {
  const pids = join(dir, `${mode}.pids`);
  const began = Date.now();
  const driver = spawn(process.execPath, [...process.execArgv, join(here, '..', 'drive.mjs'), join(dir, 'plan.json'), join(dir, mode)], {
    stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, CHROMIUM: join(here, 'fake_browser.mjs'), FAKE_BROWSER_MODE: mode, FAKE_BROWSER_PIDS: pids },
  });
  let stderr = '';
  driver.stderr.on('data', (d) => { stderr += d; });
  const cutOff = setTimeout(() => driver.kill('SIGKILL'), limitMs + 10000);
  driver.on('exit', async (code) => {
    clearTimeout(cutOff);
    const tookMs = Date.now() - began;
    await new Promise((r) => setTimeout(r, 300));  // for the kernel to reap what was killed
    const left = existsSync(pids) ? readFileSync(pids, 'utf8').split('\n').filter(Boolean).map(Number).filter(alive) : [];
    for (const pid of left) try { process.kill(pid, 'SIGKILL'); } catch { /* gone meanwhile */ }
    const faults = [];
    if (!existsSync(pids)) faults.push('the browser never started');
    if (code !== exit) faults.push(`exit ${code}, not ${exit}`);
    if (tookMs > withinMs) faults.push(`took ${tookMs} ms`);
    if (left.length) faults.push(`left processes ${left.join(' ')} running`);
    if (!existsSync(join(dir, mode, 'results.json'))) faults.push('wrote no results.json');
    done({ mode, tookMs, faults, stderr });
  });
});

const results = await Promise.all(cases.map(run));
let failed = 0;
for (const r of results) {
  if (r.faults.length) {
    failed++;
    console.log(`drive test FAILED: a browser that ${r.mode}: ${r.faults.join('; ')}\n${r.stderr.slice(-1500)}`);
  } else {
    console.log(`drive test ok: a browser that ${r.mode}: done in ${r.tookMs} ms`);
  }
}
rmSync(dir, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
