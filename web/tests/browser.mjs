// A small DevTools client for the browser tests that need more than one tab, a browser killed
// mid-write, a stopped server or a throttled network. Every wait is bounded.
import { execFileSync, spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync, appendFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const WS = typeof WebSocket !== 'undefined' ? WebSocket : (() => {
  // Else the ws package: from NIMBREL_WS_DIR/node_modules, NODE_PATH or Debian's node-ws.
  const require = createRequire(join(process.env.NIMBREL_WS_DIR ?? process.cwd(), 'x.js'));
  for (const name of ['ws', '/usr/share/nodejs/ws', '/usr/lib/nodejs/ws']) {
    try { return require(name); } catch { /* next */ }
  }
  return null;
})();
if (!WS) {
  console.error('no WebSocket client: use node 22+, node 20.10+ with --experimental-websocket, or Debian\'s node-ws');
  process.exit(2);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const within = (ms, what, promise) => Promise.race([promise, sleep(ms).then(() => {
  throw new Error(`${what}: no answer in ${ms} ms`);
})]);

// One Chromium with its own profile folder; `open` gives pages (tabs).
export class Browser {
  static async launch({ profile, log, width = 390, height = 844 } = {}) {
    const b = new Browser();
    b.ownProfile = !profile;
    b.profile = profile ?? mkdtempSync(join(tmpdir(), 'nimbrel-browser-'));
    b.log = log ?? (() => {});
    const asRoot = process.getuid?.() === 0;
    b.proc = spawn(process.env.CHROMIUM ?? 'chromium', [
      '--headless=new', ...(asRoot ? ['--no-sandbox'] : []), '--use-gl=swiftshader',
      '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-first-run',
      '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-quic', '--autoplay-policy=no-user-gesture-required',
      `--user-data-dir=${b.profile}`, `--window-size=${width},${height}`,
      '--remote-debugging-port=0', 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    const url = await within(20000, 'chromium start', new Promise((ok, no) => {
      b.proc.stderr.on('data', (d) => {
        stderr += d;
        const m = stderr.match(/DevTools listening on (ws:\/\/\S+)/);
        if (m) ok(m[1]);
      });
      b.proc.on('exit', (code) => no(new Error(`chromium exited (${code}): ${stderr.slice(-1000)}`)));
    }));
    b.ws = new WS(url);
    await within(10000, 'DevTools connection', new Promise((ok, no) => {
      b.ws.addEventListener('open', ok);
      b.ws.addEventListener('error', no);
    }));
    b.nextId = 1;
    b.pending = new Map();
    b.listeners = new Set();
    b.ws.addEventListener('message', (ev) => {
      const msg = JSON.parse(ev.data);
      if (msg.id && b.pending.has(msg.id)) {
        const { ok, no } = b.pending.get(msg.id);
        b.pending.delete(msg.id);
        msg.error ? no(new Error(JSON.stringify(msg.error))) : ok(msg.result);
      } else if (msg.method) {
        for (const l of b.listeners) l(msg);
      }
    });
    b.ws.addEventListener('close', () => {
      for (const { no } of b.pending.values()) no(new Error('DevTools connection closed'));
      b.pending.clear();
    });
    return b;
  }

  send(method, params = {}, session) {
    return within(30000, method, new Promise((ok, no) => {
      const id = this.nextId++;
      this.pending.set(id, { ok, no });
      this.ws.send(JSON.stringify({ id, method, params, sessionId: session }));
    }));
  }

  // A new tab (or the first, blank one) at url, with a phone's screen unless told otherwise.
  async open(url, { width = 390, height = 844, scale = 1, mobile = true, name = 'tab', first = false } = {}) {
    let targetId;
    if (first) {
      const { targetInfos } = await this.send('Target.getTargets');
      targetId = targetInfos.find((t) => t.type === 'page').targetId;
    } else {
      ({ targetId } = await this.send('Target.createTarget', { url: 'about:blank' }));
    }
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId, name);
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile });
    if (mobile) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    if (url) await page.goto(url);
    return page;
  }

  // Gone at once, as when the system kills it: nothing of the page runs.
  async kill() {
    try { process.kill(this.proc.pid, 'SIGKILL'); } catch { /* gone already */ }
    await within(5000, 'chromium exit', new Promise((ok) => {
      if (this.proc.exitCode !== null || this.proc.signalCode !== null) ok();
      else this.proc.once('exit', ok);
    })).catch(() => {});
  }

  async close() {
    await this.send('Browser.close').catch(() => {});
    await within(5000, 'chromium exit', new Promise((ok) => {
      if (this.proc.exitCode !== null || this.proc.signalCode !== null) ok();
      else this.proc.once('exit', ok);
    })).catch(() => this.kill());
    if (this.ownProfile) rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, targetId, session, name) {
    Object.assign(this, { browser, targetId, session, name, lines: [], exceptions: [] });
    this.navigatedAt = Date.now();
    browser.listeners.add((msg) => {
      if (msg.sessionId !== session) return;
      if (msg.method === 'Runtime.consoleAPICalled') {
        const text = msg.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
        this.lines.push({ t: Date.now(), text });
        browser.log(`${name} console ${text}`);
      } else if (msg.method === 'Runtime.exceptionThrown') {
        const d = msg.params.exceptionDetails;
        const text = d.exception?.description ?? d.text;
        this.exceptions.push(text);
        browser.log(`${name} exception ${text}`);
      }
    });
  }

  send(method, params) { return this.browser.send(method, params, this.session); }

  async goto(url) {
    this.lines.length = 0;
    this.navigatedAt = Date.now();
    await this.send('Page.navigate', { url });
  }

  // The first console line of this load containing text; its ms after the navigation.
  async waitLog(text, timeoutMs = 30000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const hit = this.lines.find((l) => l.text.includes(text));
      if (hit) return { ms: hit.t - this.navigatedAt, text: hit.text };
      if (Date.now() > until) throw new Error(`${this.name}: no "${text}" in ${timeoutMs} ms`);
      await sleep(10);
    }
  }

  async eval(expr) {
    const r = await this.send('Runtime.evaluate', { expression: expr, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${this.name}: ${expr}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result?.value;
  }

  async waitFor(expr, timeoutMs = 10000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      if (await this.eval(expr).catch(() => false)) return;
      if (Date.now() > until) throw new Error(`${this.name}: ${expr} not true in ${timeoutMs} ms`);
      await sleep(25);
    }
  }

  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await sleep(60);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async click(x, y) {
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
      await sleep(30);
    }
  }

  async shot(file, clip) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', ...(clip ? { clip } : {}) });
    writeFileSync(file, Buffer.from(data, 'base64'));
  }

  // A file of the page's file system, as bytes.
  async readFile(path) {
    const b64 = await this.eval(`(() => { const b = FS.readFile(${JSON.stringify(path)});
      let s = ''; for (let i = 0; i < b.length; i++) s += String.fromCharCode(b[i]); return btoa(s); })()`);
    return Buffer.from(b64, 'base64');
  }

  // What IndexedDB holds for a path, as bytes (null when nothing), read by the page itself.
  async storedFile(path) {
    const b64 = await this.eval(`new Promise((ok, no) => { const r = indexedDB.open('nimbrel');
      r.onsuccess = () => { const g = r.result.transaction('files').objectStore('files').get(${JSON.stringify(path)});
        g.onsuccess = () => { const b = g.result && g.result.data; if (!b) return ok(null);
          let s = ''; for (let i = 0; i < b.length; i++) s += String.fromCharCode(b[i]); ok(btoa(s)); };
        g.onerror = () => no(g.error); };
      r.onerror = () => no(r.error); })`);
    return b64 === null ? null : Buffer.from(b64, 'base64');
  }

  async close() { await this.browser.send('Target.closeTarget', { targetId: this.targetId }); }
}

