// The workspace's list of fleets and part families as stored, and the path
// rules they follow (Linux: exact comparison, "/" joins, trailing "/" dropped).

export const FAMILIES_KEY = 'tornivex_families';
export const NOM_EXEMPLE = 'Exemple — Parc axe Ø12';
export const NOM_EXEMPLE_FANUC = 'Exemple — Parc axe Ø12 (Fanuc)';

// A folder path without its trailing "/" (the root stays "/").
export function normalizePath(path) {
  const stripped = String(path ?? '').replace(/\/+$/, '');
  return stripped === '' && String(path ?? '').startsWith('/') ? '/' : stripped;
}

// `folder` and `name` joined by one "/".
export function joinPath(folder, name) {
  return `${normalizePath(folder)}/${name}`;
}

// The last component of a path.
export function lastComponent(path) {
  return normalizePath(path).split('/').pop();
}

// Which shipped example an entry's folder is: "siemens840d", "fanuc" or null.
export function exampleOf(path) {
  const p = normalizePath(path);
  if (p.endsWith('/Exemples/Parc axe Ø12')) return 'siemens840d';
  if (p.endsWith('/Exemples/Parc axe Ø12 (Fanuc)')) return 'fanuc';
  return null;
}

const STORED_KEYS = ['id', 'name', 'path', 'mode', 'modelSource', 'modelFilePath', 'variables',
  'modelSubfolder', 'variablesByFile'];

// The entries of a stored text, or null when it cannot be used as a list
// (absent, not JSON, not an array): the list in memory then stays. Entries
// without a text id or path are dropped and counted in `dropped`.
export function parseFamilies(text) {
  if (text === null || text === undefined) return null;
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(value)) return { entries: null, dropped: 0, notAList: true };
  const entries = [];
  let dropped = 0;
  for (const item of value) {
    if (!item || typeof item !== 'object' || typeof item.id !== 'string' || typeof item.path !== 'string') {
      dropped += 1;
      continue;
    }
    entries.push({
      ...item,
      scanResult: null,
      subfolderScan: null,
      mode: item.mode || 'flat',
      modelSubfolder: item.modelSubfolder || null,
      variablesByFile: item.variablesByFile && typeof item.variablesByFile === 'object' ? item.variablesByFile : {},
      variables: Array.isArray(item.variables) ? item.variables : [],
    });
  }
  return { entries, dropped, notAList: false };
}

// The stored text of the list, each entry's keys in the stored order.
export function serializeFamilies(entries) {
  return JSON.stringify(entries.map((entry) => {
    const stored = {};
    for (const key of STORED_KEYS) stored[key] = entry[key] ?? null;
    stored.variables = entry.variables ?? [];
    stored.variablesByFile = entry.variablesByFile ?? {};
    stored._cachedFileCount = entry.subfolderScan?.total_model_files ?? entry.scanResult?.total_files ?? null;
    return stored;
  }));
}

// A new entry for an add request { type "parc" | "pieces", nom, chemin, modele }.
export function newEntry({ type, nom, chemin, modele }, id) {
  return {
    id, name: nom, path: chemin, mode: type === 'parc' ? 'subfolder' : 'flat',
    scanResult: null, modelSource: null, modelFilePath: null, variables: [],
    modelSubfolder: type === 'parc' ? modele : null, subfolderScan: null, variablesByFile: {},
  };
}

// A fleet's scan from the compact tree the core answers for the page
// (`scanSubfolderTree`): a program given by its relative path alone lies
// under that path in its folder ("model_folder" for the reference, the
// machine's "path" otherwise) and is named by the path's last component.
// The machines' programs carry no comparison; each machine's list is made on
// first use (tens of thousands of programs, most never looked at).
export function expandFleetTree({ model_folder: modelFolder, ...tree }) {
  const programs = (folder, list) => list.map((f) => (typeof f === 'string'
    ? { relative_path: f, absolute_path: `${folder}/${f}`, filename: f.slice(f.lastIndexOf('/') + 1) }
    : f));
  const machine = (v) => {
    let files = null;
    return Object.defineProperty({ ...v }, 'files', { enumerable: true, get: () => (files ??= programs(v.path, v.files)) });
  };
  return { ...tree, model_tree: programs(modelFolder, tree.model_tree), variants: tree.variants.map(machine) };
}
