// The page as an installed phone game: installable, playable offline, silent while hidden,
// clear of a notch and a home bar, paused with a clear screen when the phone is turned sideways,
// full screen from the first tap.
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Browser, Server, sleep } from './browser.mjs';

const PLAY = [195, 584];
const shown = (id) => `getComputedStyle(document.getElementById('${id}')).display !== 'none'`;
const hide = (hidden) => `Object.defineProperty(document, 'visibilityState', {value: '${hidden ? 'hidden' : 'visible'}', configurable: true});
  Object.defineProperty(document, 'hidden', {value: ${hidden}, configurable: true});
  document.dispatchEvent(new Event('visibilitychange')), 'ok'`;

async function installable(t, { server, out }) {
  const b = await Browser.launch({ log: (s) => t.log(s) });
  try {
    const p = await b.open(server.base + 'nimbrel.html', { name: 'game', first: true });
    await p.waitLog('timing', 60000);
    await p.waitFor('navigator.serviceWorker.controller !== null', 30000);
    const { installabilityErrors } = await p.send('Page.getInstallabilityErrors');
    t.check(installabilityErrors.length === 0, 'Chromium finds the page installable', JSON.stringify(installabilityErrors));
    const manifest = await p.send('Page.getAppManifest');
    const m = JSON.parse(manifest.data || '{}');
    t.check(manifest.errors.length === 0 && m.display === 'standalone' && m.orientation === 'portrait' &&
      m.icons.some((i) => i.sizes === '512x512'), 'the manifest: standalone, portrait, a 512 px icon', JSON.stringify(manifest.errors));
    const icons = await p.eval(`Promise.all(['favicon.ico', 'icon-192.png', 'icon-512.png'].map((f) =>
      fetch(f).then((r) => r.status + ' ' + r.headers.get('content-type'))))`);
    t.check(icons.every((s) => s.startsWith('200 image/')), 'the favicon and the icons are served', icons.join(', '));
    await sleep(1500);
    const artKept = await p.eval(`new Promise((ok) => { const r = indexedDB.open('nimbrel');
      r.onsuccess = () => { const c = r.result.transaction('art').objectStore('art').count(); c.onsuccess = () => ok(c.result); }; })`);
    t.check(artKept > 0, 'the art made in play is kept in the browser\'s storage', `${artKept} entries`);

    await server.stop();
    await p.goto(server.base + 'nimbrel.html?arg=--verbose');
    const restart = await p.waitLog('timing', 60000).catch(() => null);
    t.check(!!restart, 'with the server gone, a reload starts the game');
    const loaded = await p.waitLog('storage loaded', 1000).catch(() => ({ text: '' }));
    const n = Number((loaded.text.match(/loaded (\d+)/) || [])[1] || 0);
    t.check(n > artKept, 'a later load reads the kept art with the saves', loaded.text);
    await p.shot(join(out, 'offline.png'));
    await server.start();
  } finally { await b.close(); }
}

// The sound stops while the tab is hidden and comes back when it shows; the output is read
// where the game's audio callback writes it.
async function hiddenSilent(t, { server }) {
  const b = await Browser.launch({ log: (s) => t.log(s) });
  const listen = `(() => { const make = AudioContext.prototype.createScriptProcessor;
    window.__peak = 0; window.__blocks = 0;
    AudioContext.prototype.createScriptProcessor = function (...args) {
      const node = make.apply(this, args); let handler = null;
      Object.defineProperty(node, 'onaudioprocess', { get: () => handler, set: (h) => { handler = h; } });
      node.addEventListener('audioprocess', (e) => {
        if (handler) handler.call(node, e);
        window.__blocks++;
        for (let c = 0; c < e.outputBuffer.numberOfChannels; c++) {
          const d = e.outputBuffer.getChannelData(c);
          for (let i = 0; i < d.length; i++) window.__peak = Math.max(window.__peak, Math.abs(d[i]));
        }
      });
      return node;
    }; })();`;
  try {
    const p = await b.open(null, { name: 'game', first: true });
    await p.send('Page.addScriptToEvaluateOnNewDocument', { source: listen });
    await p.goto(server.base + 'nimbrel.html');
    await p.waitLog('timing', 60000);
    await sleep(1000);
    await p.tap(...PLAY);
    await sleep(2500);
    const playing = await p.eval('[window.__peak, window.__blocks, Module.SDL2.audioContext.state]');
    t.check(playing[0] > 0.01 && playing[2] === 'running', 'a battle is heard while the tab shows', JSON.stringify(playing));
    await p.eval(hide(true));
    await sleep(300);
    await p.eval('window.__peak = 0, window.__blocks = 0');
    await sleep(1500);
    const hidden = await p.eval('[window.__peak, window.__blocks, Module.SDL2.audioContext.state]');
    t.check(hidden[0] === 0 && hidden[2] === 'suspended', 'a hidden tab is silent, its sound suspended', JSON.stringify(hidden));
    await p.eval(hide(false));
    await sleep(1500);
    const back = await p.eval('[window.__peak, window.__blocks, Module.SDL2.audioContext.state]');
    t.check(back[1] > 0 && back[2] === 'running', 'the sound comes back when the tab shows', JSON.stringify(back));
  } finally { await b.close(); }
}

