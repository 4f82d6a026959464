// The page's door to the core: one function per command, sending exactly the
// command's keys from its explicit arguments and giving back its answer, or its
// rejection unchanged. No wrapper reads the page's state or the DOM.
import { invoke } from './shell.js';
import { ask } from './dialogs.js';

// Start-up and journal.
export const fichiersAuLancement = () => invoke('fichiers_au_lancement', {});
export const journalEcrire = (niveau, message) => invoke('journal_ecrire', { niveau, message });
export const journalChemin = () => invoke('journal_chemin', {});

// Program text and the G-code language. `dialect` is "fanuc" or "siemens840d",
// `chemin` the program's path or null, `systeme` the Fanuc code system "A", "B" or "C".
export const parseGcode = (source, dialect, chemin) => invoke('parse_gcode', { source, dialect, chemin });
export const detectDialect = (source, chemin) => invoke('detect_dialect', { source, chemin });
export const getDoc = (code, dialect) => invoke('get_doc', { code, dialect });
export const validateCode = (source, dialect, chemin) => invoke('validate', { source, dialect, chemin });
// validate, the text kept by the core under the name `texte`: without
// `base`, `source` is the whole text; with it, the kept text `base` with its
// lines `first` to `last` replaced by `source`, or that kept text as it is
// when `first` and `last` are 0 and `source` is empty (editor/kept.js).
// The findings come in the compact form of validator/compact.h, an
// ArrayBuffer (editor/checks.js `decodeFindings`).
export const validateCompactKept = (texte, base, first, last, source, dialect, chemin) =>
  invoke('validate_compact_kept', { texte, base, first, last, source, dialect, chemin });
export const computeToolpath = (source, dialect, chemin, systeme) =>
  invoke('compute_toolpath', { source, dialect, chemin, systeme });
// The same tool path as an ArrayBuffer of columns (see toolpath/compact.js).
export const computeToolpathCompact = (source, dialect, chemin, systeme) =>
  invoke('compute_toolpath_compact', { source, dialect, chemin, systeme });
// The same for a text named as validateCompactKept names it.
export const computeToolpathCompactKept = (texte, base, first, last, source, dialect, chemin, systeme) =>
  invoke('compute_toolpath_compact_kept', { texte, base, first, last, source, dialect, chemin, systeme });
export const renumberLines = (source, start, step) => invoke('renumber_lines', { source, start, step });
export const removeLineNumbers = (source) => invoke('remove_line_numbers', { source });

// Program files and versions.
export const checkFile = (path) => invoke('check_file', { path });
export const readFile = (path) => invoke('read_file', { path });
// The text of a program for a tab, with line feeds only, as an ArrayBuffer
// of its UTF-8 bytes; the core keeps it under the name `texte` (as
// validateCompactKept names a text). Rejects as readFile does.
export const readFileKept = (path, texte) => invoke('read_file_kept', { path, texte });
// Whether the file's text, read as readFileKept reads it, is the one the
// core keeps under the name `texte`. Rejects when no text is kept under that
// name, or as readFile does.
export const fileHoldsKept = (path, texte) => invoke('file_holds_kept', { path, texte });
// Line `line` (0-based) of the text readFile gives, cut at CR LF, CR or LF;
// null when the text has fewer lines. Rejects as readFile does.
export const readFileLine = (path, line) => invoke('read_file_line', { path, line });
export const fileFormat = (path) => invoke('file_format', { path });
export const fileVersions = (path) => invoke('file_versions', { path });
// The entries of a folder as list_directory gives them ({ name, path, is_dir,
// extension }, folders first). They cross as list_directory_columns' names in
// columns: a folder of tens of thousands of programs then parses as plain
// strings instead of an object and a repeated path each.
export async function listDirectory(path) {
  const { folders, files, extensions } = await invoke('list_directory_columns', { path });
  const prefix = path.endsWith('/') ? path : `${path}/`;
  const entries = new Array(folders.length + files.length);
  folders.forEach((name, i) => { entries[i] = { name, path: prefix + name, is_dir: true, extension: null }; });
  files.forEach((name, i) => {
    entries[folders.length + i] = { name, path: prefix + name, is_dir: false, extension: extensions[i] };
  });
  return entries;
}
export const writeFile = (path, content) => invoke('write_file', { path, content });
export const restoreFileVersion = (path, id) => invoke('restore_file_version', { path, id });
export const renameFile = (oldPath, newPath) => invoke('rename_file', { oldPath, newPath });
export const copierFichierNouveau = (source, cible) => invoke('copier_fichier_nouveau', { source, cible });
export const supprimerFichierInchange = (path, attendu) => invoke('supprimer_fichier_inchange', { path, attendu });
export const writeBackup = (filename, content) => invoke('write_backup', { filename, content });
// writeBackup of a text named as validateCompactKept names it.
export const writeBackupKept = (filename, texte, base, first, last, source) =>
  invoke('write_backup_kept', { filename, texte, base, first, last, source });
