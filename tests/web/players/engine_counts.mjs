// A test reporter: how many of the player tests passed and failed on each engine, one line an
// engine at the end of the run ("webkit: 9 passed, 0 failed"). A player test is named after its
// engine ("webkit: the game starts..."); a player file that fails outside its tests counts as
// a failure of the engine its name says. Other tests are not counted here.
import { ENGINES } from '../engines.mjs';

export default async function* engineCounts(source) {
  const counts = new Map();
  for await (const { type, data } of source) {
    if ((type !== 'test:pass' && type !== 'test:fail') || data.nesting !== 0 || data.skip || data.todo) continue;
    const engine = ENGINES.includes(data.name.split(':')[0])
      ? data.name.split(':')[0]
      : /[\\/]players[\\/](\w+)\.test\.mjs$/.exec(data.name)?.[1];
    if (!engine) continue;
    const count = counts.get(engine) ?? { passed: 0, failed: 0 };
    if (type === 'test:pass') ++count.passed;
    else ++count.failed;
    counts.set(engine, count);
  }
  for (const [engine, { passed, failed }] of [...counts].sort()) yield `${engine}: ${passed} passed, ${failed} failed\n`;
}
