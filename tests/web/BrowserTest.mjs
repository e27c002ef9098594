// The web build played in a real browser: Debian's headless Chromium driven by playwright-core, a
// phone's portrait screen (360 x 640 CSS pixels at 1.5 device pixels each = 540 x 960) with touch.
// The game writes its trace into its own file system; the test reads it from the page.
//   node BrowserTest.mjs --build DIR --tools DIR --pdsave PATH --out DIR
// Exit status 77 (a skip for CTest) when the web build, the browser or playwright-core is missing.
import { createRequire } from 'module';
import { execFileSync } from 'child_process';
import fs from 'fs';
import http from 'http';
import path from 'path';

const SKIP = 77;
const opt = {};
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const page0 = path.join(opt.build || '', 'powderdash.html');
const browserPath = process.env.PD_CHROMIUM || '/usr/bin/chromium';
function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(SKIP);
}
if (!fs.existsSync(page0)) skip(`no web build at ${page0}; scripts/web --test builds it and runs this test`);
if (!fs.existsSync(browserPath)) skip(`no Chromium at ${browserPath}; scripts/web installs Debian's chromium`);
let chromium;
try {
  chromium = createRequire(path.join(opt.tools, 'node_modules') + '/')('playwright-core').chromium;
} catch (e) {
  skip(`playwright-core is not installed under ${opt.tools}; scripts/web installs it`);
}
const out = opt.out || 'web-test';
fs.mkdirSync(out, { recursive: true });

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ' — ' + detail : ''}`);
  if (!ok) failures++;
  return ok;
}

// --- the page, served from the build folder ---
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const file = path.join(opt.build, path.normalize(new URL(req.url, 'http://x').pathname).replace(/^(\.\.[/\\])+/, ''));
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(data);
  });
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${server.address().port}/powderdash.html`;

const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
const browser = await chromium.launch({ executablePath: browserPath, args });
const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 1.5, hasTouch: true, isMobile: true });
const SCALE = 1.5, HEIGHT = 960;
const css = (x, y) => ({ x: x / SCALE, y: (HEIGHT - y) / SCALE });  // game pixels (origin bottom left) → CSS

// The page's main thread as the browser sees it: every task over 50 ms (the browser's long tasks)
// and the gap between animation frames, so a load that blocks the page shows as one long frame.
const watchMainThread = () => {
  window.pdWatch = { tasks: [], frames: [] };
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.pdWatch.tasks.push([e.startTime, e.duration]);
    }).observe({ type: 'longtask', buffered: true });
  } catch (e) { /* no long-task timing in this browser: the frame gaps still tell */ }
  // The scene of the newest trace line at each animation frame, so a stretch can end at a scene's first frame.
  window.pdWatch.scenes = [];
  const sceneNow = () => {
    try {
      const s = FS.open('/tmp/trace.jsonl', 'r'), size = FS.stat('/tmp/trace.jsonl').size, n = Math.min(size, 4096);
      const bytes = new Uint8Array(n);
      FS.read(s, bytes, 0, n, size - n);
      FS.close(s);
      const m = /"scene":"([^"]*)"[^\n]*\n?$/.exec(new TextDecoder().decode(bytes));
      return m ? m[1] : null;
    } catch (e) { return null; }
  };
  const tick = (t) => {
    window.pdWatch.frames.push(t);
    if (typeof FS !== 'undefined') {
      const scene = sceneNow(), seen = window.pdWatch.scenes;
      if (scene !== null && (!seen.length || seen.at(-1)[1] !== scene)) seen.push([t, scene]);
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
};
// When the page first showed a frame of the scene (performance.now() time), or null.
const sceneShownAt = (page, scene, after = 0) => page.evaluate(([n, a]) => {
  const hit = window.pdWatch.scenes.find(([t, s]) => s === n && t >= a);
  return hit ? hit[0] : null;
}, [scene, after]);
const pageNow = (page) => page.evaluate(() => performance.now());
// The longest main-thread task and the longest gap between two animation frames within [from, to].
async function longest(page, from, to) {
  return page.evaluate(([a, b]) => {
    const w = window.pdWatch;
    let task = 0;
    const gaps = [];
    for (const [start, ms] of w.tasks) if (start + ms >= a && start <= b) task = Math.max(task, ms);
    for (let i = 1; i < w.frames.length; i++) if (w.frames[i] >= a && w.frames[i - 1] <= b) gaps.push(w.frames[i] - w.frames[i - 1]);
    gaps.sort((x, y) => x - y);
    return { task, gap: gaps.at(-1) || 0, median: gaps[gaps.length >> 1] || 0 };
  }, [from, to]);
}
// Read against the median frame of the same stretch: a loaded machine makes every frame long.
const showLongest = (what, l) => console.log(`measure: ${what}: longest main-thread task ${l.task.toFixed(0)} ms, ` +
  `longest gap between animation frames ${l.gap.toFixed(0)} ms (median ${l.median.toFixed(0)} ms)`);

async function open(page, query, fixtures) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (/\[error\]|Aborted|exception/i.test(m.text())) errors.push(m.text()); });
  await page.addInitScript(watchMainThread);
  if (fixtures) await page.addInitScript(fixtures);
  await page.goto(`${base}?${query}`);
  await page.waitForFunction(() => window.powderdash && window.powderdash.ready, null, { timeout: 120000 });
  return errors;
}
const lines = (page) => page.evaluate(() => {
  try { return FS.readFile('/tmp/trace.jsonl', { encoding: 'utf8' }); } catch (e) { return ''; }
}).then((t) => t.trim().split('\n').filter(Boolean).map((l) => JSON.parse(l)));
const last = async (page) => (await lines(page)).at(-1) || {};
async function until(page, what, pred, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  let line = {};
  while (Date.now() < end) {
    line = await last(page);
    if (line.frame && pred(line)) return line;
    await page.waitForTimeout(100);
  }
  check(false, what, `timed out; last frame ${JSON.stringify(line).slice(0, 300)}`);
  return null;
}
const frames = (page, n) => page.evaluate((count) => new Promise((ok) => {
  let left = count;
  const tick = () => (--left <= 0 ? ok() : requestAnimationFrame(tick));
  requestAnimationFrame(tick);
}), n);
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: 1 })) });
}
const shot = (page, name) => page.screenshot({ path: path.join(out, name) });
const TRACE = 'arg=--trace&arg=/tmp/trace.jsonl';

