// Assembles the static site beside the built module: the shell's files and their bundle, icons
// drawn from the game's art, and the service worker with the files it keeps offline, the SHA-256
// of each, and a version named after their contents. Each file is also written precompressed (FILE.br by
// Debian's brotli, FILE.gz by gzip) for a static server that sends those to browsers that take
// them; the worker's list and digests stay those of the files themselves, which is what a
// browser hands the worker once it has undone the compression.
//
//   node assemble_site.mjs SHELL_DIR SITE_DIR
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [shellDir, siteDir] = process.argv.slice(2);
if (!shellDir || !siteDir) {
  console.error('usage: assemble_site.mjs SHELL_DIR SITE_DIR');
  process.exit(2);
}

// The pages of the landscape builds, made from the phone page: the shell reads the build off
// the page. The phone's manifest, portrait as it is, stays with the phone page.
const VARIANT_PAGES = [
  { file: 'desktop.html', build: 'desktop', title: 'CaseSim: desktop case opener' },
  { file: 'streaming.html', build: 'streaming', title: 'CaseSim: streaming case opener' },
];

// The icon: a case from the art on the game's dark ground.
const ICON_SPRITE = 'case.kingdom';
const GROUND = '#0d101c';
const GLOW = '#ffb81c';

async function artBook() {
  // Emscripten's module reaches for require and __dirname when it runs under Node, and is
  // handed its binary rather than fetching it by a file path.
  globalThis.require = createRequire(import.meta.url);
  globalThis.__dirname = siteDir;
  const { default: createCasesim } = await import(path.resolve(siteDir, 'casesim_web.js'));
  const m = await createCasesim({ wasmBinary: readFileSync(path.resolve(siteDir, 'casesim_web.wasm')), onPersist: () => false });
  const start = m.cwrap('casesim_start', 'number', ['string', 'string', 'number', 'number', 'number', 'number', 'number']);
  if (start('phone', '', 0, 0, 0, 1, -1) !== 0) throw new Error(m.UTF8ToString(m._casesim_notice()));
  return JSON.parse(m.UTF8ToString(m._casesim_art()));
}

// "#rrggbbaa" as an SVG colour and its opacity.
function paint(hex) {
  return { color: hex.slice(0, 7), opacity: parseInt(hex.slice(7, 9), 16) / 255 };
}

function gradientAxis(angle) {
  const r = (angle * Math.PI) / 180;
  const dx = Math.cos(r);
  const dy = Math.sin(r);
  const half = (Math.abs(dx) + Math.abs(dy)) / 2;
  return [0.5 - dx * half, 0.5 - dy * half, 0.5 + dx * half, 0.5 + dy * half];
}

// The sprite as SVG in its unit box. Solid and gradient fills are drawn as they are; patterned
// fills, which an icon is too small to show, by their ground colour.
function spriteSvg(book, id) {
  const layers = book.sprites[id];
  if (!layers) throw new Error(`the art has no sprite ${id}`);
  let defs = '';
  let body = '';
  layers.forEach((layer, i) => {
    const d = book.shapes[layer.shape];
    if (!d) return;
    let fill;
    const colors = layer.fill.colors;
    if (layer.fill.pattern === 'gradient' && colors.length > 1) {
      const [x1, y1, x2, y2] = gradientAxis(layer.fill.angle);
      defs += `<linearGradient id="g${i}" gradientUnits="userSpaceOnUse" x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}">`;
      colors.forEach((c, k) => {
        const p = paint(c);
        defs += `<stop offset="${k / (colors.length - 1)}" stop-color="${p.color}" stop-opacity="${p.opacity}"/>`;
      });
      defs += '</linearGradient>';
      fill = `fill="url(#g${i})"`;
    } else {
      const p = paint(colors[0] ?? '#00000000');
      fill = `fill="${p.color}" fill-opacity="${p.opacity}"`;
    }
    let stroke = '';
    if (layer.strokeWidth > 0) {
      const s = paint(layer.stroke);
      if (s.opacity > 0) stroke = ` stroke="${s.color}" stroke-opacity="${s.opacity}" stroke-width="${layer.strokeWidth}" stroke-linejoin="round"`;
    }
    const place = `translate(${layer.x} ${layer.y}) scale(${layer.scale})`;
    body += `<path d="${d}" ${fill}${stroke} opacity="${layer.opacity}" transform="${place}"/>`;
  });
  return { defs, body };
}

