// Runs the browser tests that drive several tabs, kill the browser, stop the server or throttle
// the network, against a server of its own.
// usage: node web/tests/run.mjs BUILD_DIR OUT_DIR [TEST...]   (tests: the names in TESTS below)
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Report, Server, within } from './browser.mjs';
import * as saves from './saves.mjs';
import * as page from './page.mjs';
import * as speed from './speed.mjs';

const TESTS = { ...saves.tests, ...page.tests, ...speed.tests };
const [build, outArg, ...only] = process.argv.slice(2);
if (!build || !outArg) {
  console.error('usage: node web/tests/run.mjs BUILD_DIR OUT_DIR [TEST...]');
  process.exit(2);
}
const out = resolve(outArg);
mkdirSync(out, { recursive: true });

const server = new Server(build);
await server.start();
let failed = 0;
const figures = {};
for (const [name, test] of Object.entries(TESTS)) {
  if (only.length ? !only.includes(name) : name === 'measure') continue;   // measures only when named
  const t = new Report(out, name);
  try {
    await within(180000, name, test(t, { server, out, build: resolve(build) }));
  } catch (e) {
    t.check(false, `${name} ran to its end`, String(e.stack ?? e).split('\n').slice(0, 3).join(' | '));
  }
  failed += t.failed;
  Object.assign(figures, t.figures);
  if (server.proc.exitCode !== null) await server.start();
}
await server.stop();
writeFileSync(join(out, 'figures.json'), JSON.stringify(figures, null, 2));
for (const [k, v] of Object.entries(figures)) console.log(`web: ${k} ${typeof v === 'object' ? JSON.stringify(v) : v}`);
process.exit(failed ? 1 : 0);
