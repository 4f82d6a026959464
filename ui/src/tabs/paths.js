// Paths and titles of program files, as the tabs, the file operations and the
// explorer show them. Linux paths: two paths name the same file only when they
// are equal exactly, and parts are split and joined with "/".

// Folder colours of tabs: tabs of one folder share one.
export const FOLDER_COLORS = ['#0078D4', '#E8A64A', '#4EC9B0', '#C586C0', '#D46A6A', '#5BAFD7', '#8FBF6A', '#B07ADB'];

// Extensions of program files (tab icon, status bar, explorer).
export const PROGRAM_EXTENSIONS = ['mpf', 'spf', 'nc', 'ngc', 'gcode', 'cnc', 'tap'];

// Whether two paths name the same file (exact comparison: Linux names are case-sensitive).
export function samePath(a, b) {
  return a !== null && a !== undefined && a === b;
}

// The path up to and including its last "/", empty when it has none.
export function getDirectoryFromPath(path) {
  const at = path.lastIndexOf('/');
  return at < 0 ? '' : path.slice(0, at + 1);
}

// The folder of a path without its final "/" ("" for a bare name, "/" for a file at the root).
export function folderOf(path) {
  const at = path.lastIndexOf('/');
  if (at < 0) return '';
  return at === 0 ? '/' : path.slice(0, at);
}

// The last component of a path.
export function lastComponent(path) {
  return path.slice(path.lastIndexOf('/') + 1);
}

// `folder` and `name` joined with one "/" ("name" alone without a folder).
export function joinPath(folder, name) {
  if (!folder) return name;
  return folder.endsWith('/') ? folder + name : `${folder}/${name}`;
}

// The extension of a file name, lower-cased: the text after its last point, empty when it has none.
export function fileExtension(name) {
  const base = lastComponent(name);
  const at = base.lastIndexOf('.');
  return at < 0 ? '' : base.slice(at + 1).toLowerCase();
}

// The kind of icon of a tab: "home", "model", "program" or "plain".
export function tabIconKind(tab) {
  if (!tab) return 'home';
  if (!tab.filePath) return 'plain';
  const extension = fileExtension(tab.filePath);
  if (extension === 'tnxmodel') return 'model';
  return PROGRAM_EXTENSIONS.includes(extension) ? 'program' : 'plain';
}

// The colour of the folder holding `path`, null for an empty path: a hash of the
// folder's text (×31 per UTF-16 unit, wrapped to signed 32 bits) picks a palette entry.
export function getFolderColor(path) {
  if (!path) return null;
  const folder = folderOf(path);
  let hash = 0;
  for (let i = 0; i < folder.length; i += 1) hash = (Math.imul(hash, 31) + folder.charCodeAt(i)) | 0;
  return FOLDER_COLORS[Math.abs(hash) % FOLDER_COLORS.length];
}

// `path` when it is not longer than `limit`; otherwise its first two parts,
// "…" and its last part joined with "/" (/home/atelier/…/prog.nc).
export function smartTruncatePath(path, limit = 80) {
  if (path.length <= limit) return path;
  const parts = path.split('/');
  return [parts[0], parts[1], '…', parts.at(-1)].join('/');
}

// Every CR LF and lone CR turned into a line feed: the text as the editor holds it.
export function toLineFeeds(text) {
  return text.includes('\r') ? text.replace(/\r\n?/g, '\n') : text;
}

// Whether `name` names a file inside its folder: no "/" or ".." that would
// lead out of it, no NUL that would cut it short.
export function isPlainName(name) {
  return !/[/\0]|\.\./.test(name);
}

const EXTENSION = /\.[A-Za-z0-9]+$/;

// A title without its extension (a final point followed by letters or digits).
export function titleWithoutExtension(title) {
  return title.replace(EXTENSION, '');
}

// The title a rename gives from the typed `text`: trimmed, completed with the old
// title's extension (".mpf" when it had none) when it has no extension itself;
// null when the rename changes nothing.
export function renamedTitle(oldTitle, text) {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const kept = oldTitle.match(EXTENSION)?.[0] ?? '.mpf';
  const title = EXTENSION.test(trimmed) ? trimmed : trimmed + kept;
  return title === oldTitle ? null : title;
}

// A new tab identifier: "tab-", the time in milliseconds, "-" and up to four base-36 characters.
export function newTabId(now = Date.now(), random = Math.random) {
  return `tab-${now}-${random().toString(36).slice(2, 6)}`;
}
