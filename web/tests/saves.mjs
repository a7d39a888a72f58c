// The saves in the browser: one tab plays, a stale tab never writes over a newer one, a commit
// lands before a killed browser or a closed tab goes, and failing storage is told plainly.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Browser, setting, sleep } from './browser.mjs';

const DB = '/libsdl/nimbrel/nimbrel/settings.db';
const PLAY = [195, 584];   // the PLAY button on a 390 x 844 phone
const shown = (id) => `getComputedStyle(document.getElementById('${id}')).display !== 'none'`;
const hide = (hidden) => `Object.defineProperty(document, 'visibilityState', {value: '${hidden ? 'hidden' : 'visible'}', configurable: true});
  Object.defineProperty(document, 'hidden', {value: ${hidden}, configurable: true});
  document.dispatchEvent(new Event('visibilitychange')), 'ok'`;

// What IndexedDB holds, read from a page of the site that is not the game.
async function stored(b, base, key) {
  const p = await b.open(base + 'favicon.ico', { name: 'reader' });
  try { return setting(await p.storedFile(DB), key); } finally { await p.close(); }
}

async function startGame(b, base, name, first = false) {
  const p = await b.open(base + 'nimbrel.html', { name, first });
  await p.waitLog('timing', 60000);
  await sleep(1200);
  return p;
}

// Two tabs with Web Locks: the second asks, and playing there hands the game over.
async function tabs(t, { server }) {
  const b = await Browser.launch({ log: (s) => t.log(s) });
  try {
    const a = await startGame(b, server.base, 'A', true);
    await a.tap(...PLAY);
    await sleep(2500);
    t.check(await stored(b, server.base, 'Energy') === '98', 'tab A: PLAY paid 2 energy and it is stored');
    const second = await b.open(server.base + 'nimbrel.html', { name: 'B' });
    await second.waitLog('elsewhere the game is open', 30000);
    await sleep(1500);
    t.check(await second.eval(shown('elsewhere')) &&
      (await second.eval("document.getElementById('elsewhere-title').textContent")).includes('open in another tab'),
      'a second tab says the game is open in another tab');
    t.check(!second.lines.some((l) => l.text.startsWith('timing')), 'the second tab does not start the game by itself');
    t.check(await a.eval('files.claimed && !files.stopped'), 'the first tab plays on meanwhile');

    await second.eval("document.getElementById('play-here').click(), 'ok'");
    await a.waitLog('elsewhere stopped: handover', 10000);
    await second.waitLog('timing', 60000);
    t.check(true, 'playing in the second tab stops the first');
    t.check(await a.eval(shown('elsewhere')) &&
      (await a.eval("document.getElementById('elsewhere-title').textContent")).includes('now playing in another tab'),
      'the first tab says the game went to the other tab');
    t.check(setting(await second.readFile(DB), 'Energy') === '98', 'the second tab plays on from the first one\'s progress');

    // The stale tab tries to write anyway (as if the lock had failed): refused by the owner check.
    await a.eval("files.stopped = false; FS.writeFile('/libsdl/nimbrel/nimbrel/stale', 'old'); files.persist(), 'ok'");
    await a.waitLog('storage refused', 5000).catch(() => null);
    const reader = await b.open(server.base + 'favicon.ico', { name: 'reader' });
    t.check(await reader.storedFile('/libsdl/nimbrel/nimbrel/stale') === null, 'a write from the stale tab never lands');
    await reader.close();
    t.check(a.exceptions.length === 0 && second.exceptions.length === 0, 'no page error in either tab', [...a.exceptions, ...second.exceptions].join('; '));
  } finally { await b.close(); }
}

// Without Web Locks or BroadcastChannel (older browsers) the owner check alone keeps a stale
// tab from writing: the tab that loaded last owns the saves.
async function tabsWithoutLocks(t, { server }) {
  const b = await Browser.launch({ log: (s) => t.log(s) });
  const strip = "Object.defineProperty(Navigator.prototype, 'locks', {value: undefined}); delete window.BroadcastChannel;";
  try {
    const blank = await b.open(null, { name: 'A', first: true });
    await blank.send('Page.addScriptToEvaluateOnNewDocument', { source: strip });
    await blank.goto(server.base + 'nimbrel.html');
    await blank.waitLog('timing', 60000);
    const a = blank;
    await sleep(1000);
    const second = await b.open(null, { name: 'B' });
    await second.send('Page.addScriptToEvaluateOnNewDocument', { source: strip });
    await second.goto(server.base + 'nimbrel.html');
    await second.waitLog('timing', 60000);
    await sleep(1200);
    await second.tap(...PLAY);
    await sleep(2500);
    // Read through tab B: a new tab would hide the others, and B would save again.
    t.check(setting(await second.storedFile(DB), 'Energy') === '98', 'tab B: PLAY paid 2 energy and it is stored');
    // Tab A, still at 100 energy, is hidden and shown: it would save its old copy.
    await a.eval(hide(true));
    await sleep(300);
    await a.eval(hide(false));
    await a.waitLog('storage refused', 5000).catch(() => null);
    await sleep(500);
    t.check(setting(await second.storedFile(DB), 'Energy') === '98', 'the stale tab did not write its older copy over it');
    t.check(await a.eval(shown('elsewhere')), 'the stale tab stops and says the game is played elsewhere');
  } finally { await b.close(); }
}

