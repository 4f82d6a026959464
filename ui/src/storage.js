// Page settings in the web view's local storage. A storage that cannot be read
// or written behaves as empty: settings are a comfort, never a reason to fail.

// The stored text of a setting, or null when absent or unreadable.
export function readSetting(key) {
  try {
    return globalThis.localStorage.getItem(key);
  } catch {
    return null;
  }
}

// Stores a setting; a failure is ignored.
export function writeSetting(key, value) {
  try {
    globalThis.localStorage.setItem(key, value);
  } catch {
    // Ignored: the setting is simply not remembered.
  }
}

// Removes a setting; a failure is ignored.
export function forgetSetting(key) {
  try {
    globalThis.localStorage.removeItem(key);
  } catch {
    // Ignored: the setting simply stays.
  }
}

// A setting stored as a JSON object; absent, unreadable or not an object gives {}.
export function readObjectSetting(key) {
  try {
    const value = JSON.parse(readSetting(key) ?? '{}');
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}
