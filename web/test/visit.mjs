// A first visit to the site at `url` in a new context of `browser`, asking for the encodings
// `acceptEncoding` names: every response from the site until the program has painted and is
// idle, and the icon the page names, which a browser fetches in its own time (a headless one
// perhaps never). Each as { path, encoding, body and headers (bytes sent), decoded }.
export async function firstVisit(browser, url, acceptEncoding) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  await context.setExtraHTTPHeaders({ 'Accept-Encoding': acceptEncoding });
  const page = await context.newPage();
  const finished = [];
  page.on('requestfinished', (request) => {
    if (request.url().startsWith(url)) finished.push(request);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.twirlyFirstPaint !== undefined, null,
                             { timeout: 10000 });
  await page.waitForFunction(() => window.twirlyHost.waiting, null, { timeout: 5000 });
  const icon = await page.evaluate(() => document.querySelector('link[rel="icon"]').href);
  if (!finished.some((request) => request.url() === icon)) {
    await Promise.all([
      page.waitForEvent('requestfinished', { predicate: (r) => r.url() === icon, timeout: 5000 }),
      page.evaluate(async (icon) => (await fetch(icon)).arrayBuffer(), icon),
    ]);
  }
  // The icon once, however many times the browser has asked for it by now.
  const counted = finished.filter((request, i) =>
    request.url() !== icon || finished.findIndex((r) => r.url() === icon) === i);
  const files = [];
  for (const request of counted) {
    const response = await request.response();
    const sizes = await request.sizes();
    const path = new URL(request.url()).pathname.replace(/^\//, '') || 'index.html';
    files.push({ path, encoding: (await response.allHeaders())['content-encoding'],
                 body: sizes.responseBodySize, headers: sizes.responseHeadersSize,
                 decoded: await response.body() });
  }
  await context.close();
  return files;
}
