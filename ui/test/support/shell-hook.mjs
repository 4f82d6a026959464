// Module hook for the page's unit tests: the shell module resolves to a fake
// that records every call, since the real one needs the native window.
const fake = new URL('./fake-shell.mjs', import.meta.url).href;

export async function resolve(specifier, context, nextResolve) {
  if (specifier === './shell.js' && context.parentURL?.includes('/src/')) {
    return { url: fake, shortCircuit: true };
  }
  return nextResolve(specifier, context);
}
