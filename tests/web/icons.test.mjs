// The PNG icons of the home screens show the SVG icons they are rendered from: Chromium draws
// both at the PNG's size and the pixels must agree but for the anti-aliased edges.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, serveSite } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

const ICONS = [
  { png: 'icon-180.png', svg: 'icon.svg', size: 180 },
  { png: 'icon-192.png', svg: 'icon.svg', size: 192 },
  { png: 'icon-512.png', svg: 'icon.svg', size: 512 },
  { png: 'icon-maskable-512.png', svg: 'icon-maskable.svg', size: 512 },
];

// A pixel is off when one of its channels differs by more than this (of 255).
const CHANNEL_TOLERANCE = 24;

// Draws the PNG and the SVG at the PNG's own size; returns the PNG's size, the share of pixels
// that are off, and the largest channel difference.
async function compare(page, png, svg) {
  return page.evaluate(
    async ([pngUrl, svgUrl, tolerance]) => {
      const decode = async (src) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        return image;
      };
      const picture = await decode(pngUrl);
      const art = await decode(svgUrl);
      const size = picture.naturalWidth;
      const pixelsOf = (image) => {
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = size;
        const ctx = canvas.getContext('2d');
        ctx.drawImage(image, 0, 0, size, size);
        return ctx.getImageData(0, 0, size, size).data;
      };
      const a = pixelsOf(picture);
      const b = pixelsOf(art);
      let off = 0;
      let largest = 0;
      for (let i = 0; i < a.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 4; ++c) worst = Math.max(worst, Math.abs(a[i + c] - b[i + c]));
        largest = Math.max(largest, worst);
        if (worst > tolerance) ++off;
      }
      return { width: picture.naturalWidth, height: picture.naturalHeight, offShare: off / (size * size), largest };
    },
    [new URL(`icons/${png}`, site.url).href, new URL(`icons/${svg}`, site.url).href, CHANNEL_TOLERANCE],
  );
}

test('each PNG icon is its SVG icon at its stated size', async () => {
  const profile = await freshProfile();
  try {
    const page = await profile.context.newPage();
    // Any page of the site's origin, so that the canvases may be read back.
    await page.goto(new URL('manifest.webmanifest', site.url).href);
    for (const icon of ICONS) {
      const seen = await compare(page, icon.png, icon.svg);
      assert.equal(`${seen.width}x${seen.height}`, `${icon.size}x${icon.size}`, icon.png);
      assert.ok(seen.offShare < 0.02, `${icon.png}: ${(seen.offShare * 100).toFixed(2)} % of its pixels differ from ${icon.svg}`);
    }
    // The two SVG icons differ (the maskable one fills its square), so the comparison can tell.
    const crossed = await compare(page, 'icon-512.png', 'icon-maskable.svg');
    assert.ok(crossed.offShare > 0.05, `icon-512.png passes for the maskable icon: ${crossed.offShare}`);
  } finally {
    await profile.close();
  }
});
