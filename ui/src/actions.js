// Named actions of the page. Buttons name theirs in a data-action attribute and
// one listener on the document runs it; shortcuts and other features call
// `runAction`. A feature registers the actions it owns in its install.

const handlers = new Map();

// Registers `{ name: handler }`. A name registered twice is a programming error.
export function registerActions(table) {
  for (const [name, handler] of Object.entries(table)) {
    if (handlers.has(name)) throw new Error(`action ${name} is registered twice`);
    handlers.set(name, handler);
  }
}

// Whether an action of that name is registered.
export function hasAction(name) {
  return handlers.has(name);
}

// Runs the action `name` with `detail` (the event or the element that asked).
// Answers what the handler answered, or false when no handler is registered.
// A handler that answers false did not act (a shortcut then goes on to the next row).
export function runAction(name, detail) {
  const handler = handlers.get(name);
  if (!handler) return false;
  return handler(detail);
}

// Clicks on elements with data-action run their action; the element is passed
// as `detail.target`, the event as `detail.event`.
export function installActionClicks(root = document) {
  root.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target.closest('[data-action]') : null;
    if (!target || target.disabled) return;
    const result = runAction(target.dataset.action, { target, event });
    if (result && typeof result.catch === 'function') {
      result.catch((error) => console.error(`action ${target.dataset.action}:`, error));
    }
  });
}
