// A static file server for the web build's site, on the loopback interface only. A file with a
// compressed copy beside it (FILE.br, FILE.gz) is sent as that copy when the browser accepts
// its encoding; nothing outside the site folder is ever sent, symbolic links included.
//   node web/serve.mjs [folder] [port]     (defaults: build/web/site, 8000)
// Imported, startServer(folder, port) serves until close() and tells its address.
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, isAbsolute, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', // WebAssembly.instantiateStreaming insists on it
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
  '.woff2': 'font/woff2',
};

// The compressed copies a file may have beside it, the smaller first.
const encodings = [
  { name: 'br', suffix: '.br' },
  { name: 'gzip', suffix: '.gz' },
];

// Whether an Accept-Encoding header accepts `name`: listed (or covered by "*") with a weight
// above zero.
function accepts(header, name) {
  const weights = new Map();
  for (const part of (header || '').split(',')) {
    const [listed, ...parameters] = part.toLowerCase().split(';');
    const coding = listed.trim();
    if (!coding) continue;
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    const weight = q === undefined ? 1 : Number(q.slice(2));
    weights.set(coding, Number.isNaN(weight) ? 0 : weight);
  }
  const weight = weights.has(name) ? weights.get(name) : weights.get('*');
  return weight !== undefined && weight > 0;
}

// The file a request's path names in `root`, or null when the path is not well encoded or
// holds a NUL.
function requestedFile(root, target) {
  let path;
  try {
    path = decodeURIComponent(new URL(target, 'http://localhost').pathname);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  return join(root, path.endsWith('/') ? path + 'index.html' : path);
}

function isInside(root, path) {
  const rest = relative(root, path);
  return rest !== '' && rest !== '..' && !rest.startsWith('..' + sep) && !isAbsolute(rest);
}

// The real path of `file` if it is a file that lies, its links resolved, inside `root`.
async function fileInside(root, file) {
  try {
    const real = await realpath(file);
    return isInside(root, real) && (await stat(real)).isFile() ? real : null;
  } catch {
    return null;
  }
}

export async function startServer(folder, port = 0) {
  const root = await realpath(resolve(folder));
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = requestedFile(root, request.url);
    if (!file) {
      response.writeHead(400).end('bad path');
      return;
    }
    const real = await fileInside(root, file);
    if (!real) {
      response.writeHead(404).end('not found');
      return;
    }
    const headers = {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
      Vary: 'Accept-Encoding',
    };
    let sent = real;
    for (const { name, suffix } of encodings) {
      const copy = accepts(request.headers['accept-encoding'], name) &&
                   (await fileInside(root, file + suffix));
      if (copy) {
        headers['Content-Encoding'] = name;
        sent = copy;
        break;
      }
    }
    let body;
    try {
      body = await readFile(sent);
    } catch {
      response.writeHead(404).end('not found');
      return;
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      const { port: bound } = server.address();
      done({ url: `http://127.0.0.1:${bound}/`, close: () => new Promise((c) => server.close(c)) });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = fileURLToPath(new URL('.', import.meta.url));
  const folder = process.argv[2] || join(here, '..', 'build', 'web', 'site');
  const port = Number(process.argv[3] || 8000);
  const { url } = await startServer(folder, port);
  console.log(`serving ${folder} at ${url} (Ctrl+C ends)`);
}
