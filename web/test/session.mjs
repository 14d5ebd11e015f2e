// The browser test: TWIRLY's web build in headless Chromium, played from the keyboard (and a
// click) as a user would, every window compared pixel for pixel with the headless driver's
// rendering of the same session (twirly_reference).
//   node web/test/session.mjs --site DIR --reference DIR --resized-reference DIR \
//        --probe-site DIR --probe-reference DIR --dense-references DIR --touch-reference DIR
//        --out DIR
// --site is the web build's site folder; --reference holds twirly_reference's output for
// session.txt at 800x600, --resized-reference for its start at 500x400; --probe-site and
// --probe-reference are the text probe's site and text_probe_reference's picture at 640x200;
// --dense-references holds, for device pixel ratios R of 1.25, 1.5, 2 and 3, twirly-R (the
// start and the options dialog on a page of 400x300 CSS pixels) and probe-R (the text probe on
// one of 640x200), rendered at 96 * R dpi. --touch-reference holds its output for
// touch_session.txt on a phone's 1170x2532 device pixels at the page's density there (touch.mjs).
// Screenshots go to --out. Prints one line a check and ends with "N passed, N failed".
import { readFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../serve.mjs';
import { launchBrowser, openDense } from './browser.mjs';
import { canvasPixels, pictureDifference, readPpm } from './pixels.mjs';
import { parseSession } from './session_file.mjs';
import { playTouchSession } from './touch.mjs';
import { checkAccessibility } from './a11y.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const required = ['site', 'reference', 'resized-reference', 'probe-site', 'probe-reference',
                  'dense-references', 'touch-reference', 'out'];
if (required.some((name) => !options[name])) {
  console.error(`usage: session.mjs ${required.map((n) => `--${n} DIR`).join(' ')}`);
  process.exit(2);
}
const { site, reference, out } = options;
const resizedReference = options['resized-reference'];
mkdirSync(out, { recursive: true });
const here = fileURLToPath(new URL('.', import.meta.url));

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

// Waits for a state of the page (`test` true), for as long as a loaded machine may take;
// when it never comes, the error says what was waited for.
const waitSeconds = 30;
async function waitFor(page, what, test, arg = null) {
  try {
    await page.waitForFunction(test, arg, { timeout: waitSeconds * 1000, polling: 10 });
  } catch (e) {
    throw new Error(`timed out after ${waitSeconds} s waiting for ${what}: ${e.message.split('\n')[0]}`);
  }
}

// The same, as a check's problem: empty when the state came.
async function problemWaiting(page, what, test, arg = null) {
  return waitFor(page, what, test, arg).then(() => '', (e) => e.message);
}

// Idle: every recorded input taken and the program waiting for more.
async function idle(page) {
  await waitFor(page, 'the program to take every input and wait for more', () => {
    const host = window.twirlyHost;
    return host && host.waiting && host.queue.length === 0;
  });
}

async function firstPaint(page) {
  await waitFor(page, "the program's first complete picture",
                () => window.twirlyFirstPaint !== undefined);
}

// Opens the program's page at `url` and waits for its first complete picture and for it to be
// idle; page errors are collected.
async function openStarted(page, url) {
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await firstPaint(page);
  await idle(page);
}

