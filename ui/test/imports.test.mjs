// How the page's modules import one another: never in a circle, and the
// fleets workspace and the part families each without the other's folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../src/', import.meta.url));
const files = fs.readdirSync(root, { recursive: true }).filter((f) => f.endsWith('.js')).map((f) => path.join(root, f));
// Each module's static imports of the page's own modules, as paths below src/.
const imports = new Map(files.map((file) => [path.relative(root, file),
  [...fs.readFileSync(file, 'utf8').matchAll(/^import\s[^;]*?from\s+'(\.[^']+)'/gms)]
    .map((m) => path.relative(root, path.resolve(path.dirname(file), m[1])))]));

test('no module imports itself back through others', () => {
  const circles = [];
  const state = new Map();
  const visit = (module, stack) => {
    state.set(module, 'open');
    stack.push(module);
    for (const next of imports.get(module) ?? []) {
      if (state.get(next) === 'open') circles.push(stack.slice(stack.indexOf(next)).join(' → '));
      else if (!state.has(next)) visit(next, stack);
    }
    stack.pop();
    state.set(module, 'done');
  };
  for (const module of imports.keys()) if (!state.has(module)) visit(module, []);
  assert.deepEqual(circles, []);
});

test('the fleets workspace and the part families reach each other without importing the other\'s folder', () => {
  const crossing = [...imports].flatMap(([module, list]) => list
    .filter((target) => (module.startsWith('fleets/') && target.startsWith('families/'))
      || (module.startsWith('families/') && target.startsWith('fleets/')))
    .map((target) => `${module} → ${target}`));
  assert.deepEqual(crossing, []);
});
