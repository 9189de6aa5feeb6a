// Writes the site's wire.js from the built module: the draw-record layout, the item kinds, the
// module's answers about a new draw list, the clip ids and the record codec's constants, as the
// C++ declares them, so the shell never keeps a copy of its own that could drift.
//
//   node wire_module.mjs SITE_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: wire_module.mjs SITE_DIR');
  process.exit(2);
}

// Emscripten's module reaches for require and __dirname under Node, and is handed its binary.
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = siteDir;
const { default: createCasesim } = await import(path.resolve(siteDir, 'casesim_web.js'));
const m = await createCasesim({ wasmBinary: readFileSync(path.resolve(siteDir, 'casesim_web.wasm')), onPersist: () => false });
const wire = JSON.parse(m.UTF8ToString(m._casesim_wire()));

const constant = (name, value) => `export const ${name} = Object.freeze(${JSON.stringify(value)});\n`;
writeFileSync(
  path.join(siteDir, 'wire.js'),
  '// Written by the build from the game module (apps/web/wire.cpp); edit the C++, not this.\n' +
    constant('DRAW_WORDS', wire.drawWords) +
    constant('DRAW_KINDS', wire.drawKinds) +
    constant('DRAW_CHANGES', wire.drawChanges) +
    constant('CLIPS', wire.clips) +
    constant('RECORD_CODEC', wire.recordCodec),
);
