// The web build's benchmark: page load to the first painted frame in headless Chromium, what
// the page transfers (raw and gzip-compressed), and the program's wake-ups while idle.
//   node bench/web/measure.mjs SITE [LOADS]
// Exits 1 when a goal is missed, 0 otherwise.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { startServer } from '../../web/serve.mjs';
import { launchBrowser } from '../../web/test/browser.mjs';

const site = process.argv[2];
const loads = Number(process.argv[3] || 20);
const fontFile = process.env.EMBEDDED_FONT_FILE ||
                 'build/web/twirly/platform/fonts/DejaVuSans-cp850.ttf';
const goals = { firstFrameMs: 110, compressedBytes: 160 * 1024 };

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const gz = (data) => gzipSync(data, { level: 9 }).length;

const server = await startServer(site);
const browser = await launchBrowser();

// Sizes: what one load of the page fetches, as the browser asks for it.
const fetched = new Map(); // path -> bytes
{
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const page = await context.newPage();
  const bodies = [];
  page.on('response', (response) => {
    const path = new URL(response.url()).pathname.replace(/^\//, '') || 'index.html';
    if (response.url().startsWith(server.url))
      bodies.push(response.body().then((body) => fetched.set(path, body), () => {}));
  });
  await page.goto(server.url);
  await page.waitForFunction(() => window.twirlyFirstPaint !== undefined, null,
                             { timeout: 10000 });
  await Promise.all(bodies);
  await context.close();
}
console.log('what the page transfers (raw / gzip -9):');
let raw = 0, compressed = 0;
for (const [name, data] of [...fetched].sort()) {
  raw += data.length;
  compressed += gz(data);
  console.log(`  ${name.padEnd(24)} ${kb(data.length).padStart(10)} / ${kb(gz(data)).padStart(10)}`);
}
console.log(`  ${'all'.padEnd(24)} ${kb(raw).padStart(10)} / ${kb(compressed).padStart(10)}` +
            `   goal: at most ${kb(goals.compressedBytes)} compressed`);
const others = readdirSync(site).filter((name) => !fetched.has(name)).sort();
if (others.length)
  console.log(`  in the site but not fetched by the page: ${others.join(', ')}`);
const font = readFileSync(fontFile);
const wasm = readFileSync(join(site, readdirSync(site).find((n) => n.endsWith('.wasm'))));
// The linker drops runs of zero bytes from data, so look for a stretch of the font without any.
let probe = 0;
while (probe + 64 < font.length && font.subarray(probe, probe + 64).includes(0))
  probe += 64;
const fontLinked = wasm.indexOf(font.subarray(probe, probe + 64)) >= 0;
console.log(`  the font (${fontFile.split('/').pop()}): ${kb(font.length)} / ${kb(gz(font))}, ` +
            (fontLinked ? 'inside the .wasm' : 'not found inside the .wasm'));

// First frame
const times = [], presents = [], starts = [], work = [];
let cold = 0;
let idleReport = '';
try {
  for (let i = 0; i <= loads; i++) {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const page = await context.newPage();
    // The frame on screen: the first animation frame after the first present.
    await page.addInitScript(() => {
      window.addEventListener('twirly-first-paint', () =>
        requestAnimationFrame(() => { window.twirlyFirstFrame = performance.now(); }));
    });
    if (i === loads) {
      // Count every timer and animation frame the page asks for once it is idle.
      await page.addInitScript(() => {
        window.timerCalls = 0;
        for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
          const original = window[name].bind(window);
          window[name] = (...args) => { window.timerCalls++; return original(...args); };
        }
      });
    }
    await page.goto(server.url);
    await page.waitForFunction(() => window.twirlyFirstFrame !== undefined, null,
                               { timeout: 10000 });
    const [presented, shown, started] = await page.evaluate(() => [window.twirlyFirstPaint,
                                                                   window.twirlyFirstFrame,
                                                                   window.twirlyHost.started]);
    if (i === 0) cold = shown;
    if (i > 0 || loads === 0) { // the first load warms the caches (compiled code, files)
      times.push(shown);
      presents.push(presented);
      starts.push(started);
      work.push(presented - started);
    }
    if (i === loads) {
      await page.waitForFunction(() => window.twirlyHost.waiting, null, { timeout: 5000 });
      const before = await page.evaluate(() => [window.twirlyHost.wakeups, window.timerCalls]);
      await page.waitForTimeout(3000);
      const after = await page.evaluate(() => [window.twirlyHost.wakeups, window.timerCalls]);
      const wakeups = after[0] - before[0], timers = after[1] - before[1];
      idleReport = `idle for 3 s after the first frame: ${wakeups} wake-ups of the program, ` +
                   `${timers} timers or animation frames asked for   goal: 0`;
      // One key press wakes it exactly as often as it has input.
      await page.keyboard.press('Shift');
      await page.waitForFunction(() => window.twirlyHost.waiting &&
                                       window.twirlyHost.queue.length === 0);
      const afterKey = await page.evaluate(() => window.twirlyHost.wakeups);
      idleReport += `\n  a key press (down and up) woke it ${afterKey - after[0]} time(s)`;
    }
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
const spread = (list) => {
  list.sort((a, b) => a - b);
  return `median ${list[Math.floor(list.length / 2)].toFixed(1)} ms, min ${list[0].toFixed(1)}, ` +
         `max ${list[list.length - 1].toFixed(1)}`;
};
console.log(`navigation to the program's start (page, script, WebAssembly loaded) over ` +
            `${starts.length} loads: ${spread(starts)}`);
console.log(`the program's start to its first complete picture on the canvas: ${spread(work)}`);
console.log(`navigation to the first complete picture on the canvas: ${spread(presents)}`);
console.log(`navigation to that frame on screen (next animation frame): ${spread(times)}` +
            `   goal: within ${goals.firstFrameMs} ms`);
console.log(`  the very first load, with the browser's caches cold: ${cold.toFixed(1)} ms`);
const median = times[Math.floor(times.length / 2)];
console.log(idleReport);
const ok = median <= goals.firstFrameMs && compressed <= goals.compressedBytes &&
           /: 0 wake-ups of the program, 0 timers/.test(idleReport);
console.log(ok ? 'all goals met' : 'GOALS MISSED');
process.exitCode = ok ? 0 : 1;