// A notch of 47 px and a home bar of 34 px: the game's picture, and so its HUD, stays clear.
async function safeAreas(t, { server, out }) {
  const b = await Browser.launch({ log: (s) => t.log(s) });
  try {
    const p = await b.open(null, { name: 'game', first: true, scale: 2 });
    await p.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34 } });
    await p.goto(server.base + 'nimbrel.html');
    await p.waitLog('timing', 60000);
    await sleep(1500);
    const r = await p.eval("(() => { const r = Module.canvas.getBoundingClientRect(); return [r.top, r.bottom, innerHeight, Module.canvas.height]; })()");
    t.check(r[0] >= 47 && r[1] <= r[2] - 34, 'the game is drawn clear of the notch and the home bar', JSON.stringify(r));
    t.check(r[3] === Math.round((r[1] - r[0]) * 2), 'the canvas keeps the screen\'s pixel size inside the safe area', JSON.stringify(r));
    await p.shot(join(out, 'safe-areas.png'));
  } finally { await b.close(); }
}

// Sideways on a phone: a screen that says to turn it over the paused, silent game; upright again,
// the game goes on. A desktop window wider than tall is no phone held sideways.
async function sideways(t, { server, out }) {
  const b = await Browser.launch({ log: (s) => t.log(s) });
  try {
    const p = await b.open(server.base + 'nimbrel.html', { name: 'phone', first: true });
    await p.waitLog('timing', 60000);
    await sleep(1000);
    await p.tap(...PLAY);
    await sleep(1500);
    await p.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 1, mobile: true });
    await p.waitLog('page paused: sideways', 5000).catch(() => null);
    await sleep(500);
    t.check(await p.eval(shown('sideways')) && (await p.eval("document.getElementById('sideways').textContent")).includes('Turn your phone'),
      'a phone held sideways shows the turn-your-phone screen');
    t.check(await p.eval("pause.reasons.has('sideways') && Module.SDL2.audioContext.state === 'suspended'"),
      'the game under it is paused and silent');
    await p.shot(join(out, 'sideways.png'));
    await p.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 1, mobile: true });
    await p.waitLog('page playable after sideways', 5000).catch(() => null);
    await sleep(300);
    t.check(!(await p.eval(shown('sideways'))) && await p.eval('pause.reasons.size === 0'), 'upright again, the game goes on');
  } finally { await b.close(); }
  const desk = await Browser.launch({ log: (s) => t.log(s) });
  try {
    const d = await desk.open(server.base + 'nimbrel.html', { name: 'desktop', width: 1280, height: 800, mobile: false, first: true });
    await d.waitLog('timing', 60000);
    t.check(!(await d.eval(shown('sideways'))) && await d.eval('pause.reasons.size === 0'), 'a wide desktop window is not told to turn');
  } finally { await desk.close(); }
}

