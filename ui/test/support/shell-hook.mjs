// Module hook for the page's unit tests: the shell module, when a page module
// imports it, resolves to a fake that records every call, since the real one
// needs the native window. The module is known by its resolved address,
// whatever relative specifier names it; a test file importing it gets the real one.
const fake = new URL('./fake-shell.mjs', import.meta.url).href;
const source = new URL('../../src/', import.meta.url).href;
const real = new URL('shell.js', source).href;

export async function resolve(specifier, context, nextResolve) {
  const resolved = await nextResolve(specifier, context);
  if (resolved.url === real && context.parentURL?.startsWith(source)) return { url: fake, shortCircuit: true };
  return resolved;
}
