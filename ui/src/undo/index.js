// One level of undo for actions that write or copy several programs at once.
// Each written file's previous content is held by the snapshot the file layer
// takes before an overwrite; a copied file is remembered as created. Undoing
// puts back every file that has not changed since the action, and leaves the
// others with a reason.
import * as commands from '../commands.js';
import { toLineFeeds } from '../tabs/paths.js';

// Two program texts are the same when they are equal once cut at any line ending.
export function sameText(a, b) {
  if (a === b) return true;
  if (typeof a !== 'string' || typeof b !== 'string') return false;
  return toLineFeeds(a) === toLineFeeds(b);
}

// The last two components of a path, joined by "/".
export function shortPath(path) {
  return String(path).split('/').filter(Boolean).slice(-2).join('/');
}

function errorText(error) {
  return typeof error === 'string' ? error : (error?.message ?? String(error));
}

async function newestVersion(core, path) {
  const versions = await core.fileVersions(path);
  return Array.isArray(versions) && versions.length > 0 ? versions[0].id : null;
}

// The undo layer over `core` (the command wrappers it uses) and `report`
// (summary, level, toast) which tells the user how an undo went.
export function createUndo(core, report) {
  let last = null;

  function remember(libelle, fichiers) {
    if (fichiers.length > 0) last = { libelle, fichiers };
  }

  // Writes each { path, content } in order, remembering the snapshot each
  // overwrite left. Contents carry line feeds only: the file layer then keeps
  // each file's own line-ending style. Stops at the first failure.
  async function ecrireAnnulable(libelle, writes) {
    const fichiers = [];
    let ok = 0;
    let erreur;
    for (const { path, content } of writes) {
      if (/\r/.test(content)) {
        erreur = `${shortPath(path)} : contenu avec retours chariot refusé`;
        break;
      }
      let written = false;
      try {
        // A file the write creates has no snapshot: it is remembered as created.
        const existed = (await core.checkFile(path)).exists;
        const before = existed ? await newestVersion(core, path) : null;
        await core.writeFile(path, content);
        written = true;
        if (!existed) {
          fichiers.push({ path, texte: content, version: '', cree: true });
          ok += 1;
          continue;
        }
        const after = await newestVersion(core, path);
        if (after !== null && after !== before) {
          fichiers.push({ path, texte: content, version: after, cree: false });
          ok += 1;
        }
      } catch (error) {
        // A file written whose snapshot could not be read back still changed.
        if (written) ok += 1;
        erreur = `${shortPath(path)} : ${errorText(error)}${written ? ' (écrit, non annulable)' : ''}`;
        break;
      }
    }
    remember(libelle, fichiers);
    return erreur === undefined ? { ok } : { ok, erreur };
  }

  // Copies each { source, cible } where the target does not exist yet, and
  // remembers the target as created. Stops at the first failure.
  async function copierAnnulable(libelle, copies) {
    const fichiers = [];
    let erreur;
    for (const { source, cible } of copies) {
      try {
        await core.copierFichierNouveau(source, cible);
        const texte = await core.readFile(cible);
        fichiers.push({ path: cible, texte, version: '', cree: true });
      } catch (error) {
        erreur = `${shortPath(cible)} : ${errorText(error)}`;
        break;
      }
    }
    remember(libelle, fichiers);
    return erreur === undefined ? { ok: fichiers.length } : { ok: fichiers.length, erreur };
  }

  function derniereAction() {
    return last ? { libelle: last.libelle, n: last.fichiers.length } : null;
  }

  // Puts back each remembered file unchanged since the action, the last
  // written first (a path written twice gets its first content back);
  // answers the summary.
  async function annulerDerniereAction() {
    if (!last) return 'rien à annuler';
    const { libelle, fichiers } = last;
    last = null;
    let remis = 0;
    const laisses = [];
    for (const fichier of [...fichiers].reverse()) {
      const name = shortPath(fichier.path);
      try {
        const current = await core.readFile(fichier.path);
        if (!sameText(current, fichier.texte)) {
          laisses.push(`${name} (modifié depuis)`);
          continue;
        }
        if (fichier.cree) await core.supprimerFichierInchange(fichier.path, fichier.texte);
        else await core.restoreFileVersion(fichier.path, fichier.version);
        remis += 1;
      } catch (error) {
        laisses.push(`${name} (${errorText(error)})`);
      }
    }
    let summary = `Annulé « ${libelle} » : ${remis} fichier${remis > 1 ? 's' : ''} remis`;
    if (laisses.length > 0) summary += ` — laissés : ${laisses.join(', ')}`;
    await report(summary, laisses.length > 0 ? 'error' : 'success');
    return summary;
  }

  return { ecrireAnnulable, copierAnnulable, derniereAction, annulerDerniereAction };
}

// Files left behind are named in an error toast, not only in the log.
async function reportToUser(summary, level) {
  const [{ log }, { showToast }] = await Promise.all([import('../log/log.js'), import('../notices/toast.js')]);
  log(summary, level);
  showToast(summary, level);
}

export const { ecrireAnnulable, copierAnnulable, derniereAction, annulerDerniereAction } =
  createUndo(commands, reportToUser);

// Under automation the tests reach the undo layer over the real core.
if (globalThis.navigator?.webdriver) globalThis.__TORNIVEX_TEST_UNDO__ = { ecrireAnnulable, annulerDerniereAction };
