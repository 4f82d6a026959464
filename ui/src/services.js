// Functions one feature offers to others (opening a file by path, showing the
// welcome screen, computing the tool path…), so features meet without
// importing each other and a lazily loaded feature can still be reached.

const provided = new Map();

// Offers `{ name: function }`. A name offered twice is a programming error.
export function provide(table) {
  for (const [name, fn] of Object.entries(table)) {
    if (provided.has(name)) throw new Error(`service ${name} is provided twice`);
    provided.set(name, fn);
  }
}

// Whether a feature offers `name`.
export function hasService(name) {
  return provided.has(name);
}

// Calls the service `name` with `args`. A service nobody offers throws, so a
// caller can never take its absence for success.
export function callService(name, ...args) {
  const fn = provided.get(name);
  if (!fn) throw new Error(`service ${name} is not available`);
  return fn(...args);
}
