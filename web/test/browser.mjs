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

// Playwright gives each launch a new, empty profile of its own.
export async function launchBrowser() {
  const args = [...quietFlags];
  if (process.getuid?.() === 0) args.push('--no-sandbox'); // Chromium refuses root otherwise
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}
