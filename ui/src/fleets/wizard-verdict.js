// What the add wizard says of a chosen folder, from the core's analysis of it.
// The answer is data: { acceptable, title, lines, chips, buttons, alert }; a
// line is a text, or { marked, values } for a translated text with bold words
// and the values of its holes.
// The folder's own machines are { nom, programmes }; a fleet found below it
// ({ nom, chemin, machines }) lists its machines by name.
import { countWithNoun, tr } from '../i18n.js';
import { lastComponent, normalizePath } from './entries.js';

const firstOf = (list, n, joiner) => list.slice(0, n).join(joiner) + (list.length > n ? '…' : '');

function fleetVerdict(analysis, known) {
  const { machines, parcs, communs, programmes_racine: racine } = analysis;
  if (parcs.length > 0 && machines.length < 2) {
    const open = parcs.filter((p) => !known.has(normalizePath(p.chemin)));
    const buttons = parcs.map((p) => {
      if (known.has(normalizePath(p.chemin))) return { label: tr`${p.nom} — déjà dans la liste`, disabled: true };
      const names = p.machines;
      const count = countWithNoun(names.length, 'machine');
      const label = names.length > 1 ? tr`${p.nom} — ${count} (${names[0]} à ${names.at(-1)})` : `${p.nom} — ${count}`;
      return { label, parc: p.chemin };
    });
    if (open.length > 1) buttons.push({ label: tr`Ajouter les ${open.length} parcs`, act: 'tous' });
    const firstNames = parcs[0].machines.slice(0, 2).join(', ');
    return {
      acceptable: false,
      title: tr('Ce dossier contient des parcs, pas des machines'),
      lines: [
        tr`Ses dossiers contiennent eux-mêmes des dossiers de machines (${firstNames}…).`,
        open.length > 0 ? tr('Quel parc voulez-vous ajouter ?') : tr('Ils sont tous déjà dans la liste : choisissez-les à gauche.'),
      ],
      buttons,
    };
  }
  if (machines.length >= 2) {
    const lines = [];
    let alert = null;
    if (communs.length === 0) alert = tr('Aucun programme n\'est présent sur toutes les machines : vérifiez que ce sont bien les mêmes pièces.');
    else {
      const programmes = countWithNoun(communs.length, 'programme');
      const list = firstOf(communs, 3, ', ');
      lines.push({
        marked: communs.length > 1 ? tr('<b>{0}</b> présents sur chaque machine : {1}') : tr('<b>{0}</b> présent sur chaque machine : {1}'),
        values: [programmes, list],
      });
    }
    if (racine.length > 0) {
      const programmes = countWithNoun(racine.length, 'programme');
      const list = firstOf(racine, 2, ', ');
      lines.push(racine.length > 1 ? tr`${programmes} hors des dossiers machines (${list}) : ils ne seront pas comparés.`
        : tr`${programmes} hors des dossiers machines (${list}) : il ne sera pas comparé.`);
    } else lines.push(tr('Aucun programme isolé hors des dossiers machines.'));
    return {
      acceptable: true,
      title: machines.length > 1 ? tr`${countWithNoun(machines.length, 'machine')} trouvées` : tr`${countWithNoun(machines.length, 'machine')} trouvée`,
      chips: machines.map((m) => m.nom),
      alert,
      lines,
    };
  }
  if (racine.length >= 2) {
    return {
      acceptable: false,
      title: tr('Ce dossier ressemble à une famille de pièces'),
      lines: [tr`${countWithNoun(racine.length, 'programme')} posés côte à côte, sans un dossier par machine.`],
      buttons: [{ label: tr('L\'ajouter comme famille de pièces'), act: 'vers-pieces' }],
    };
  }
  return {
    acceptable: false,
    title: tr('Pas assez de machines dans ce dossier'),
    lines: [
      tr('Un parc demande au moins 2 dossiers de machines contenant chacun des programmes (.MPF, .SPF, .NC…).'),
      machines.length === 1 ? tr`Un seul trouvé : ${machines[0].nom}.` : tr('Aucun trouvé.'),
    ],
  };
}

function familyVerdict(analysis) {
  const { machines, parcs, programmes_racine: racine } = analysis;
  if (racine.length >= 2) {
    const chips = racine.slice(0, 14);
    if (racine.length > 14) chips.push(`+${racine.length - 14}`);
    return {
      acceptable: true,
      title: racine.length > 1 ? tr`${countWithNoun(racine.length, 'programme')} trouvés` : tr`${countWithNoun(racine.length, 'programme')} trouvé`,
      chips,
      lines: [],
    };
  }
  if (machines.length >= 2) {
    return {
      acceptable: false,
      title: tr('Ce dossier ressemble à un parc machines'),
      lines: [tr`${countWithNoun(machines.length, 'dossier')} contenant chacun des programmes (${machines.slice(0, 3).map((m) => m.nom).join(', ')}…).`],
      buttons: [{ label: tr('L\'ajouter comme parc machines'), act: 'vers-parc' }],
    };
  }
  if (parcs.length > 0) {
    return {
      acceptable: false,
      title: tr('Ce dossier contient des parcs, pas des pièces'),
      lines: [tr('Choisissez plutôt un de ses dossiers, ou ajoutez-le comme parc machines.')],
      buttons: [{ label: tr('Ajouter un parc machines'), act: 'vers-parc' }],
    };
  }
  return {
    acceptable: false,
    title: tr('Pas assez de programmes dans ce dossier'),
    lines: [tr('Une famille demande au moins 2 programmes (.MPF, .SPF, .NC…) posés directement dans le dossier.')],
  };
}

// The verdict on `folder` for `kind` ("parc" or "pieces"), given its analysis
// or the analysis error, the master folder and the normalised known paths.
export function verdict({ kind, folder, analysis, error, master, known }) {
  if (error !== null && error !== undefined) {
    return { acceptable: false, title: tr('Dossier illisible'), lines: [String(error)] };
  }
  if (!analysis) return { acceptable: false, title: tr('Lecture du dossier…'), lines: [] };
  if (!analysis.dans_maitre) {
    return {
      acceptable: false,
      title: tr('Ce dossier est en dehors du dossier Tornivex'),
      lines: [
        { marked: tr('Tous vos parcs et familles se rangent dans <b>{0}</b>, pour qu\'ils soient au même endroit.'), values: [master] },
        tr('Copiez-y le dossier, puis choisissez-le ici.'),
      ],
      buttons: [{ label: tr('Ouvrir le dossier Tornivex'), act: 'ouvrir-maitre' }],
    };
  }
  if (known.has(normalizePath(folder))) {
    return { acceptable: false, title: tr('Ce dossier est déjà dans la liste'), lines: [tr('Choisissez-le à gauche pour l\'ouvrir.')] };
  }
  return kind === 'parc' ? fleetVerdict(analysis, known) : familyVerdict(analysis);
}

// The add requests of "Ajouter les {k} parcs": every fleet not yet in the list,
// its first machine the reference, as the wizard proposes for one fleet.
export function allFleetRequests(analysis, known) {
  return analysis.parcs
    .filter((p) => !known.has(normalizePath(p.chemin)))
    .map((p) => ({ type: 'parc', nom: lastComponent(p.chemin), chemin: p.chemin, modele: p.machines[0] ?? null }));
}