function iconSvg(book, { maskable }) {
  const art = spriteSvg(book, ICON_SPRITE);
  // A maskable icon may be cut to a circle: the picture keeps to its middle 80 %.
  const inset = maskable ? 0.2 : 0.12;
  const size = 1 - 2 * inset;
  const ground = maskable
    ? `<rect width="1" height="1" fill="${GROUND}"/>`
    : `<rect x="0.02" y="0.02" width="0.96" height="0.96" rx="0.22" fill="${GROUND}"/>`;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 1 1">
<defs><radialGradient id="glow" gradientUnits="userSpaceOnUse" cx="0.5" cy="0.46" r="0.46"><stop offset="0" stop-color="${GLOW}" stop-opacity="0.45"/><stop offset="1" stop-color="${GLOW}" stop-opacity="0"/></radialGradient>${art.defs}</defs>
${ground}<rect width="1" height="1" fill="url(#glow)"/>
<g transform="translate(${inset} ${inset}) scale(${size})">${art.body}</g>
</svg>
`;
}

// The PNG icons that home screens want (iOS takes no SVG), rendered from the SVG ones by
// librsvg's rsvg-convert (RSVG_CONVERT names another one).
function renderPng(svgFile, size, pngFile) {
  execFileSync(process.env.RSVG_CONVERT ?? 'rsvg-convert', ['--width', `${size}`, '--height', `${size}`, '--output', pngFile, svgFile]);
}

// `text` with `from` replaced by `to`; a page that no longer has `from` is a fault of this tool.
function replaceOnce(text, from, to) {
  if (!text.includes(from)) throw new Error(`the phone page has no ${from.trim()}`);
  return text.replace(from, to);
}

// Every page carries the phone page's Content-Security-Policy.
function requirePolicy(page, file) {
  if (!/<meta http-equiv="Content-Security-Policy" content="[^"]*default-src 'self'/.test(page))
    throw new Error(`${file} has no Content-Security-Policy`);
  return page;
}

// The shell's modules and all they import as one minified file, by Debian's esbuild (ESBUILD
// names another one): one request in place of sixteen, and a third of their bytes. The modules
// stay in the site as they are, for tools and tests that import one of them.
const BUNDLE = 'game.js';
function writeBundle() {
  execFileSync(process.env.ESBUILD ?? 'esbuild', ['main.js', '--bundle', '--format=esm', '--minify', '--log-level=warning', `--outfile=${BUNDLE}`], {
    cwd: siteDir,
    stdio: ['ignore', 'ignore', 'inherit'],
  });
}

// The page runs the shell as one bundle, and asks for it and the game's binary at once: on a
// phone network each step of the import chain, and the binary the module fetches only once it
// runs, would wait a round trip more.
function withBundle(page) {
  const binary = '  <link rel="preload" href="casesim_web.wasm" as="fetch" type="application/wasm" crossorigin>\n';
  const preload = (file) => `  <link rel="modulepreload" href="${file}">\n`;
  page = replaceOnce(page, preload('main.js'), preload(BUNDLE) + binary);
  return replaceOnce(page, '<script type="module" src="main.js">', `<script type="module" src="${BUNDLE}">`);
}

function variantPage(phonePage, { build, title }) {
  let page = replaceOnce(phonePage, '<html lang="en">', `<html lang="en" data-build="${build}">`);
  page = page.replace(/<title>[^<]*<\/title>/, `<title>${title}</title>`);
  return replaceOnce(page, '  <link rel="manifest" href="manifest.webmanifest">\n', '');
}

const COMPRESSED = ['.br', '.gz'];
const isCompressed = (f) => COMPRESSED.some((suffix) => f.endsWith(suffix));

// FILE.br and FILE.gz beside FILE, each kept only where it is smaller: a picture or font that is
// compressed already is sent as it is. BROTLI and GZIP_TOOL name other tools than those on the path.
function writeCompressed(file) {
  const bytes = readFileSync(file);
  const forms = [
    ['.br', process.env.BROTLI ?? 'brotli', ['--quality=11', '--stdout', file]],
    ['.gz', process.env.GZIP_TOOL ?? 'gzip', ['-9', '--no-name', '--stdout', file]],
  ];
  for (const [suffix, tool, args] of forms) {
    const packed = execFileSync(tool, args, { maxBuffer: 64 * 1024 * 1024 });
    if (packed.length < bytes.length) writeFileSync(file + suffix, packed);
  }
}

function listFiles(dir, base = dir) {
  const out = [];
  for (const name of readdirSync(dir).sort()) {
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) out.push(...listFiles(full, base));
    else out.push(path.relative(base, full).split(path.sep).join('/'));
  }
  return out;
}

mkdirSync(path.join(siteDir, 'icons'), { recursive: true });
// The compressed forms of the last assembly go first: none may outlive the file it stood for.
for (const f of listFiles(siteDir)) if (isCompressed(f)) rmSync(path.join(siteDir, f));
for (const name of readdirSync(shellDir)) {
  if (name !== 'sw.js') copyFileSync(path.join(shellDir, name), path.join(siteDir, name));
}
writeBundle();
const phonePage = withBundle(requirePolicy(readFileSync(path.join(shellDir, 'index.html'), 'utf8'), 'index.html'));
writeFileSync(path.join(siteDir, 'index.html'), phonePage);
for (const variant of VARIANT_PAGES)
  writeFileSync(path.join(siteDir, variant.file), requirePolicy(variantPage(phonePage, variant), variant.file));
const book = await artBook();
const icon = (name) => path.join(siteDir, 'icons', name);
writeFileSync(icon('icon.svg'), iconSvg(book, { maskable: false }));
writeFileSync(icon('icon-maskable.svg'), iconSvg(book, { maskable: true }));
for (const size of [180, 192, 512]) renderPng(icon('icon.svg'), size, icon(`icon-${size}.png`));
renderPng(icon('icon-maskable.svg'), 512, icon('icon-maskable-512.png'));

const files = listFiles(siteDir).filter((f) => f !== 'sw.js');
const version = createHash('sha256');
const digests = {};
for (const f of files) {
  const bytes = readFileSync(path.join(siteDir, f));
  version.update(f).update(bytes);
  digests[f] = createHash('sha256').update(bytes).digest('hex');
}
// The site's root is its phone page.
digests['./'] = digests['index.html'];
const worker = readFileSync(path.join(shellDir, 'sw.js'), 'utf8')
  .replace('__CASESIM_VERSION__', version.digest('hex').slice(0, 16))
  .replace('__CASESIM_FILES__', JSON.stringify(digests, null, 1));
writeFileSync(path.join(siteDir, 'sw.js'), worker);
for (const f of [...files, 'sw.js']) writeCompressed(path.join(siteDir, f));
console.log(`site assembled in ${siteDir}: ${files.length + 1} files, with their compressed forms`);
