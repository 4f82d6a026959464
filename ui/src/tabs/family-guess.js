// The family and machine a program belongs to, guessed from its path and the
// families the user declared (kept under "tornivex_families"). Paths compare
// exactly, trailing "/" dropped.

const trimSlashes = (path) => path.replace(/\/+$/, '');

// The declared families: a JSON list; anything unreadable counts as none.
export function parseFamilies(text) {
  try {
    const list = JSON.parse(text ?? '[]');
    return Array.isArray(list) ? list : [];
  } catch {
    return [];
  }
}

// { family, machine, isModel } for the file at `path`, or null when no family holds it.
export function guessFamily(path, families) {
  const file = trimSlashes(path);
  for (const family of families) {
    if (!family || typeof family.path !== 'string') continue;
    const folder = trimSlashes(family.path);
    if (!file.startsWith(`${folder}/`)) continue;
    const parts = file.slice(folder.length + 1).split('/');
    const machine = family.mode === 'subfolder' && parts.length > 1 ? parts[0] : null;
    const isModel = machine !== null
      ? machine === family.modelSubfolder
      : typeof family.modelFilePath === 'string' && trimSlashes(family.modelFilePath) === file;
    return { family, machine, isModel };
  }
  return null;
}