// A browser killed 50 ms after PLAY keeps the 2 energy.
async function killAfterPlay(t, { server }) {
  const profile = mkdtempSync(join(tmpdir(), 'nimbrel-kill-'));
  try {
    let b = await Browser.launch({ profile, log: (s) => t.log(s) });
    const p = await startGame(b, server.base, 'game', true);
    await p.tap(...PLAY);
    await sleep(50);
    await b.kill();
    b = await Browser.launch({ profile, log: (s) => t.log(s) });
    const energy = await stored(b, server.base, 'Energy');
    t.check(energy === '98', 'a browser killed 50 ms after PLAY kept the 2 energy', 'Energy ' + energy);
    await b.close();
  } finally { rmSync(profile, { recursive: true, force: true }); }
}

// A tab closed, or left for another page, while shown: its absence point is the moment it went,
// not its start. Chromium tells a closing tab it is hidden first; a page left is told nothing but
// pagehide.
async function closedTab(t, { server }) {
  for (const how of ['closed', 'left']) {
    const b = await Browser.launch({ log: (s) => t.log(s) });
    try {
      const p = await startGame(b, server.base, 'game', true);
      await sleep(8000);
      const goneAt = Date.now();
      if (how === 'closed') await p.close();
      else await p.goto('about:blank');
      await sleep(1500);
      const point = Date.parse(await stored(b, server.base, 'LastSessionTime'));
      t.check(Math.abs(point - goneAt) <= 2000, `a tab ${how} while shown saved its absence point as it went`,
        `point ${new Date(point).toISOString()}, gone ${new Date(goneAt).toISOString()}`);
    } finally { await b.close(); }
  }
}

// Storage that is full, blocked or silent: the game plays on, and the player reads why in plain
// words, can dismiss it, and sees it go when saving works again.
async function storageFails(t, { server }) {
  const cases = [
    { name: 'a 2,000-byte quota', quota: 2000, recovers: true, says: 'no more room' },
    { name: 'a 20,000-byte quota', quota: 20000, recovers: true, says: 'no more room' },
    { name: 'site data blocked', script: "Object.defineProperty(window, 'indexedDB', {get() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); }});", says: 'keeps no data' },
    { name: 'IndexedDB that never answers', script: 'IDBFactory.prototype.open = function () { return {}; };', says: 'does not answer' },
  ];
  for (const c of cases) {
    const b = await Browser.launch({ log: (s) => t.log(s) });
    try {
      const p = await b.open(null, { name: c.name, first: true });
      const origin = new URL(server.base).origin;
      if (c.quota) await p.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: c.quota });
      if (c.script) await p.send('Page.addScriptToEvaluateOnNewDocument', { source: c.script });
      await p.goto(server.base + 'nimbrel.html');
      await p.waitLog('timing', 60000);
      await sleep(1200);
      await p.tap(...PLAY);    // a commit to keep
      await p.waitLog('storage failing', 8000).catch(() => null);
      const text = await p.eval("document.getElementById('note-text').textContent");
      t.check(await p.eval(shown('note')) && text.startsWith("Progress can't be saved:") && text.includes(c.says) &&
        !/Error|undefined|transaction/.test(text), `${c.name}: the plain notice`, JSON.stringify(text));
      t.check(await p.eval("document.getElementById('note').getBoundingClientRect().bottom < innerHeight / 2"),
        `${c.name}: the notice leaves the bottom of the screen free`);
      t.check(p.exceptions.length === 0, `${c.name}: no page error`, p.exceptions.join('; '));
      await p.eval("document.getElementById('note-close').click(), 'ok'");
      t.check(!(await p.eval(shown('note'))), `${c.name}: the notice can be dismissed`);
      if (c.recovers) {
        await p.send('Storage.overrideQuotaForOrigin', { origin });
        await p.waitLog('storage saving works again', 20000).catch(() => null);
        t.check(p.lines.some((l) => l.text.includes('saving works again')) && await stored(b, server.base, 'Energy') === '98',
          `${c.name}: with room again the progress is written and the notice cleared`);
      }
    } finally { await b.close(); }
  }
}

// A settings file with some values changed, through Python's sqlite3.
function changed(bytes, values) {
  const f = join(tmpdir(), `nimbrel-change-${process.pid}-${Math.random().toString(36).slice(2)}.db`);
  writeFileSync(f, bytes);
  try {
    execFileSync('python3', ['-c', 'import json, sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\nfor k, v in json.loads(sys.argv[2]).items(): c.execute("update settings set value = ? where key = ?", (v, k))\nc.commit()', f, JSON.stringify(values)]);
    return readFileSync(f);
  } finally { rmSync(f, { force: true }); }
}