// --- start-up, tap, steer, flick, back ---
const page = await context.newPage();
const errors = await open(page, TRACE);
const sceneList = JSON.parse(await page.evaluate(() => FS.readFile('/content/scenes.json', { encoding: 'utf8' }))).scenes;
const hasMenu = sceneList.includes('MainMenu');
let first = await until(page, 'the first frame runs', () => true);
check(first && first.scene === sceneList[0], 'the page opens the first scene of the list', first && first.scene);
if (hasMenu) {
  const menu = await until(page, 'start-up reaches the main menu', (l) => l.scene === 'MainMenu');
  check(!!menu, 'start-up reaches the main menu');
  showLongest('start-up (page open to the main menu)', await longest(page, 0, await pageNow(page)));
  await page.waitForTimeout(3000);  // the menu panel slides in
  await shot(page, '1-main-menu.png');
  // Play, then the first level of the level list (reference canvas 1080 x 1920, centred buttons).
  const atMenu = (await last(page)).time;
  await page.touchscreen.tap(180, (HEIGHT - (480 + 180 / 2)) / SCALE);
  // The panel slides for 1.5 s of game time: counted in frames, a page at 60 fps tapped mid-slide.
  await until(page, 'the level list slides in', (l) => l.time > atMenu + 1.7, 30000);
  await shot(page, '1b-level-select.png');
  const loadFrom = await pageNow(page);
  await page.touchscreen.tap(180, (HEIGHT - (480 + 380 / 2)) / SCALE);
  const level = await until(page, 'a tap on the first level loads it', (l) => l.scene === sceneList[2], 60000);
  check(!!level, 'taps on Play and the first level enter the level', level && level.scene);
  if (level) {
    // The load itself ends with the level's first frame; the frames after it draw the new scene.
    const shown = (await sceneShownAt(page, sceneList[2], loadFrom)) ?? (await pageNow(page));
    showLongest(`level load (the tap to ${sceneList[2]}'s first frame)`, await longest(page, loadFrom, shown));
    await page.waitForTimeout(1500);
    showLongest(`${sceneList[2]}'s first second after its load`, await longest(page, shown + 1, shown + 1000));
  }
  if (!level) {
    await page.goto(`${base}?${TRACE}&arg=--scene&arg=${sceneList[2]}`);  // the rest still runs
    await page.waitForFunction(() => window.powderdash && window.powderdash.ready);
  }
}
const waiting = await until(page, 'the level waits for the first press', (l) => l.scene !== sceneList[0] && l.scene !== 'MainMenu' && l.levelStarted === false);
await shot(page, '2-level-waiting.png');
await page.touchscreen.tap(180, 320);
const started = await until(page, 'a tap starts the level', (l) => l.levelStarted);
check(!!started && !!waiting, 'a tap enters the level', started ? `frame ${started.frame}` : '');

