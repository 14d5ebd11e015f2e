// The web build's benchmark: page load to the first painted frame in headless Chromium, what
// a first visit transfers (with brotli, with gzip, uncompressed), and the program's wake-ups
// while idle.
//   node bench/web/measure.mjs SITE [LOADS]
// Exits 1 when a goal is missed, 0 otherwise.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { startServer } from '../../web/serve.mjs';
import { launchBrowser } from '../../web/test/browser.mjs';
import { firstVisit } from '../../web/test/visit.mjs';

const site = process.argv[2];
const loads = Number(process.argv[3] || 20);
const fontFile = process.env.EMBEDDED_FONT_FILE ||
                 'build/web/twirly/platform/fonts/DejaVuSans-cp850.ttf';
const goals = { firstFrameMs: 110, transferBytes: { brotli: 140_000, gzip: 160_000 } };
let sizesMissed = false;

const kb = (n) => `${(n / 1000).toFixed(1)} KB`;
const gz = (data) => gzipSync(data, { level: 9 }).length;

const server = await startServer(site);
const browser = await launchBrowser();

// Sizes: what a first visit transfers, as the server sends it to a browser that takes brotli,
// one that takes gzip, and from a server that compresses nothing.
const fetched = new Set();
console.log('what a first visit transfers (bodies as sent, KB of 1000 bytes):');
for (const [name, acceptEncoding] of [['brotli', 'gzip, deflate, br'], ['gzip', 'gzip, deflate'],
                                      ['none', 'identity']]) {
  const files = await firstVisit(browser, server.url, acceptEncoding);
  files.forEach((f) => fetched.add(f.path));
  const total = files.reduce((sum, f) => sum + f.body, 0);
  const goal = goals.transferBytes[name];
  console.log(`  ${name.padEnd(8)} ${kb(total).padStart(9)}   ` +
              files.map((f) => `${f.path} ${kb(f.body)}`).join(', ') +
              (goal ? `   goal: at most ${kb(goal)}` : ''));
  if (goal && total > goal) sizesMissed = true;
}
const others = readdirSync(site).filter((name) => !fetched.has(name) &&
                                                 !/\.(br|gz)$/.test(name)).sort();
if (others.length)
  console.log(`  in the site but not fetched by a first visit: ${others.join(', ')}`);
const font = readFileSync(fontFile);
const wasm = readFileSync(join(site, readdirSync(site).find((n) => n.endsWith('.wasm'))));
// The linker drops runs of zero bytes from data, so look for a stretch of the font without any.
let probe = 0;
while (probe + 64 < font.length && font.subarray(probe, probe + 64).includes(0))
  probe += 64;
const fontLinked = wasm.indexOf(font.subarray(probe, probe + 64)) >= 0;
console.log(`  the font (${fontFile.split('/').pop()}): ${kb(font.length)}, gzip -9 ` +
            `${kb(gz(font))}, ` + (fontLinked ? 'inside the .wasm' : 'not found inside the .wasm'));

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
const ok = median <= goals.firstFrameMs && !sizesMissed &&
           /: 0 wake-ups of the program, 0 timers/.test(idleReport);
console.log(ok ? 'all goals met' : 'GOALS MISSED');
process.exitCode = ok ? 0 : 1;