// The database the earlier web version's file system kept at /libsdl, as it wrote it: every
// folder and file by path, files with their bytes.
const makeOldSaves = (files) => `new Promise((ok, no) => {
  const r = indexedDB.open('/libsdl', 21);
  r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
  r.onsuccess = () => {
    const tx = r.result.transaction('FILE_DATA', 'readwrite'), s = tx.objectStore('FILE_DATA');
    for (const dir of ['/libsdl', '/libsdl/nimbrel', '/libsdl/nimbrel/nimbrel']) s.put({ timestamp: new Date(), mode: 0o40777 }, dir);
    for (const [path, b64] of Object.entries(${JSON.stringify(files)}))
      s.put({ timestamp: new Date(), mode: 0o100666, contents: Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)) }, path);
    tx.oncomplete = () => { r.result.close(); ok('ok'); };
    tx.onerror = () => no(tx.error);
  };
  r.onerror = () => no(r.error); })`;
const readOldSaves = `new Promise((ok, no) => { const r = indexedDB.open('/libsdl');
  r.onsuccess = () => { const db = r.result, g = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/libsdl/nimbrel/nimbrel/settings.db');
    g.onsuccess = () => { const b = g.result.contents; let s = ''; for (let i = 0; i < b.length; i++) s += String.fromCharCode(b[i]);
      ok({ version: db.version, save: btoa(s) }); db.close(); }; };
  r.onerror = () => no(r.error); })`;
const databases = "indexedDB.databases().then((d) => d.map((x) => x.name).sort().join(','))";

// Someone who played the earlier web version: the first start of this one plays on from their
// level 7, keeps it in its own store, and leaves the old database as it was; a later start does
// not import it again over what was played since.
async function earlierSaves(t, { server, out }) {
  // The save: a fresh game's, made level 7, as the earlier version would have kept it.
  let save;
  const fresh = await Browser.launch({ log: (s) => t.log(s) });
  try {
    const p = await startGame(fresh, server.base, 'fresh', true);
    save = changed(await p.readFile(DB), { GameLevel: '7', Energy: '100' });
    t.check(await p.eval(databases) === 'nimbrel', 'a first start with no earlier saves makes no database of the earlier version',
      await p.eval(databases));
  } finally { await fresh.close(); }
  const log = Buffer.from('{"event":"earlier web version"}\n');
  const b = await Browser.launch({ log: (s) => t.log(s) });
  try {
    const setup = await b.open(server.base + 'favicon.ico', { name: 'setup', first: true });
    await setup.eval(makeOldSaves({ [DB]: save.toString('base64'), '/libsdl/nimbrel/nimbrel/analytics.log': log.toString('base64') }));
    await setup.close();
    const p = await startGame(b, server.base, 'game');
    t.check(p.lines.some((l) => l.text.startsWith('storage imported 2 file(s)')), 'the first start imports the earlier version\'s two files',
      p.lines.filter((l) => l.text.startsWith('storage')).map((l) => l.text).join('; '));
    t.check(setting(await p.readFile(DB), 'GameLevel') === '7', 'the game starts at the earlier level 7');
    await p.shot(join(out, 'earlier-saves.png'));
    t.check(setting(await p.storedFile(DB), 'GameLevel') === '7', 'level 7 is in this version\'s store');
    const keptLog = await p.storedFile('/libsdl/nimbrel/nimbrel/analytics.log');
    t.check(!!keptLog && keptLog.subarray(0, log.length).equals(log), 'the analytics log is in this version\'s store');
    await p.tap(...PLAY);
    await sleep(2500);
    t.check(setting(await p.storedFile(DB), 'Energy') === '98', 'PLAY after the import paid 2 energy and it is stored');

    await p.goto(server.base + 'nimbrel.html');
    await p.waitLog('timing', 60000);
    await sleep(1200);
    t.check(!p.lines.some((l) => l.text.includes('storage imported')), 'the next start imports nothing');
    const now = await p.storedFile(DB);
    t.check(setting(now, 'Energy') === '98' && setting(now, 'GameLevel') === '7', 'the next start plays on from what was played since',
      `Energy ${setting(now, 'Energy')}, GameLevel ${setting(now, 'GameLevel')}`);
    const old = await p.eval(readOldSaves);
    t.check(old.version === 21 && Buffer.from(old.save, 'base64').equals(save), 'the earlier version\'s database is left as it was');
    t.check(p.exceptions.length === 0, 'no page error', p.exceptions.join('; '));
  } finally { await b.close(); }
}

export const tests = { tabs, tabsWithoutLocks, killAfterPlay, closedTab, storageFails, earlierSaves };