const cdp = await context.newCDPSession(page);
await until(page, 'the steering slider appears', (l) => l.frame > started.frame + 30, 30000);
const before = await last(page);
const grip = css(270, 115);
await touch(cdp, 'touchStart', [grip]);
for (const x of [300, 340, 380, 400]) { await frames(page, 1); await touch(cdp, 'touchMove', [css(x, 115)]); }
// Waits count the game's own time, never frames or wall time: the test does not hang on the machine's speed.
const held = await last(page);
const steered = await until(page, 'the slider is held for two and a half seconds', (l) => l.time >= held.time + 2.5, 60000) || held;
await shot(page, '3-steering-right.png');
await touch(cdp, 'touchEnd', []);
check(steered.player.horizontal > 0.2, 'a drag to the right moves the steering slider', `horizontal ${steered.player.horizontal}`);
check(steered.player.x > before.player.x + 0.5, 'the rider moves right', `x ${before.player.x.toFixed(2)} → ${steered.player.x.toFixed(2)}`);

// A flick is a swipe inside the scene's swipe time (game time); the move comes one frame after the
// press, so a slow software-drawn frame cannot make it a drag. A slope's bump can leave the rider in
// the air at the moment of the flick, so a player's second or third flick counts too.
let ground = null, peak = -Infinity, flicks = 0;
while (flicks < 3 && !(ground && peak > ground.player.y + 0.5)) {
  flicks++;
  const settle = (await last(page)).time;
  ground = await until(page, 'the rider settles', (l) => l.time >= settle + 0.5, 30000);
  peak = ground.player.y;
  await touch(cdp, 'touchStart', [css(270, 450)]);
  await frames(page, 1);
  await touch(cdp, 'touchMove', [css(270, 650)]);
  await frames(page, 1);
  await touch(cdp, 'touchEnd', []);
  const flicked = (await last(page)).time;
  for (let l = await last(page); l.time < flicked + 1.0; l = await last(page)) { peak = Math.max(peak, l.player.y); await frames(page, 1); }
}
await shot(page, '4-jump.png');
check(peak > ground.player.y + 0.5, 'an upward flick jumps', `y ${ground.player.y.toFixed(2)} → peak ${peak.toFixed(2)} (flick ${flicks})`);

await page.keyboard.press('Escape');
const paused = await until(page, 'the back key pauses', (l) => l.isPaused, 10000);
await shot(page, '5-paused.png');
check(!!paused, 'the back key (Escape) pauses');
await page.keyboard.press('Escape');
await until(page, 'the back key resumes', (l) => !l.isPaused, 10000);
await page.evaluate(() => history.back());
check(!!(await until(page, 'the browser back gesture pauses', (l) => l.isPaused, 10000)), "the browser's back gesture pauses");

// Frame time of the running level at 540 x 960 (software WebGL here), from the page's own clock.
await page.keyboard.press('Escape');
const frameMs = await page.evaluate(() => new Promise((ok) => {
  const times = [];
  const tick = (t) => { times.push(t); if (times.length < 121) requestAnimationFrame(tick); else ok(times); };
  requestAnimationFrame(tick);
}).then((t) => t.slice(1).map((v, i) => v - t[i]).sort((a, b) => a - b)));
console.log(`measure: frame time in the browser at 540x960: median ${frameMs[60].toFixed(1)} ms, 90th percentile ${frameMs[108].toFixed(1)} ms`);
check(errors.length === 0, 'no errors on the page', errors.slice(0, 3).join(' | '));
await page.close();