export const readBackup = (filename) => invoke('read_backup', { filename });
export const listBackups = () => invoke('list_backups', {});
export const clearBackups = () => invoke('clear_backups', {});
export const nettoyerBackups = (garder) => invoke('nettoyer_backups', { garder });

// Fleets and part families.
export const loadFamilyFromFile = (path) => invoke('load_family_cmd', { path });
export const saveFamilyToFile = (path, family) => invoke('save_family_cmd', { path, family });
export const scanFamilyFolder = (folder, model) => invoke('scan_family_folder_cmd', { folder, model });
export const scanSubfolderFamily = (folder, modelSubfolder, variablesByFile) =>
  invoke('scan_subfolder_family_cmd', { folder, modelSubfolder, variablesByFile });
// The same fleet's folders without the comparisons, in a compact form
// (fleets/entries.js `expandFleetTree`).
export const scanSubfolderTree = (folder, modelSubfolder) => invoke('scan_subfolder_tree_cmd', { folder, modelSubfolder });
export const searchTextInFamily = (folder, modelSubfolder, relativeFile, searchText, line, colStart, colEnd) =>
  invoke('search_text_in_family_cmd', { folder, modelSubfolder, relativeFile, searchText, line, colStart, colEnd });
export const createModel = (source, variables, name) => invoke('create_model_cmd', { source, variables, name });
export const validateModel = (model) => invoke('validate_model_cmd', { model });
export const generateVariant = (model, values, name) => invoke('generate_variant_cmd', { model, values, name });
export const retrofitFamily = (family, varName, newDefault, applyTo) =>
  invoke('retrofit_family_cmd', { family, varName, newDefault, applyTo });
export const dossierMaitre = () => invoke('dossier_maitre', {});
export const ouvrirDossier = (chemin) => invoke('ouvrir_dossier', { chemin });
export const analyserDossier = (chemin) => invoke('analyser_dossier', { chemin });
export const installerExemple = (langage) => invoke('installer_exemple', { langage: langage ?? 'siemens840d' });

// Manuals and the local language-model server.
export const manuelsEtat = () => invoke('manuels_etat', {});
export const manuelsLirePdf = (chemin) => invoke('manuels_lire_pdf', { chemin });
export const manuelsIndexer = (chemin, pages, modele) => invoke('manuels_indexer', { chemin, pages, modele });
export const manuelsChercher = (question, extension, k) => invoke('manuels_chercher', { question, extension, k });
export const ollama = (chemin, corps, delaiMs) => invoke('ollama', { chemin, corps, delaiMs });

// A yes/no question in a native warning box, titled "Confirmation" unless told otherwise.
export function confirmDialog(text, title) {
  return ask(text, { title: title || 'Confirmation', kind: 'warning' });
}

// A tool's label: its name between double quotes when it has one, else T and its number.
export function libelleOutil(number, name) {
  return name ? `"${name}"` : `T${number}`;
}
