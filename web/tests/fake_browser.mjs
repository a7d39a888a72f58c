#!/usr/bin/env node
// A stand-in for Chromium that misbehaves on purpose, for the driver's own test: it speaks just
// enough of the DevTools protocol for a plan, and starts a helper process as Chromium starts its
// renderers. FAKE_BROWSER_MODE says how it misbehaves:
//   closes      answers everything, and exits on Browser.close, as Chromium does
//   hangs       drops its socket on Browser.close without answering, then never exits
//   stalls      never answers Runtime.evaluate, Browser.close neither, and never exits
//   crashes     exits on Runtime.evaluate without answering, its helper left running
// FAKE_BROWSER_PIDS names a file that receives its pid and its helper's, one a line.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';

const require = createRequire(import.meta.url);
const ws = (() => {
  for (const name of ['ws', '/usr/share/nodejs/ws']) {
    try { return require(name); } catch { /* the next one */ }
  }
  console.error('fake browser: needs Debian\'s node-ws');
  process.exit(2);
})();

const mode = process.env.FAKE_BROWSER_MODE ?? 'closes';
const helper = spawn('sleep', ['300'], { stdio: 'ignore' });
if (process.env.FAKE_BROWSER_PIDS) writeFileSync(process.env.FAKE_BROWSER_PIDS, `${process.pid}\n${helper.pid}\n`);
if (mode !== 'closes') process.on('SIGTERM', () => {});  // only SIGKILL ends it

const server = new ws.WebSocketServer({ host: '127.0.0.1', port: 0 });
server.on('listening', () => {
  console.error(`DevTools listening on ws://127.0.0.1:${server.address().port}/devtools/browser/fake`);
});
server.on('connection', (socket) => {
  socket.on('message', (data) => {
    const { id, method } = JSON.parse(data);
    const answer = (result) => socket.send(JSON.stringify({ id, result }));
    if (method === 'Target.getTargets') answer({ targetInfos: [{ type: 'page', targetId: 'page' }] });
    else if (method === 'Target.attachToTarget') answer({ sessionId: 'session' });
    else if (method === 'Runtime.evaluate') {
      if (mode === 'crashes') process.exit(1);
      if (mode !== 'stalls') answer({ result: { type: 'boolean', value: true } });
    } else if (method === 'Browser.close') {
      if (mode === 'closes') { answer({}); helper.kill(); process.exit(0); }
      if (mode === 'hangs') socket.terminate();
    } else answer({});
  });
});
