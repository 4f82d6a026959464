// Program files dropped on the window: accepted ones are opened one after the
// other, the others are counted, and two notices sum it up.
import { onDragDrop } from './shell.js';
import { countWithNoun, nounForCount, tr } from './i18n.js';
import { showToast } from './toast.js';

// Accepted extensions of dropped files, in the order the notice lists them.
export const ACCEPTED_EXTENSIONS = ['gcode', 'nc', 'ngc', 'mpf', 'spf', 'cnc', 'tap', 'tnxmodel'];

// The text after the last point, lower-cased; the whole name when it has no point.
export function extensionOf(name) {
  return name.slice(name.lastIndexOf('.') + 1).toLowerCase();
}

// Whether a file name has an accepted extension.
export function isAcceptedFile(name) {
  return ACCEPTED_EXTENSIONS.includes(extensionOf(name));
}

// The last component of a path, split on "/" and "\".
export function baseName(path) {
  return path.split(/[/\\]/).pop();
}

// The notices that sum up a drop: [message, kind] pairs, the ignored ones first.
export function dropNotices(opened, ignored) {
  const notices = [];
  if (ignored > 0) {
    notices.push([tr`${countWithNoun(ignored, 'fichier')} ${nounForCount(ignored, 'ignoré')} — formats acceptés : ${ACCEPTED_EXTENSIONS.join(', ')}`, 'warning']);
  }
  if (opened > 0) {
    notices.push([`${countWithNoun(opened, 'fichier')} ${nounForCount(opened, 'ouvert')}`, 'success']);
  }
  return notices;
}

// How dropped files are opened; the file operations install the real ones.
const openers = {
  openFileFromPath: async () => {},
  openDroppedText: async () => {},
};

// Installs the functions that open a dropped path, or a dropped file's name and text.
export function setDropOpeners(functions) {
  Object.assign(openers, functions);
}

// Opens the accepted items in order, each awaited; answers the opened and ignored counts.
export async function openDropped(items, nameOf, open) {
  let opened = 0;
  let ignored = 0;
  for (const item of items) {
    if (isAcceptedFile(nameOf(item))) {
      await open(item);
      opened += 1;
    } else {
      ignored += 1;
    }
  }
  return { opened, ignored };
}

function notify({ opened, ignored }) {
  for (const [message, kind] of dropNotices(opened, ignored)) showToast(message, kind);
}

function showVeil(visible) {
  document.getElementById('drag-drop-overlay')?.classList.toggle('visible', visible);
}

// The page's own drag events, when the shell's drop events are not available.
function installPageDrop() {
  let depth = 0;
  document.addEventListener('dragenter', () => { depth += 1; if (depth === 1) showVeil(true); });
  document.addEventListener('dragleave', () => { depth -= 1; if (depth <= 0) showVeil(false); });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    depth = 0;
    showVeil(false);
    const files = [...(event.dataTransfer?.files ?? [])];
    notify(await openDropped(files, (file) => file.name,
      async (file) => openers.openDroppedText(file.name, await file.text())));
  });
}

// Installs the handling of dropped files.
export async function initDragDrop() {
  try {
    await onDragDrop(({ payload }) => {
      if (payload.type === 'drop') {
        showVeil(false);
        openDropped(payload.paths, baseName, (path) => openers.openFileFromPath(path)).then(notify);
      } else {
        showVeil(payload.type !== 'leave');
      }
    });
  } catch {
    installPageDrop();
  }
}
