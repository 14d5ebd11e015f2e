// The browser test on a phone: Chromium's mobile emulation (a touch screen of 390x844 CSS
// pixels at a device pixel ratio of 3, no keyboard) plays touch_session.txt with taps and an
// on-screen keyboard's input events, and every window is compared pixel for pixel with
// twirly_reference's run of the same session at the page's density. The emulated ratio
// scales the page's picture afterwards (browser.mjs), so the canvases' own pixels are
// compared, not the screenshot's.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseSession } from './session_file.mjs';

export const phone = { width: 390, height: 844, ratio: 3 };
const fingerTarget = 24; // CSS pixels

// Empty when the page's focus is as the program's is: on the numeric editable element while
// an entry field has the focus, elsewhere otherwise.
async function focusProblem(page, field) {
  const focus = await page.evaluate(() => {
    const e = document.activeElement;
    return { tag: e.tagName, inputmode: e.getAttribute('inputmode'),
             autocomplete: e.getAttribute('autocomplete'), editable: e.tagName === 'INPUT' };
  });
  if (field)
    return focus.editable && focus.inputmode === 'numeric' && focus.autocomplete === 'off'
      ? '' : `an entry field has the focus, the page's is on ${JSON.stringify(focus)}`;
  return focus.editable ? 'no entry field has the focus, yet the editable element has the page\'s' : '';
}

// The centre of a tap's target as the reference touched it, in the page's CSS pixels: the
// middle of the device pixel, so that the page's device pixel is the reference's.
async function tapPoint(page, tap, ratio) {
  const rect = await page.evaluate(({ kind, index }) => {
    const shown = [...document.querySelectorAll(`canvas.pm-${kind}`)]
      .filter((c) => c.style.display !== 'none');
    const r = shown[index]?.getBoundingClientRect();
    return r && { left: r.left, top: r.top };
  }, tap);
  if (!rect) return null;
  return { x: rect.left + (tap.x + Math.floor(tap.width / 2) + 0.5) / ratio,
           y: rect.top + (tap.y + Math.floor(tap.height / 2) + 0.5) / ratio };
}

// Plays the session on a phone; `check(name, problem)` reports, `compareStep` and `idle` are
// the browser test's own.
export async function playTouchSession({ browser, url, reference, sessionFile, out, check,
                                         compareStep, idle, errors }) {
  const { width, height, ratio } = phone;
  const context = await browser.newContext({ viewport: { width, height },
                                             deviceScaleFactor: ratio, isMobile: true,
                                             hasTouch: true });
  try {
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(url);
    await page.waitForFunction(() => window.twirlyFirstPaint !== undefined, null,
                               { timeout: 10000 });
    await idle(page);

    const page_ = await page.evaluate(() => {
      const canvases = [...document.querySelectorAll('canvas.pm-surface')];
      const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      canvases[0].dispatchEvent(menu);
      return {
        coarse: matchMedia('(pointer: coarse)').matches,
        touchAction: canvases.map((c) => getComputedStyle(c).touchAction),
        viewport: document.querySelector('meta[name="viewport"]')?.content || '',
        longPressMenu: !menu.defaultPrevented,
        ratio: devicePixelRatio,
      };
    });
    check('phone: a coarse pointer at a device pixel ratio of 3',
          page_.coarse && page_.ratio === ratio ? '' : JSON.stringify(page_));
    // The browser waits for no double tap where the page cannot be zoomed by one: the
    // canvases take every touch, and the page is laid out for the device's width.
    check('phone: no page zoom, scroll, long-press menu or delayed tap on the canvases',
          page_.touchAction.every((t) => t === 'none') && !page_.longPressMenu &&
            /width=device-width/.test(page_.viewport) ? '' : JSON.stringify(page_));

    const manifest = JSON.parse(readFileSync(join(reference, 'manifest.json'), 'utf8'));
    const targets = [];
    // The user put the on-screen keyboard away: the page's focus left the editable element,
    // and comes back with the next tap.
    let keyboardAway = false;
    for (const [i, step] of parseSession(readFileSync(sessionFile, 'utf8')).entries()) {
      const expected = manifest.steps.find((s) => s.name === step.name);
      if (!expected) {
        check(`phone: step ${step.name}`, 'not in the reference run');
        continue;
      }
      const taps = [...(expected.taps || [])];
      let problem = '';
      for (const action of step.keys) {
        const tap = /^tap\((.*)\)$/.exec(action);
        const insert = /^insert\((.*)\)$/.exec(action);
        const resize = /^resize\((\d+),(\d+)\)$/.exec(action);
        if (tap) {
          const spot = taps.shift();
          const point = spot && await tapPoint(page, spot, ratio);
          if (!point) {
            problem = `${action}: no such target in the reference`;
            break;
          }
          targets.push({ target: tap[1], width: spot.width / ratio, height: spot.height / ratio });
          keyboardAway = false;
          await page.touchscreen.tap(point.x, point.y);
        } else if (insert) {
          await page.keyboard.insertText(insert[1]);
        } else if (action === 'deleteBackward') {
          // What an on-screen keyboard's Backspace makes: an input event, no key.
          await page.evaluate(() => document.activeElement.dispatchEvent(
            new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true })));
        } else if (action === 'hide-keyboard') {
          // As a phone's "done" does: the editable element loses the page's focus.
          await page.evaluate(() => document.activeElement.blur());
          keyboardAway = true;
        } else if (resize) {
          const [w, h] = [Number(resize[1]), Number(resize[2])];
          await page.setViewportSize({ width: w / ratio, height: h / ratio });
          await page.waitForFunction(({ w, h }) => {
            const c = document.querySelector('canvas.pm-frame');
            return c && c.width === w && c.height === h;
          }, { w, h }, { timeout: 5000 }).catch(() => {
            problem = `the frame did not take ${w}x${h} device pixels`;
          });
        } else {
          await page.keyboard.press(action);
        }
        await idle(page);
      }
      await page.screenshot({ path: join(out, `phone-${String(i).padStart(2, '0')}-${step.name}.png`) });
      problem = problem || await compareStep(page, step.name, expected, reference, ratio);
      if (!problem) problem = await focusProblem(page, expected.field && !keyboardAway);
      // The frame fills the screen, turned or not.
      if (!problem) {
        const fit = await page.evaluate(() => {
          const c = document.querySelector('canvas.pm-frame').getBoundingClientRect();
          return { width: c.width, height: c.height, inner: [innerWidth, innerHeight] };
        });
        if (fit.width !== fit.inner[0] || fit.height !== fit.inner[1])
          problem = `the frame is ${fit.width}x${fit.height} CSS px on a page of ${fit.inner}`;
      }
      check(`phone: step ${step.name} [${step.keys.join(' ')}]`, problem);
    }
    // Menu titles, menu items and push buttons are a finger's height; entry fields are told
    // as measured.
    const lines = targets.map((t) => `${t.target} ${t.width.toFixed(1)}x${t.height.toFixed(1)}`);
    console.log(`note: targets tapped on the phone, CSS px: ${lines.join(', ')}`);
    const low = targets.filter((t) => !/^control:1[01]$/.test(t.target) &&
                                      t.height < fingerTarget);
    check(`phone: every menu item and button tapped is at least ${fingerTarget} CSS px high`,
          low.map((t) => `${t.target} ${t.height.toFixed(1)} px`).join(', '));
  } finally {
    await context.close();
  }
}