// Whether the screen shows each canvas pixel for pixel: every part of a canvas that no canvas
// above it covers must be, in the page's screenshot (device pixels), exactly the canvas's own
// pixels, with no scaling or smoothing on the way. Empty when it does.
async function shownPixelForPixel(page) {
  const shot = (await page.screenshot()).toString('base64');
  return page.evaluate(async (shot) => {
    const image = new Image();
    image.src = `data:image/png;base64,${shot}`;
    await image.decode();
    const board = document.createElement('canvas');
    board.width = image.width;
    board.height = image.height;
    const context = board.getContext('2d');
    context.drawImage(image, 0, 0);
    const screen = context.getImageData(0, 0, board.width, board.height).data;
    const ratio = window.devicePixelRatio;
    const shown = [...document.querySelectorAll('canvas.pm-surface')]
      .filter((c) => c.style.display !== 'none')
      .map((c) => {
        const r = c.getBoundingClientRect();
        return { canvas: c, z: Number(c.style.zIndex) || 0, x: Math.round(r.left * ratio),
                 y: Math.round(r.top * ratio) };
      });
    const problems = [];
    for (const s of shown) {
      const above = shown.filter((o) => o.z > s.z);
      const { width, height } = s.canvas;
      const own = s.canvas.getContext('2d').getImageData(0, 0, width, height).data;
      let differ = 0;
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          const sx = s.x + x, sy = s.y + y;
          if (sx >= board.width || sy >= board.height) continue;
          if (above.some((o) => sx >= o.x && sx < o.x + o.canvas.width && sy >= o.y &&
                                sy < o.y + o.canvas.height)) continue;
          const i = (y * width + x) * 4, j = (sy * board.width + sx) * 4;
          if (own[i] !== screen[j] || own[i + 1] !== screen[j + 1] || own[i + 2] !== screen[j + 2])
            differ++;
        }
      }
      if (differ) problems.push(`${s.canvas.className}: ${differ} pixels differ on the screen`);
    }
    return problems.join('; ');
  }, shot);
}

// Compares every visible canvas with the reference windows of a step, kind by kind in the
// order they were opened; `ratio` is the page's device pixel ratio.
async function compareStep(page, stepName, expected, folder, ratio = 1) {
  const actual = await canvasPixels(page);
  const problems = [];
  for (const kind of ['frame', 'dialog', 'popup']) {
    const have = actual.filter((s) => s.kind === kind);
    const want = expected.surfaces.filter((s) => s.kind === kind);
    if (have.length !== want.length) {
      problems.push(`${have.length} ${kind} windows shown, expected ${want.length}`);
      continue;
    }
    const frame = actual.find((s) => s.kind === 'frame');
    want.forEach((w, i) => {
      const difference = pictureDifference(have[i], readPpm(join(folder, w.file)));
      if (difference) problems.push(`${kind} ${i}: ${difference}`);
      // Placed as the window manager asks, relative to the frame (a framebuffer pixel is a
      // device pixel, `ratio` of them to a CSS pixel).
      const x = Math.round((have[i].left - frame.left) * ratio);
      const y = Math.round((have[i].top - frame.top) * ratio);
      const cssWidth = have[i].width / ratio, cssHeight = have[i].height / ratio;
      if (Math.abs(parseFloat(have[i].cssWidth) - cssWidth) > 0.01 ||
          Math.abs(parseFloat(have[i].cssHeight) - cssHeight) > 0.01)
        problems.push(`${kind} ${i} shown ${have[i].cssWidth} by ${have[i].cssHeight}, ` +
                      `expected ${cssWidth}px by ${cssHeight}px`);
      if (w.x !== undefined && (x !== w.x || y !== w.y))
        problems.push(`${kind} ${i} at (${x}, ${y}) from the frame, expected (${w.x}, ${w.y})`);
    });
  }
  const title = await page.title();
  if (expected.title !== undefined && title !== expected.title)
    problems.push(`page title "${title}", expected "${expected.title}"`);
  return problems.join('; ');
}

// A colour of the program's colour table as [r, g, b].
function programColour(index) {
  const table = readFileSync(join(here, '..', '..', 'twirly', 'platform', 'pmgpi',
                                  'colour_table.h'), 'utf8');
  const rgb = Number(new RegExp(`{${index}, "[^"]*", (0x[0-9A-Fa-f]+)}`).exec(table)[1]);
  return [rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff];
}

