import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createI18n, detectLanguage } from '../src/i18n.js';

const silent = () => {};
const en = createI18n({ language: 'en', warn: silent });
const fr = createI18n({ language: 'fr', warn: silent });

test('French mode gives every text back unchanged', () => {
  assert.equal(fr.tr('Tout enregistrer'), 'Tout enregistrer');
  assert.equal(fr.tr`Sauvegardé : ${'a.mpf'}`, 'Sauvegardé : a.mpf');
  assert.equal(fr.translateMessage('Ligne 3 : texte inconnu'), 'Ligne 3 : texte inconnu');
  assert.equal(fr.countWithNoun(0, 'fichier'), '0 fichier');
  assert.equal(fr.countWithNoun(2, 'fichier'), '2 fichiers');
  assert.equal(fr.nounForCount(2, 'ouvert'), 'ouverts');
});

test('lookup order: exact key, title pattern, template, word by word', () => {
  const cases = [
    ['exact key', 'Parcs & familles', 'Fleets & families'],
    ['white space runs collapsed', 'Tout  enregistrer\t(Ctrl+Maj+S)', 'Save all (Ctrl+Shift+S)'],
    ['title pattern', 'Tornivex v0.14.4 démarré', 'Tornivex v0.14.4 started'],
    ['title pattern of the window', 'Tornivex v1.2.3 — Programmation ISO CNC', 'Tornivex v1.2.3 — ISO CNC programming'],
    ['template keeps a path as captured', 'Sauvegardé : C:\\prog\\A.MPF', 'Saved: C:\\prog\\A.MPF'],
    ['template with two holes', 'Ligne 12 : G1 X5', 'Line 12: G1 X5'],
    ['captured piece translated itself', 'Ligne 4 : Tornivex prêt', 'Line 4: Tornivex ready'],
    ['hole left out for an agreement', 'présents sur chaque machine : 3 lignes', 'on every machine: 3 lines'],
    ['holes reordered by the key order', '2 onglets vers des fichiers introuvables fermés', '2 tabs pointing to missing files closed'],
    ['English equal to French', 'Auto (fanuc)', 'Auto (fanuc)'],
    ['word by word in a sentence', 'cet onglet reste posé', 'cet tab reste posé'],
  ];
  for (const [name, text, expected] of cases) assert.equal(en.lookupTranslation(text), expected, name);
});

test('word by word never touches single words, paths or file names', () => {
  const cases = [
    ['a single word without an entry', 'Bonjour'],
    ['a slash', 'onglet / dossier'],
    ['a backslash', 'onglet C:\\x'],
    ['a file extension', 'onglet prog.mpf'],
    ['no word of the table', 'rien à voir ici'],
  ];
  for (const [name, text] of cases) assert.equal(en.lookupTranslation(text), undefined, name);
});

test('texts without an entry stay French and are reported once', () => {
  const warnings = [];
  const i18n = createI18n({ language: 'en', warn: (...a) => warnings.push(a) });
  assert.equal(i18n.tr('Rebrousser'), 'Rebrousser');
  assert.equal(i18n.tr('Rebrousser'), 'Rebrousser');
  assert.deepEqual(warnings, [['[i18n] traduction manquante :', 'Rebrousser']]);
  assert.equal(i18n.translateMessage('Rebrousser'), 'Rebrousser');
  assert.equal(warnings.length, 1, 'translateMessage reports nothing');
});

test('tr as a template tag fills holes with untranslated values', () => {
  assert.equal(en.tr`Sauvegardé : ${'onglet'}`, 'Saved: onglet');
  assert.equal(en.tr`Ligne ${7} : ${'X'}`, 'Line 7: X');
  assert.equal(en.tr`Ligne ${7} : ${undefined}`, 'Line 7: ');
});

test('templates: holes, their renumbering, the longest fixed text first', () => {
  const i18n = createI18n({
    language: 'en',
    warn: silent,
    dictionary: [
      ['{0} a été copié vers {1}', '{1} received a copy of {0}'],
      ['de {0}', 'from {0}'], // fewer than four letters: not a template
      ['Bloc {0}', 'Block {0}'],
      ['Bloc {0} sur {1}', 'Block {0} of {1}'],
    ],
  });
  assert.equal(i18n.lookupTranslation('a.nc a été copié vers b.nc'), 'b.nc received a copy of a.nc');
  assert.equal(i18n.lookupTranslation('de 3'), undefined);
  assert.equal(i18n.lookupTranslation('Bloc 3 sur 9'), 'Block 3 of 9', 'the longest fixed text is tried first');
  assert.equal(i18n.lookupTranslation('Bloc 3\nsur 9'), 'Block 3 of 9', 'line breaks are white space');
});

test('plural nouns in English', () => {
  assert.equal(en.countWithNoun(0, 'fichier'), '0 files');
  assert.equal(en.countWithNoun(1, 'fichier'), '1 file');
  assert.equal(en.countWithNoun(2, 'fichier'), '2 files');
  assert.equal(en.countWithNoun(1, 'incohérence'), '1 inconsistency');
  assert.equal(en.nounForCount(2, 'ignoré'), 'ignored');
  assert.equal(en.nounForCount(1, 'onglet'), 'tab');
  assert.equal(en.pluralWord(3, 'famille', 'familles'), 'families');
});