// --fullscreen before any tap waits for one, with no error; a phone's first tap goes full screen.
async function fullscreen(t, { server }) {
  const b = await Browser.launch({ log: (s) => t.log(s) });
  try {
    const p = await b.open(server.base + 'nimbrel.html?arg=--fullscreen', { name: 'phone', first: true });
    await p.waitLog('timing', 60000);
    await sleep(1500);
    t.check(p.exceptions.length === 0 && !p.lines.some((l) => /Permissions check failed|user gesture/.test(l.text)),
      '--fullscreen before a tap throws nothing', p.exceptions.join('; '));
    await p.tap(...PLAY);
    await sleep(1000);
    t.check(await p.eval('!!document.fullscreenElement'), 'the first tap on a phone goes full screen');
    t.check(p.exceptions.length === 0, 'no page error after the tap', p.exceptions.join('; '));
  } finally { await b.close(); }
}

// A new build on the server: the next start that reaches it shows it, and the start after that
// without a network is that build too, with its own script; once the game stops drawing (a hidden
// tab), the new build's worker takes over and the old build's files are let go.
async function newBuild(t, { build }) {
  const dir = mkdtempSync(join(tmpdir(), 'nimbrel-build-'));
  for (const f of readdirSync(build)) if (/^(nimbrel\.(html|js|wasm|data|webmanifest)|sw\.js|favicon\.ico|icon-.*\.png)/.test(f)) cpSync(join(build, f), join(dir, f));
  const server = new Server(dir);
  await server.start();
  const b = await Browser.launch({ log: (s) => t.log(s) });
  try {
    const p = await b.open(server.base + 'nimbrel.html', { name: 'game', first: true });
    await p.waitLog('timing', 60000);
    await p.waitFor('navigator.serviceWorker.controller !== null', 30000);
    const firstCache = await p.eval('caches.keys().then((k) => k.join())');
    // The next build: another page, a script of another content (so another name), another worker.
    const script = readFileSync(join(dir, 'nimbrel.js'), 'utf8') + '\nwindow.nextBuildScript = true;\n';
    writeFileSync(join(dir, 'nimbrel.js'), script);
    const hash = createHash('sha256').update(script).digest('hex').slice(0, 16);
    const page = readFileSync(join(dir, 'nimbrel.html'), 'utf8')
      .replace('<title>Nimbrel</title>', '<title>Nimbrel</title><meta name="next-build" content="yes">')
      .replace(/("nimbrel\.js": ")\w+"/, `$1${hash}"`).replace(/nimbrel\.js\?v=\w+/, `nimbrel.js?v=${hash}`);
    writeFileSync(join(dir, 'nimbrel.html'), page);
    writeFileSync(join(dir, 'sw.js'), readFileSync(join(dir, 'sw.js'), 'utf8').replace(/const BUILD = "\w+";/, 'const BUILD = "next";')
      .replace(/nimbrel\.js\?v=\w+/, `nimbrel.js?v=${hash}`));
    for (const f of ['nimbrel.html', 'nimbrel.js', 'sw.js']) for (const c of ['.br', '.gz']) rmSync(join(dir, f + c), { force: true });
    const next = "!!document.querySelector('meta[name=next-build]') && window.nextBuildScript === true";
    await p.goto(server.base + 'nimbrel.html');
    await p.waitLog('timing', 60000);
    t.check(await p.eval(next), 'the next start shows the new build');
    await sleep(1000);

    await server.stop();
    await p.goto(server.base + 'nimbrel.html');
    const offline = await p.waitLog('timing', 60000).catch(() => null);
    t.check(!!offline && await p.eval(next), 'the start after it, without a network, is the new build with its own script');
    await server.start();

    await p.goto(server.base + 'nimbrel.html');
    await p.waitLog('timing', 60000);
    await p.eval(hide(true));
    const took = await p.waitFor("caches.keys().then((k) => k.join() === 'nimbrel-next')", 30000).then(() => true, () => false);
    t.check(took, 'with the game stopped, the new build\'s worker keeps its files and the old ones go',
      `before ${firstCache}, now ${await p.eval('caches.keys().then((k) => k.join())')}`);
  } finally {
    await b.close();
    await server.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}

export const tests = { installable, newBuild, hiddenSilent, safeAreas, sideways, fullscreen };