// The page after the program has ended: everything outside the notice is the program's pale
// gray, the notice's text black on it, every glyph of it from the built-in font, which came
// from the site. Empty when so.
async function exitLook(page, fontResponses) {
  const problems = [];
  const paleGray = programColour('CLR_PALEGRAY');
  const shot = (await page.screenshot()).toString('base64');
  const seen = await page.evaluate(async ([shot, paleGray]) => {
    const image = new Image();
    image.src = `data:image/png;base64,${shot}`;
    await image.decode();
    const board = document.createElement('canvas');
    board.width = image.width;
    board.height = image.height;
    const context = board.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, board.width, board.height).data;
    const notice = document.getElementById('notice');
    const box = notice.getBoundingClientRect();
    let strayOutside = 0, inkInside = 0, darkest = 255, firstStray;
    for (let y = 0; y < board.height; y++) {
      for (let x = 0; x < board.width; x++) {
        const i = (y * board.width + x) * 4;
        const gray = pixels[i] === paleGray[0] && pixels[i + 1] === paleGray[1] &&
                     pixels[i + 2] === paleGray[2];
        // Smoothed glyph edges may stand a pixel outside the text's box.
        const inside = x >= box.left - 2 && x < box.right + 2 && y >= box.top - 2 &&
                       y < box.bottom + 2;
        if (!inside && !gray && !strayOutside++) firstStray = [x, y, box.bottom];
        if (inside && !gray) inkInside++;
        if (inside) darkest = Math.min(darkest, pixels[i], pixels[i + 1], pixels[i + 2]);
      }
    }
    const style = getComputedStyle(notice);
    return { strayOutside, firstStray, inkInside, darkest, colour: style.color, size: style.fontSize,
             family: style.fontFamily };
  }, [shot, paleGray]);
  if (seen.strayOutside) problems.push(`${seen.strayOutside} pixels outside the notice are not ` +
                                       `pale gray (${paleGray.join(', ')}), the first at ${seen.firstStray}`);
  if (!seen.inkInside || seen.darkest !== 0) problems.push(`the notice's ink: ${seen.inkInside} ` +
                                                           `pixels, the darkest ${seen.darkest}`);
  if (seen.colour !== 'rgb(0, 0, 0)' || seen.size !== '12px')
    problems.push(`the notice in ${seen.colour} at ${seen.size}, not black at 9pt`);
  // What the browser drew each glyph with, as it tells its developer tools.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root } = await cdp.send('DOM.getDocument');
  for (const selector of ['#notice', '#notice a']) {
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    const others = fonts.filter((f) => !f.isCustomFont);
    if (!fonts.length || others.length)
      problems.push(`${selector} drawn in ${JSON.stringify(fonts)}, not only the page's own font`);
  }
  await cdp.detach();
  if (fontResponses.length !== 1) {
    problems.push(`${fontResponses.length} fonts fetched, not one`);
  } else {
    const [font] = fontResponses;
    const file = join(site, new URL(font.url()).pathname);
    const type = (await font.allHeaders())['content-type'];
    if (font.status() !== 200 || type !== 'font/woff2' ||
        !(await font.body()).equals(readFileSync(file)))
      problems.push(`the font came as ${font.status()} ${type}, not the site's ${file}`);
  }
  return problems.join('; ');
}

