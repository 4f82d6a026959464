// Program files dropped on the window: accepted ones are opened one after the
// other through the files feature, the others are counted; notices sum up what
// opened and what was ignored. A file that could not be opened is reported
// once, with its reason: by the files feature when it opens a path, here when
// the opening itself failed.
import { onDragDrop } from '../shell.js';
import { countWithNoun, nounForCount, tr } from '../i18n.js';
import { callService } from '../services.js';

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

// The log entry for a dropped file that could not be opened, and why.
export function failureText(name, reason) {
  return `Ouverture impossible : ${name} : ${reason}`;
}

// Opens the accepted items in order, each awaited; `open` answers true once the
// item is open, false when it is not (refused, or its failure already
// reported), and throws when the opening failed. Answers { opened, failed
// ([name, reason] of the failures thrown), ignored }.
export async function openDropped(items, nameOf, open) {
  const result = { opened: 0, failed: [], ignored: 0 };
  for (const item of items) {
    const name = nameOf(item);
    if (!isAcceptedFile(name)) {
      result.ignored += 1;
      continue;
    }
    try {
      if ((await open(item)) === true) result.opened += 1;
    } catch (error) {
      result.failed.push([name, String(error?.message ?? error)]);
    }
  }
  return result;
}

function report({ opened, failed, ignored }) {
  for (const [message, kind] of dropNotices(opened, ignored)) callService('showToast', message, kind);
  for (const [name, reason] of failed) callService('log', failureText(name, reason), 'error');
}

// A dropped path, opened by the files feature (which reports its own failures).
const openPath = async (path) => (await callService('openFileFromPath', path)) === true;

// A file dropped on the page itself: its name and text make a new tab.
const openText = async (file) => (await callService('openDroppedText', file.name, await file.text())) !== false;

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
    report(await openDropped(files, (file) => file.name, openText));
  });
}

// Installs the handling of dropped files.
export async function initDragDrop() {
  try {
    await onDragDrop(({ payload }) => {
      if (payload.type === 'drop') {
        showVeil(false);
        openDropped(payload.paths, baseName, openPath).then(report);
      } else {
        showVeil(payload.type !== 'leave');
      }
    });
  } catch {
    installPageDrop();
  }
}
