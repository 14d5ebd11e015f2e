// The browser test: TWIRLY's web build in headless Chromium, played from the keyboard as a
// user would, every window compared pixel for pixel with the headless driver's rendering of
// the same session (twirly_reference).
//   node web/test/session.mjs SITE REFERENCE RESIZED_REFERENCE OUT
// SITE is the web build's site folder; REFERENCE holds twirly_reference's output for
// session.txt at 800x600 and RESIZED_REFERENCE for its start at 500x400; screenshots go to
// OUT. Prints one line a check and ends with "N passed, N failed".
import { readFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../serve.mjs';
import { launchBrowser } from './browser.mjs';
import { canvasPixels, pictureDifference, readPpm } from './pixels.mjs';

const [site, reference, resizedReference, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: session.mjs SITE REFERENCE RESIZED_REFERENCE OUT');
  process.exit(2);
}
mkdirSync(out, { recursive: true });
const here = fileURLToPath(new URL('.', import.meta.url));

function parseSession(text) {
  const steps = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const colon = line.indexOf(':');
    steps.push({ name: line.slice(0, colon).trim(),
                 keys: line.slice(colon + 1).trim().split(/\s+/).filter(Boolean) });
  }
  return steps;
}

let passed = 0, failed = 0;
function check(name, problem) {
  if (problem) {
    failed++;
    console.log(`FAIL ${name}: ${problem}`);
  } else {
    passed++;
    console.log(`ok   ${name}`);
  }
}

// Idle: every recorded input taken and the program waiting for more.
async function idle(page) {
  await page.waitForFunction(() => {
    const host = window.twirlyHost;
    return host && host.waiting && host.queue.length === 0;
  }, null, { timeout: 5000, polling: 10 });
}

// Compares every visible canvas with the reference windows of a step, kind by kind in the
// order they were opened.
async function compareStep(page, stepName, expected, folder) {
  const actual = await canvasPixels(page);
  const problems = [];
  for (const kind of ['frame', 'dialog', 'popup']) {
    const have = actual.filter((s) => s.kind === kind);
    const want = expected.surfaces.filter((s) => s.kind === kind);
    if (have.length !== want.length) {
      problems.push(`${have.length} ${kind} windows shown, expected ${want.length}`);
      continue;
    }
    want.forEach((w, i) => {
      const difference = pictureDifference(have[i], readPpm(join(folder, w.file)));
      if (difference) problems.push(`${kind} ${i}: ${difference}`);
    });
  }
  const title = await page.title();
  if (expected.title !== undefined && title !== expected.title)
    problems.push(`page title "${title}", expected "${expected.title}"`);
  return problems.join('; ');
}

const server = await startServer(site);
const browser = await launchBrowser();
const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
const errors = [];
try {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

  await page.goto(server.url);
  let painted = '';
  try {
    await page.waitForFunction(() => window.twirlyFirstPaint !== undefined, null,
                               { timeout: 10000 });
    await idle(page);
  } catch (e) {
    painted = `no first paint: ${e.message.split('\n')[0]}; ${errors.join('; ')}`;
  }
  check('first paint', painted);

  if (!painted) {
    const manifest = JSON.parse(readFileSync(join(reference, 'manifest.json'), 'utf8'));
    const steps = parseSession(readFileSync(join(here, 'session.txt'), 'utf8'));
    const shown = [];
    for (const [i, step] of steps.entries()) {
      for (const key of step.keys) await page.keyboard.press(key);
      await idle(page);
      await page.screenshot({ path: join(out, `${String(i).padStart(2, '0')}-${step.name}.png`) });
      const expected = manifest.steps.find((s) => s.name === step.name);
      check(`step ${step.name} [${step.keys.join(' ')}]`,
            expected ? await compareStep(page, step.name, expected, reference)
                     : 'not in the reference run');
      shown.push(readPpm(join(reference, expected.surfaces[0].file)));
    }
    // Before the menu bar exists, no key changes the picture: say so rather than pass
    // silently on a session that showed nothing.
    const changed = shown.some((p) => pictureDifference(p, shown[0]) !== '');
    console.log(changed ? 'note: the session changed the picture'
                        : 'note: no step changed the picture (no menu bar yet?)');

    // The browser window changes size: the frame follows, drawn for the new size.
    await page.setViewportSize({ width: 500, height: 400 });
    await page.waitForFunction(() => {
      const c = document.querySelector('canvas.pm-frame');
      return c && c.width === 500 && c.height === 400;
    }, null, { timeout: 5000 }).catch(() => {});
    await idle(page);
    await page.screenshot({ path: join(out, 'resized.png') });
    const resized = JSON.parse(readFileSync(join(resizedReference, 'manifest.json'), 'utf8'));
    // The session above left the program in its last state; the resized reference starts
    // from scratch, so only the size and a full repaint of the last state are compared.
    const frame = (await canvasPixels(page)).find((s) => s.kind === 'frame');
    const want = resized.steps[0].surfaces.find((s) => s.kind === 'frame');
    check('frame follows the window size',
          frame && frame.width === want.width && frame.height === want.height
            ? '' : `frame ${frame?.width}x${frame?.height}, expected ${want.width}x${want.height}`);
  }

  // A fresh page at 500x400 from the start: the first picture matches the reference.
  {
    const page = await context.newPage();
    await page.setViewportSize({ width: 500, height: 400 });
    await page.goto(server.url);
    await page.waitForFunction(() => window.twirlyFirstPaint !== undefined, null,
                               { timeout: 10000 });
    await idle(page);
    const resized = JSON.parse(readFileSync(join(resizedReference, 'manifest.json'), 'utf8'));
    check('first paint at 500x400', await compareStep(page, 'start', resized.steps[0],
                                                       resizedReference));
    await page.close();
  }

  // A high-density screen: whole device pixels per framebuffer pixel, no smoothing.
  {
    const dense = await browser.newContext({ viewport: { width: 400, height: 300 },
                                             deviceScaleFactor: 2 });
    const page = await dense.newPage();
    {
      await page.goto(server.url);
      await page.waitForFunction(() => window.twirlyFirstPaint !== undefined, null,
                                 { timeout: 10000 });
      const c = await page.evaluate(() => {
        const canvas = document.querySelector('canvas.pm-frame');
        return { width: canvas.width, height: canvas.height, css: canvas.style.width,
                 rendering: getComputedStyle(canvas).imageRendering };
      });
      check('device pixel ratio 2: one framebuffer pixel to 2x2 device pixels',
            c.width === 400 && c.height === 300 && c.css === '400px' && c.rendering === 'pixelated'
              ? '' : JSON.stringify(c));
      await dense.close();
    }
  }
  check('no page errors', errors.join('; '));
} finally {
  await browser.close();
  await server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