const server = await startServer(site);
const probeServer = await startServer(options['probe-site']);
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
    await firstPaint(page);
    await idle(page);
  } catch (e) {
    painted = `no first paint: ${e.message.split('\n')[0]}; ${errors.join('; ')}`;
  }
  check('first paint', painted);

  // The tab shows the program's own icon, served as what it is.
  const icon = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="icon"]');
    if (!link) return { problem: 'the page names no icon' };
    const response = await fetch(link.href);
    return { status: response.status, type: response.headers.get('Content-Type'),
             text: await response.text() };
  });
  const iconSource =
    readFileSync(join(here, '..', '..', 'twirly', 'desktop', 'twirly.svg'), 'utf8');
  check('favicon', icon.problem || (icon.status !== 200 ? `status ${icon.status}`
                   : icon.type !== 'image/svg+xml' ? `served as ${icon.type}`
                   : icon.text !== iconSource ? 'not the program icon' : ''));

  if (!painted) {
    const manifest = JSON.parse(readFileSync(join(reference, 'manifest.json'), 'utf8'));
    const steps = parseSession(readFileSync(join(here, 'session.txt'), 'utf8'));
    const shown = [];
    // Each action's update reaches each canvas as one picture, and no canvas is shown
    // before a picture is on it.
    const presentFaults = [];
    const presentsSince = () => page.evaluate(() => {
      const host = window.twirlyHost;
      return { presents: host.presents.splice(0), unpainted: host.shownUnpainted };
    });
    {
      const { presents, unpainted } = await presentsSince();
      if (presents.length !== 1 || unpainted)
        presentFaults.push(`start-up: presents to canvases ${presents.join(' ')}`);
    }
    for (const [i, step] of steps.entries()) {
      for (const action of step.keys) {
        const click = /^click\((\d+),(\d+)\)$/.exec(action);
        // The frame's top-left corner is the page's; at a device pixel ratio of 1 a CSS
        // pixel is a framebuffer pixel.
        if (click) await page.mouse.click(Number(click[1]), Number(click[2]));
        // What the page hears when the user turns to another window.
        else if (action === 'blur') await page.evaluate(() => window.dispatchEvent(new Event('blur')));
        else await page.keyboard.press(action);
        await idle(page);
        const { presents, unpainted } = await presentsSince();
        if (new Set(presents).size !== presents.length || unpainted)
          presentFaults.push(`${action}: presents to canvases ${presents.join(' ')}` +
                             (unpainted ? `, ${unpainted} shown unpainted` : ''));
      }
      await idle(page);
      await page.screenshot({ path: join(out, `${String(i).padStart(2, '0')}-${step.name}.png`) });
      const expected = manifest.steps.find((s) => s.name === step.name);
      check(`step ${step.name} [${step.keys.join(' ')}]`,
            expected ? await compareStep(page, step.name, expected, reference)
                     : 'not in the reference run');
      shown.push(readPpm(join(reference, expected.surfaces[0].file)));
    }
    check('one picture per canvas and action', presentFaults.join('; '));
    // Before the menu bar exists, no key changes the picture: say so rather than pass
    // silently on a session that showed nothing.
    const changed = shown.some((p) => pictureDifference(p, shown[0]) !== '');
    console.log(changed ? 'note: the session changed the picture'
                        : 'note: no step changed the picture (no menu bar yet?)');

    // The browser window changes size: the frame follows, drawn for the new size.
    await page.setViewportSize({ width: 500, height: 400 });
    const resizing = await problemWaiting(page, "the frame's canvas to take 500x400", () => {
      const c = document.querySelector('canvas.pm-frame');
      return c && c.width === 500 && c.height === 400;
    });
    await idle(page);
    await page.screenshot({ path: join(out, 'resized.png') });
    const resized = JSON.parse(readFileSync(join(resizedReference, 'manifest.json'), 'utf8'));
    // The session above left the program in its last state; the resized reference starts
    // from scratch, so only the size and a full repaint of the last state are compared.
    const frame = (await canvasPixels(page)).find((s) => s.kind === 'frame');
    const want = resized.steps[0].surfaces.find((s) => s.kind === 'frame');
    check('frame follows the window size',
          frame && frame.width === want.width && frame.height === want.height
            ? '' : `${resizing}; frame ${frame?.width}x${frame?.height}, expected ${want.width}x${want.height}`);
  }

  // A fresh page at 500x400 from the start: the first picture matches the reference.
  {
    const page = await context.newPage();
    await page.setViewportSize({ width: 500, height: 400 });
    await page.goto(server.url);
    await firstPaint(page);
    await idle(page);
    const resized = JSON.parse(readFileSync(join(resizedReference, 'manifest.json'), 'utf8'));
    check('first paint at 500x400', await compareStep(page, 'start', resized.steps[0],
                                                       resizedReference));
    await page.close();
  }

  // High-density screens, fractional ratios too: each framebuffer pixel is a device pixel
  // and the screen shows it as it is, the page keeps its CSS size, and text and controls are
  // drawn at the page's density.
  for (const ratio of [1.25, 1.5, 2, 3]) {
    const folder = join(options['dense-references'], `twirly-${ratio}`);
    const manifest = JSON.parse(readFileSync(join(folder, 'manifest.json'), 'utf8'));
    const dense = await launchBrowser(ratio);
    try {
      const { page } = await openDense(dense, 400, 300);
      await openStarted(page, server.url);
      const c = await page.evaluate(() => {
        const canvas = document.querySelector('canvas.pm-frame');
        return { width: canvas.width, height: canvas.height, css: canvas.style.width };
      });
      check(`device pixel ratio ${ratio}: the frame's canvas has the page's device pixels`,
            c.width === 400 * ratio && c.height === 300 * ratio && c.css === '400px'
              ? '' : JSON.stringify(c));
      check(`device pixel ratio ${ratio}: start`,
            await compareStep(page, 'start', manifest.steps[0], folder, ratio));
      for (const key of ['Alt+o', 'n']) {
        await page.keyboard.press(key);
        await idle(page);
      }
      await page.screenshot({ path: join(out, `dense-${ratio}-options.png`) });
      check(`device pixel ratio ${ratio}: options dialog`,
            await compareStep(page, 'options-dialog', manifest.steps[1], folder, ratio));
      check(`device pixel ratio ${ratio}: the screen shows the canvases pixel for pixel`,
            await shownPixelForPixel(page));

      const probeFolder = join(options['dense-references'], `probe-${ratio}`);
      const probeManifest = JSON.parse(readFileSync(join(probeFolder, 'manifest.json'), 'utf8'));
      const probe = await openDense(dense, 640, 200);
      await openStarted(probe.page, probeServer.url);
      await probe.page.screenshot({ path: join(out, `text-probe-${ratio}.png`) });
      check(`text probe at device pixel ratio ${ratio}: glyphs as the native build draws them`,
            await compareStep(probe.page, 'start', probeManifest.steps[0], probeFolder, ratio) ||
              await shownPixelForPixel(probe.page));
    } finally {
      await dense.close();
    }
  }
  // The ratio changes under a running program: the page zoomed from 100% to 200% keeps its
  // device pixels (800x600) and halves its CSS size. The program lays itself out again at
  // the new density, as if it had started there.
  {
    const page = await context.newPage();
    await openStarted(page, server.url);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride',
                   { width: 400, height: 300, deviceScaleFactor: 2, mobile: false });
    // The page hears of the new ratio in its own time; the frame's canvas keeps its device
    // pixels and takes half the CSS size once the program has laid itself out again.
    const zooming = await problemWaiting(page, "the frame's canvas to take 400px by 300px", () => {
      const c = document.querySelector('canvas.pm-frame');
      return window.devicePixelRatio === 2 && c && c.style.width === '400px' &&
             c.style.height === '300px';
    });
    await idle(page);
    const folder = join(options['dense-references'], 'twirly-2');
    const manifest = JSON.parse(readFileSync(join(folder, 'manifest.json'), 'utf8'));
    check('zoomed from 100% to 200% while running: as if started at a ratio of 2',
          zooming || await compareStep(page, 'start', manifest.steps[0], folder, 2));
    await page.close();
  }
  // Text: the glyphs FreeType rasterises in the browser are the native build's.
  {
    const probe = await browser.newContext({ viewport: { width: 640, height: 200 } });
    const page = await probe.newPage();
    await openStarted(page, probeServer.url);
    await page.screenshot({ path: join(out, 'text-probe.png') });
    const folder = options['probe-reference'];
    const manifest = JSON.parse(readFileSync(join(folder, 'manifest.json'), 'utf8'));
    check('text probe: glyphs as the native build draws them',
          await compareStep(page, 'start', manifest.steps[0], folder));
    await probe.close();
  }

  // Alt, F10 and Tab are the program's: the browser does nothing of its own with them, and the
  // page's focus stays on the accessibility mirror's element of the program's focus.
  {
    const page = await context.newPage();
    await page.goto(server.url);
    await firstPaint(page);
    await page.evaluate(() => {
      window.keysSeen = [];
      window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
    });
    for (const key of ['Alt', 'F10', 'Tab', 'Shift+Tab']) await page.keyboard.press(key);
    await idle(page);
    const seen = await page.evaluate(() => ({ keys: window.keysSeen,
                                              focus: document.activeElement.id }));
    const kept = seen.keys.filter(([key, prevented]) => !prevented);
    check('Alt, F10 and Tab kept from the browser',
          kept.length === 0 && /^pm\d+$/.test(seen.focus) ? '' : JSON.stringify(seen));
    await page.close();
  }
  // The entry fields and the browser's clipboard: the copy keys put the selected text there,
  // the paste keys type what it holds, through the page's clipboard events.
  {
    const clipboardContext = await browser.newContext({ viewport: { width: 800, height: 600 } });
    await clipboardContext.grantPermissions(['clipboard-read', 'clipboard-write'],
                                            { origin: server.url });
    const page = await clipboardContext.newPage();
    await openStarted(page, server.url);
    const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
    const press = async (...keys) => {
      for (const key of keys) await page.keyboard.press(key);
      await idle(page);
    };
    await press('Alt+o', 'n', 'Control+c');
    const copied = await clipboard();
    await page.evaluate(() => navigator.clipboard.writeText('73x'));
    await press('Control+v', 'Shift+Home', 'Control+Insert');
    const pasted = await clipboard();
    await page.evaluate(() => navigator.clipboard.writeText('4'));
    await press('Tab', 'Shift+Insert', 'Shift+Home', 'Shift+Delete');
    const cut = await clipboard();
    check('clipboard: Ctrl+C copies the selected "50", Ctrl+V types "73x" up to the limit, ' +
          'Shift+Insert and Shift+Delete paste and cut',
          copied === '50' && pasted === '73' && cut === '4'
            ? '' : `copied ${JSON.stringify(copied)}, pasted ${JSON.stringify(pasted)}, ` +
                   `cut ${JSON.stringify(cut)}`);
    await clipboardContext.close();
  }
  // Exit ends the program; the page then says so, and how to start it again, which works.
  {
    const page = await context.newPage();
    await openStarted(page, server.url);
    const fonts = [];
    page.on('response', (r) => { if (r.url().endsWith('.woff2')) fonts.push(r); });
    await page.keyboard.press('Alt+o');
    await page.keyboard.press('x');
    const ending = await problemWaiting(
      page, 'the notice that Twirly has ended',
      () => document.getElementById('notice') && document.body.innerText.trim());
    const shown = ending || await page.evaluate(() => document.body.innerText.trim());
    const canvases = await page.evaluate(() => document.querySelectorAll('canvas').length);
    await page.screenshot({ path: join(out, 'exited.png') });
    const notice = 'Twirly has ended. Reload the page to start it again.';
    check('Exit: the page says that Twirly has ended and how to start it again',
          shown === notice && canvases === 0
            ? '' : `the page shows ${JSON.stringify(shown)} and ${canvases} canvases`);
    check("Exit: the notice in the program's pale gray, drawn in its own font sent with the page",
          await exitLook(page, fonts));
    // As the notice says: its link loads the page again.
    await Promise.all([page.waitForNavigation(), page.click('#notice a')]);
    await firstPaint(page);
    await idle(page);
    const manifest = JSON.parse(readFileSync(join(reference, 'manifest.json'), 'utf8'));
    check("Exit: the notice's link starts Twirly again",
          await compareStep(page, 'start', manifest.steps.find((s) => s.name === 'start'),
                            reference));
    await page.close();
  }
  // What a screen reader reads: the accessibility mirror, step by step.
  await checkAccessibility({ browser, url: server.url, check, idle, errors, compareStep,
                            reference });
  // On a phone: taps, the on-screen keyboard, a finger's targets and a turn of the screen.
  await playTouchSession({ browser, url: server.url, reference: options['touch-reference'],
                           sessionFile: join(here, 'touch_session.txt'), out, check,
                           compareStep, idle, errors });
  check('no page errors', errors.join('; '));
} finally {
  await browser.close();
  await server.close();
  await probeServer.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
