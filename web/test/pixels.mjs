// Pixels of the page's canvases and of the reference renderer's PPM files, and the
// comparison of the two.
import { readFileSync } from 'node:fs';

// A binary PPM (P6, maxval 255) as { width, height, rgb }.
export function readPpm(path) {
  const data = readFileSync(path);
  const fields = [];
  let at = 0;
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(data[at]))) at++;
    let start = at;
    while (!/\s/.test(String.fromCharCode(data[at]))) at++;
    fields.push(data.toString('latin1', start, at));
  }
  at++; // the one whitespace byte before the pixels
  if (fields[0] !== 'P6' || fields[3] !== '255') throw new Error(`${path}: not a P6 PPM`);
  const width = Number(fields[1]), height = Number(fields[2]);
  return { width, height, rgb: data.subarray(at, at + width * height * 3) };
}

// The visible canvases of the page, oldest first, with their framebuffer pixels (RGB).
export async function canvasPixels(page) {
  const surfaces = await page.evaluate(() => {
    const out = [];
    for (const canvas of document.querySelectorAll('canvas.pm-surface')) {
      if (canvas.style.display === 'none') continue;
      const { width, height } = canvas;
      const rgba = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      // Handed over as base64: an array of numbers this size is slow to pass.
      let binary = '';
      for (let i = 0; i < rgba.length; i += 0x8000)
        binary += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
      const rgba64 = btoa(binary);
      const kind = canvas.classList.contains('pm-frame') ? 'frame'
        : canvas.classList.contains('pm-dialog') ? 'dialog' : 'popup';
      out.push({ kind, width, height, rgba64, left: parseFloat(canvas.style.left),
                 top: parseFloat(canvas.style.top), cssWidth: canvas.style.width,
                 cssHeight: canvas.style.height });
    }
    return out;
  });
  return surfaces.map(({ rgba64, ...s }) => {
    const rgba = Buffer.from(rgba64, 'base64');
    const rgb = new Uint8Array(s.width * s.height * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgb[j] = rgba[i];
      rgb[j + 1] = rgba[i + 1];
      rgb[j + 2] = rgba[i + 2];
    }
    return { ...s, rgb };
  });
}

// Empty when the two pictures agree pixel for pixel; otherwise what differs first.
export function pictureDifference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  let count = 0, first = null;
  for (let i = 0; i < expected.rgb.length; i += 3) {
    if (actual.rgb[i] !== expected.rgb[i] || actual.rgb[i + 1] !== expected.rgb[i + 1] ||
        actual.rgb[i + 2] !== expected.rgb[i + 2]) {
      if (count++ === 0) first = i / 3;
    }
  }
  if (count === 0) return '';
  const x = first % expected.width, y = Math.floor(first / expected.width);
  const hex = (rgb, i) => '#' + [0, 1, 2].map((k) => rgb[i * 3 + k].toString(16).padStart(2, '0')).join('');
  return `${count} pixels differ, the first at (${x}, ${y}): ${hex(actual.rgb, first)}, ` +
         `expected ${hex(expected.rgb, first)}`;
}