// The test's own record: every line to OUT/name.log, and a pass/fail count.
export class Report {
  constructor(out, name) {
    mkdirSync(out, { recursive: true });
    this.out = out;
    this.file = join(out, name + '.log');
    writeFileSync(this.file, '');
    this.t0 = Date.now();
    this.failed = 0;
    this.figures = {};
  }
  log(s) { appendFileSync(this.file, `[${((Date.now() - this.t0) / 1000).toFixed(3)}] ${s}\n`); }
  check(ok, what, detail = '') {
    const line = `web test ${ok ? 'ok' : 'FAILED'}: ${what}${detail ? ' (' + detail + ')' : ''}`;
    console.log(line);
    this.log(line);
    if (!ok) this.failed++;
    return ok;
  }
  figure(name, value) { this.figures[name] = value; this.log(`figure ${name} ${JSON.stringify(value)}`); }
}

// A server that can be stopped and started again on the same port (the offline test).
export class Server {
  constructor(dir) { this.dir = resolve(dir); this.port = 0; }
  async start() {
    this.proc = spawn('python3', [resolve('web/serve.py'), String(this.port), this.dir], { stdio: ['ignore', 'pipe', 'inherit'] });
    const line = await within(10000, 'server start', new Promise((ok, no) => {
      let text = '';
      this.proc.stdout.on('data', (d) => { text += d; if (text.includes('\n')) ok(text.split('\n')[0]); });
      this.proc.on('exit', (code) => no(new Error('the server exited: ' + code)));
    }));
    this.base = line.replace(/nimbrel\.html$/, '');
    this.port = Number(new URL(this.base).port);
  }
  async stop() {
    if (!this.proc || this.proc.exitCode !== null) return;
    this.proc.kill('SIGKILL');
    await within(5000, 'server stop', new Promise((ok) => this.proc.once('exit', ok))).catch(() => {});
  }
}

// The value of a key in a settings file (bytes), read with Python's sqlite3.
export function setting(bytes, key) {
  if (!bytes) return null;
  const f = join(tmpdir(), `nimbrel-setting-${process.pid}-${Math.random().toString(36).slice(2)}.db`);
  writeFileSync(f, bytes);
  try {
    return execFileSync('python3', ['-c', 'import sqlite3, sys\nr = sqlite3.connect(sys.argv[1]).execute("select value from settings where key = ?", (sys.argv[2],)).fetchone()\nprint("" if r is None else r[0])', f, key]).toString().trim();
  } finally { rmSync(f, { force: true }); }
}

