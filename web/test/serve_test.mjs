// web/serve.mjs on a small site of its own: each file sent in the encoding the request
// accepts, with the headers a browser and a cache need, and nothing outside the site folder
// sent whatever the path.
//   node web/test/serve_test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { startServer } from '../serve.mjs';

const script = Buffer.from('console.log("the script");\n'.repeat(40));
const page = Buffer.from('<!doctype html><title>page</title>\n');
const font = Buffer.from('wOF2 not compressed again');
let top, server;

before(async () => {
  // The site, and beside it a folder whose name begins with the site's.
  top = mkdtempSync(join(tmpdir(), 'serve-test-'));
  const site = join(top, 'site');
  mkdirSync(join(site, 'empty'), { recursive: true });
  mkdirSync(join(top, 'site-other'));
  writeFileSync(join(top, 'secret.txt'), 'secret');
  writeFileSync(join(top, 'site-other', 'secret.txt'), 'secret');
  for (const [name, data] of [['index.html', page], ['app.js', script]]) {
    writeFileSync(join(site, name), data);
    writeFileSync(join(site, `${name}.br`), brotliCompressSync(data));
    writeFileSync(join(site, `${name}.gz`), gzipSync(data));
  }
  writeFileSync(join(site, 'font.woff2'), font);
  writeFileSync(join(site, 'orphan.js.br'), brotliCompressSync(script));
  symlinkSync(join(top, 'secret.txt'), join(site, 'link-out.txt'));
  symlinkSync(join(site, 'app.js'), join(site, 'link-in.js'));
  server = await startServer(site);
});

after(async () => {
  await server.close();
  rmSync(top, { recursive: true, force: true });
});

// One request as it goes on the wire: the path is sent exactly as given.
function get(path, headers = {}, method = 'GET') {
  const { port } = new URL(server.url);
  return new Promise((done, fail) => {
    const r = request({ host: '127.0.0.1', port, path, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers,
                                      body: Buffer.concat(chunks) }));
    });
    r.on('error', fail);
    r.end();
  });
}

function decoded({ headers, body }) {
  const encoding = headers['content-encoding'];
  return encoding === 'br' ? brotliDecompressSync(body)
       : encoding === 'gzip' ? gunzipSync(body)
       : body;
}

test('each file goes in the best encoding the request accepts', async () => {
  const cases = [
    // [Accept-Encoding, encoding sent]
    [undefined, undefined],
    ['', undefined],
    ['identity', undefined],
    ['gzip, deflate', 'gzip'],
    ['gzip, deflate, br', 'br'], // Chromium's order: the smaller copy still goes
    ['br', 'br'],
    ['BR, GZIP', 'br'],
    ['br;q=0, gzip', 'gzip'],
    [' gzip ; q=0.5 , br ; q=0 ', 'gzip'],
    ['br;q=0.001', 'br'],
    ['*', 'br'],
    ['*;q=0', undefined],
    ['br;q=0, *', 'gzip'],
    ['gzip;q=0, br;q=0, *', undefined],
    ['deflate', undefined],
    ['br;q=nonsense, gzip', 'gzip'],
  ];
  for (const [accept, sent] of cases) {
    const headers = accept === undefined ? {} : { 'Accept-Encoding': accept };
    const response = await get('/app.js', headers);
    const what = `Accept-Encoding ${JSON.stringify(accept)}`;
    assert.equal(response.status, 200, what);
    assert.equal(response.headers['content-encoding'], sent, what);
    assert.equal(response.headers['vary'], 'Accept-Encoding', what);
    assert.equal(response.headers['content-type'], 'text/javascript; charset=utf-8', what);
    assert.equal(Number(response.headers['content-length']), response.body.length, what);
    assert.deepEqual(decoded(response), script, what);
  }
});

test('types are those of the file asked for, and a file without copies goes as it is',
     async () => {
  const cases = [
    // [path, Content-Type, encoding sent, contents]
    ['/', 'text/html; charset=utf-8', 'br', page],
    ['/index.html', 'text/html; charset=utf-8', 'br', page],
    ['/font.woff2', 'font/woff2', undefined, font],
    ['/link-in.js', 'text/javascript; charset=utf-8', undefined, script],
  ];
  for (const [path, type, sent, contents] of cases) {
    const response = await get(path, { 'Accept-Encoding': 'gzip, deflate, br' });
    assert.equal(response.status, 200, path);
    assert.equal(response.headers['content-type'], type, path);
    assert.equal(response.headers['content-encoding'], sent, path);
    assert.deepEqual(decoded(response), contents, path);
  }
});

test('HEAD tells what GET would send, without it; other methods are refused', async () => {
  const head = await get('/app.js', { 'Accept-Encoding': 'br' }, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-encoding'], 'br');
  assert.equal(Number(head.headers['content-length']), brotliCompressSync(script).length);
  assert.equal(head.body.length, 0);
  const post = await get('/app.js', {}, 'POST');
  assert.equal(post.status, 405);
  assert.equal(post.headers['allow'], 'GET, HEAD');
});

test('nothing outside the site folder is sent, and no path stops the server', async () => {
  const cases = [
    // [path, status]
    ['/../secret.txt', 404],
    ['/%2e%2e/secret.txt', 404],
    ['/..%2fsecret.txt', 404],
    ['/..%2Fsite-other%2Fsecret.txt', 404], // a sibling folder whose name begins with the site's
    ['/empty/..%2f..%2fsite-other/secret.txt', 404],
    ['/%2fetc%2fpasswd', 404],
    ['//etc/passwd', 404],
    ['/link-out.txt', 404], // a link from inside to outside
    ['/empty', 404],
    ['/empty/', 404],
    ['/missing.js', 404],
    ['/orphan.js', 404], // a compressed copy of nothing
    ['/%zz', 400],
    ['/%E0%A4%A', 400],
    ['/app.js%00.txt', 400],
  ];
  for (const [path, status] of cases) {
    for (const accept of ['br, gzip', '']) {
      const response = await get(path, { 'Accept-Encoding': accept });
      assert.equal(response.status, status, `${path} (Accept-Encoding "${accept}")`);
      assert.ok(!response.body.includes('secret'), path);
    }
  }
  assert.equal((await get('/app.js')).status, 200, 'the server still serves');
});