// --- progress kept across reloads: the autopilot rides the endless level until it has coins ---
const settingsOf = (pg) => pg.evaluate(() => {
  const all = {};
  for (const n of FS.readdir('/data').filter((f) => f.endsWith('.json'))) {
    try {
      const doc = JSON.parse(FS.readFile('/data/' + n, { encoding: 'utf8' }));
      Object.assign(all, doc.entries && typeof doc.entries === 'object' ? doc.entries : doc);
    } catch (e) { /* not a settings file */ }
  }
  return all;
});
const rider = await context.newPage();
await open(rider, `${TRACE}&arg=--scene&arg=${sceneList.at(-1)}&arg=--autopilot`);
const rich = await until(rider, 'the autopilot collects a coin', (l) => l.coins > 0, 180000);
// The phone's browser hides the page before it is closed or killed: the game pauses and writes its
// progress, and the platform stores the data folder while the page still runs.
const syncs = await rider.evaluate(() => window.powderdash.syncs);
await rider.evaluate(() => {
  Object.defineProperty(document, 'hidden', { value: true, configurable: true });
  Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
});
await rider.waitForFunction((n) => window.powderdash.syncs > n, syncs, { timeout: 30000 });
const hidden = await last(rider);
check(hidden.isPaused, 'a hidden page pauses the game, as focus loss does');
await rider.reload();
await rider.waitForFunction(() => window.powderdash && window.powderdash.ready, null, { timeout: 120000 });
const reloaded = await until(rider, 'the reloaded level runs', (l) => l.scene && l.coins !== undefined);
await shot(rider, '6-after-reload.png');
if (rich && reloaded) check(reloaded.coins === hidden.coins && hidden.coins >= rich.coins, 'a reload finds the coin total kept', `${hidden.coins} coins when hidden, ${reloaded.coins} after the reload`);
const kept = await settingsOf(rider);
await rider.reload();
await rider.waitForFunction(() => window.powderdash && window.powderdash.ready, null, { timeout: 120000 });
const now = await settingsOf(rider);
const changed = Object.keys(kept).filter((k) => JSON.stringify(kept[k]) !== JSON.stringify(now[k]));
check(Object.keys(kept).length > 0 && changed.length === 0, 'a second reload finds the settings kept',
  `${Object.keys(kept).join(', ')}; changed or lost: ${changed.join(', ') || 'none'}`);
await rider.close();

// --- a save written by the web build, read by pdsave on the desktop ---
const fixture = fs.readFileSync(new URL('./SaveExample.json', import.meta.url), 'utf8');
const saver = await context.newPage();
await open(saver, 'arg=--scene&arg=SaveExample', `window.powderdashBeforeStart = (FS) => {
  const list = JSON.parse(FS.readFile('/content/scenes.json', { encoding: 'utf8' }));
  list.scenes.push('SaveExample');
  FS.writeFile('/content/scenes.json', JSON.stringify(list));
  FS.writeFile('/content/scenes/SaveExample.json', ${JSON.stringify(fixture)});
};`);
await saver.waitForFunction(() => FS.readdir('/data').some((n) => n.endsWith('.sd')), null, { timeout: 60000 });
await saver.waitForFunction(() => window.powderdash.syncs > 0, null, { timeout: 30000 });
await saver.reload();  // what pdsave reads is what IndexedDB kept, not the page's memory
await saver.waitForFunction(() => window.powderdash && window.powderdash.ready, null, { timeout: 120000 });
const saved = await saver.evaluate(() => FS.readdir('/data').filter((n) => !n.startsWith('.')).map((n) => {
  const st = FS.stat('/data/' + n);
  return FS.isFile(st.mode) ? [n, Array.from(FS.readFile('/data/' + n))] : null;
}).filter(Boolean));
const dataDir = path.join(out, 'data');
fs.rmSync(dataDir, { recursive: true, force: true });
fs.mkdirSync(dataDir, { recursive: true });
for (const [name, bytes] of saved) fs.writeFileSync(path.join(dataDir, name), Buffer.from(bytes));
const sd = saved.map(([n]) => n).filter((n) => n.endsWith('.sd'));
if (check(sd.length > 0, 'the web build wrote a save file that IndexedDB kept', sd.join(', '))) {
  try {
    const verify = execFileSync(opt.pdsave, ['verify', path.join(dataDir, sd[0]), '--data-dir', dataDir], { encoding: 'utf8' });
    const dump = execFileSync(opt.pdsave, ['dump', path.join(dataDir, sd[0]), '--data-dir', dataDir], { encoding: 'utf8' });
    check(/Score1/.test(dump), 'pdsave on the desktop verifies and reads the save', `${verify.trim().split('\n')[0]}; ${dump.trim().replace(/\s+/g, ' ').slice(0, 120)}`);
  } catch (e) {
    check(false, 'pdsave on the desktop reads the save', String(e.stdout || '') + String(e.stderr || e.message));
  }
}
await saver.close();

// --- what the page downloads ---
const sizes = ['powderdash.html', 'powderdash.js', 'powderdash.wasm', 'powderdash.data'].map((f) => [f, fs.statSync(path.join(opt.build, f)).size]);
console.log('measure: download ' + sizes.map(([f, s]) => `${f} ${(s / 1024).toFixed(0)} KiB`).join(', ') +
  `, total ${(sizes.reduce((a, [, s]) => a + s, 0) / 1048576).toFixed(2)} MiB`);

await browser.close();
server.close();
console.log(failures ? `${failures} check(s) failed; screenshots in ${out}` : `all checks passed; screenshots in ${out}`);
process.exit(failures ? 1 : 0);
