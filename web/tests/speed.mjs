// Measures, reports, asserts nothing: the first frame from a new profile (cold) and on the next
// load (warm), the same over a 9 Mbit/s, 60 ms network with the cache off, and the bytes on the
// wire. Run by name only:  node web/tests/run.mjs build/web OUT measure
import { Browser, sleep } from './browser.mjs';

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function firstFrame(p) {
  const line = await p.waitLog('timing', 90000);
  return JSON.parse(line.text.slice('timing '.length)).firstFrame;
}

async function measure(t, { server }) {
  const rounds = Number(process.env.ROUNDS ?? 5);
  const cold = [], warm = [], slow = [];
  let wire = null;
  for (let i = 0; i < rounds; i++) {
    const b = await Browser.launch({ log: (s) => t.log(s) });
    try {
      const p = await b.open(server.base + 'nimbrel.html', { name: 'cold', first: true });
      cold.push(await firstFrame(p));
      await sleep(2500);   // the offline copy is fetched, the art kept
      await p.goto(server.base + 'nimbrel.html');
      warm.push(await firstFrame(p));
    } finally { await b.close(); }

    const s = await Browser.launch({ log: (x) => t.log(x) });
    try {
      const p = await s.open(null, { name: 'slow', first: true });
      const sizes = {};
      const urls = {};
      s.listeners.add((msg) => {
        if (msg.sessionId !== p.session) return;
        if (msg.method === 'Network.responseReceived') urls[msg.params.requestId] = new URL(msg.params.response.url).pathname.slice(1) + ' ' + (msg.params.response.headers['content-encoding'] ?? msg.params.response.headers['Content-Encoding'] ?? 'none');
        if (msg.method === 'Network.loadingFinished' && urls[msg.params.requestId]) sizes[urls[msg.params.requestId]] = msg.params.encodedDataLength;
      });
      await p.send('Network.enable');
      await p.send('Network.setCacheDisabled', { cacheDisabled: true });
      await p.send('Network.emulateNetworkConditions', { offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
      await p.goto(server.base + 'nimbrel.html');
      slow.push(await firstFrame(p));
      if (!wire) {
        await sleep(500);
        wire = sizes;
      }
    } finally { await s.close(); }
  }
  t.figure('firstFrameColdMs', { median: median(cold), all: cold });
  t.figure('firstFrameWarmMs', { median: median(warm), all: warm });
  t.figure('firstFrame9MbpsMs', { median: median(slow), all: slow });
  t.figure('wireBytes', { total: Object.values(wire ?? {}).reduce((a, b) => a + b, 0), ...wire });
  t.check(cold.length === rounds, 'measured');
}

export const tests = { measure };
