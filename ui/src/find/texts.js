// The texts of a replacement across tabs, in the page's language.
import { countWithNoun, nounForCount, tr } from '../i18n.js';

// The question asked before replacing in the tabs of `scope`.
export function replacementQuestion(search, replacement, scope) {
  const where = scope === 'all-tabs' ? tr('TOUS les onglets ouverts') : tr('les onglets du même dossier');
  return tr`Remplacer "${search}" par "${replacement}" dans ${where} ?`;
}

// What was done: `total` replacements in `tabs` tabs.
export function replacementSummary(total, tabs) {
  return tr`${countWithNoun(total, 'remplacement')} ${nounForCount(total, 'effectué', 'effectués')} dans ${countWithNoun(tabs, 'onglet')}.`;
}
