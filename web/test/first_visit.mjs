// What a first visit to the site transfers, through web/serve.mjs, in headless Chromium: with
// brotli at most 140 KB, with gzip at most 160 KB (KB of 1000 bytes: the bodies of the
// responses as sent, the page, its script, its WebAssembly and its icon; headers depend on the
// server and are shown beside). Every file goes compressed and decodes to the site's own.
// The same visit from a server that compresses nothing is shown, not held to a budget.
//   node web/test/first_visit.mjs --site DIR
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServer } from '../serve.mjs';
import { launchBrowser } from './browser.mjs';
import { firstVisit } from './visit.mjs';

const budgets = [
  // [encoding the server should send, Accept-Encoding, most bytes]
  ['br', 'gzip, deflate, br', 140_000],
  ['gzip', 'gzip, deflate', 160_000],
  [undefined, 'identity', Infinity],
];

const site = process.argv[process.argv.indexOf('--site') + 1];
if (!process.argv.includes('--site') || !site) {
  console.error('usage: first_visit.mjs --site DIR');
  process.exit(2);
}

const kb = (n) => `${(n / 1000).toFixed(1)} KB`;

let failed = 0;
const server = await startServer(site);
const browser = await launchBrowser();
try {
  for (const [encoding, acceptEncoding, most] of budgets) {
    const files = await firstVisit(browser, server.url, acceptEncoding);
    const problems = [];
    // One of each: an icon counted twice would hide what the page itself costs.
    const paths = files.map((f) => f.path);
    if (new Set(paths).size !== paths.length) problems.push(`fetched twice: ${paths.join(', ')}`);
    for (const f of files) {
      if (f.encoding !== encoding)
        problems.push(`${f.path} sent ${f.encoding ? `as ${f.encoding}` : 'uncompressed'}`);
      if (!f.decoded.equals(readFileSync(join(site, f.path))))
        problems.push(`${f.path} does not decode to the site's file`);
    }
    const body = files.reduce((sum, f) => sum + f.body, 0);
    const headers = files.reduce((sum, f) => sum + f.headers, 0);
    if (body > most) problems.push(`${kb(body)} is over the budget of ${kb(most)}`);
    const name = encoding || 'no compression';
    console.log(`${problems.length ? 'FAIL' : 'ok  '} first visit, ${name}: ${kb(body)}` +
                (most === Infinity ? '' : ` (budget ${kb(most)})`) +
                ` and ${kb(headers)} of headers` +
                (problems.length ? `: ${problems.join('; ')}` : ''));
    for (const f of files.sort((a, b) => a.path.localeCompare(b.path)))
      console.log(`       ${f.path.padEnd(14)} ${String(f.body).padStart(8)} bytes`);
    failed += problems.length ? 1 : 0;
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
