// Debian's Chromium (or the one named by CHROMIUM), headless, through playwright-core: the
// browser found on PATH, never one downloaded for the tests.
import { chromium } from 'playwright-core';
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set CHROMIUM)');
}

// A closed network refuses Chromium's own background connections; these flags stop it
// from trying.
const quietFlags = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-default-apps',
  '--disable-extensions', '--metrics-recording-only', '--no-default-browser-check',
];

// Playwright gives each launch a new, empty profile of its own. A device pixel ratio other
// than 1 is the screen's own (as on a high-density display: layout in device pixels), not
// the emulated one of a context's deviceScaleFactor, which scales the page's CSS-pixel
// picture afterwards; a context then keeps it with openDense().
export async function launchBrowser(ratio = 1) {
  const args = [...quietFlags];
  if (ratio !== 1) args.push(`--force-device-scale-factor=${ratio}`);
  if (process.getuid?.() === 0) args.push('--no-sandbox'); // Chromium refuses root otherwise
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// A page of width x height CSS pixels in a browser from launchBrowser(ratio), at the screen's
// own device pixel ratio.
export async function openDense(browser, width, height) {
  const context = await browser.newContext({ viewport: null });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  // A device scale factor of 0 leaves the screen's own in place.
  await cdp.send('Emulation.setDeviceMetricsOverride',
                 { width, height, deviceScaleFactor: 0, mobile: false });
  return { context, page };
}