test('translateMessage translates line by line and keeps indentation', () => {
  assert.equal(
    en.translateMessage('Ligne 3 : texte inconnu\n  Tornivex prêt\n\n  12.5\n\tParcs & familles  '),
    'Line 3: texte inconnu\n  Tornivex ready\n\n  12.5\n\tFleets & families  ',
  );
  assert.equal(en.translateMessage(''), '');
  assert.equal(en.translateMessage('Sauvegardé : $& $1'), 'Saved: $& $1', 'replacement patterns stay literal');
});

test('the language: stored choice first, then the browser language', () => {
  const cases = [
    ['en', 'fr-FR', 'en'], ['fr', 'en-US', 'fr'], [null, 'fr-CA', 'fr'], [null, 'FR', 'fr'],
    ['de', 'en-US', 'en'], [null, 'fry', 'en'], [null, undefined, 'en'],
  ];
  for (const [stored, browser, expected] of cases) assert.equal(detectLanguage(stored, browser), expected, `${stored} ${browser}`);
});

test('lookupWay tells how a text finds its English; onWords hears texts translated word by word only', () => {
  const heard = [];
  const i18n = createI18n({ language: 'en', warn: silent, onWords: (text) => heard.push(text) });
  const cases = [
    ['Tout enregistrer', 'exact', undefined],
    ['Tornivex v1.2 démarré', 'title', undefined],
    ['Sauvegardé : a.mpf', 'template', 'Sauvegardé : {0}'],
    ['cet onglet reste posé', 'words', undefined],
  ];
  for (const [text, way, key] of cases) {
    const found = i18n.lookupWay(text);
    assert.equal(found.way, way, text);
    assert.equal(found.key, key, text);
  }
  assert.equal(i18n.lookupWay('Bonjour'), undefined);
  assert.deepEqual(heard, ['cet onglet reste posé']);
});

test("the core's messages read whole in English, alone and inside the page's sentences", () => {
  // Messages as the core writes them, with the values it puts in.
  const messages = [
    ["Le caractère « € » (ligne 3) ne peut pas être écrit en Windows-1252, l'encodage de ce fichier. Rien n'a été modifié.",
      'The character “€” (line 3) cannot be written in Windows-1252, the encoding of this file. Nothing was changed.'],
    ['Impossible de lire /atelier/a.nc : fichier trop volumineux (plus de 256 Mio)', 'Cannot read /atelier/a.nc: file too large (more than 256 MiB)'],
    ["Impossible de lire /atelier/a.nc : ce n'est pas un fichier ordinaire (tube ou périphérique)",
      'Cannot read /atelier/a.nc: it is not a regular file (pipe or device)'],
    ["Erreur d'écriture /atelier/a.nc : Permission denied — rien n'a été écrit", 'Write error /atelier/a.nc: Permission denied — nothing was written'],
    ['numéro de bloc trop grand : la ligne 3 recevrait N4294967300, au-delà de 4294967295',
      'block number too large: line 3 would get N4294967300, beyond 4294967295'],
    ["Copie de l'exemple impossible : Permission denied", 'Copying the example failed: Permission denied'],
    ['Version introuvable : No such file or directory', 'Version not found: No such file or directory'],
    ['Erreur lecture /atelier/Bagues.tnxfamily: No such file or directory', 'Read error /atelier/Bagues.tnxfamily: No such file or directory'],
    ['Ollama injoignable : Connection refused', 'Ollama unreachable: Connection refused'],
    ['réponse : délai total de 600 s dépassé', 'answer: total time of 600 s exceeded'],
  ];
  const big = "Programme trop grand pour être analysé : plus de 16 Mo de texte (limite qui garde l'analyse dans la mémoire de la page)";
  const bigEnglish = "Program too large to analyze: more than 16 MB of text (a limit that keeps the analysis within the page's memory)";
  for (const [message, english] of messages) {
    assert.equal(en.translateMessage(message), english);
    assert.equal(en.tr`Renumérotation impossible, programme inchangé : ${en.errorMessage(message)}`,
      `Renumbering failed, program unchanged: ${english}`);
  }
  assert.equal(en.tr`Calcul du parcours impossible : ${en.errorMessage(new Error(big))}`, `Tool path computation failed: ${bigEnglish}`);
  assert.equal(fr.errorMessage(new Error(big)), big);
});

test('"Annuler" reads "Cancel" on a dialog\'s button and "Undo" on the undo action', () => {
  assert.equal(en.tr('Annuler'), 'Cancel');
  assert.equal(en.trIn('undo', 'Annuler'), 'Undo');
  assert.equal(fr.trIn('undo', 'Annuler'), 'Annuler');
  assert.equal(en.trIn('undo', 'Fermer'), 'Close', 'a text without an entry of its context reads as tr gives it');
  // In the markup the context is an attribute of the element or of one around it.
  const node = (context) => ({
    nodeValue: ' Annuler ',
    parentElement: { closest: (selector) => (selector === '[data-i18n-context]' && context ? { getAttribute: () => context } : null) },
  });
  const [action, button] = [node('undo'), node(null)];
  en.translateTextNode(action);
  en.translateTextNode(button);
  assert.deepEqual([action.nodeValue, button.nodeValue], [' Undo ', ' Cancel ']);
});

test('the badge tooltip keeps its empty line before its last line in both languages', () => {
  const tip = (i18n) => i18n.tr`${'Ligne 7 : Arc R1'}\n\nClic : aller à la première ligne`;
  assert.equal(tip(en), 'Ligne 7 : Arc R1\n\nClick: go to the first line');
  assert.equal(tip(fr), 'Ligne 7 : Arc R1\n\nClic : aller à la première ligne');
});
