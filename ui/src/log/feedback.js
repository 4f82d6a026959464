// The feedback link: the user's mail program on a prefilled message to the maker.
import { getVersion, openUrl } from '../shell.js';
import { CONTACT } from '../config.js';
import { currentDialect } from '../editor/dialect.js';
import { tr } from '../i18n.js';
import { callService } from '../services.js';
import { log } from './log.js';

export { CONTACT };

// The mail link with its subject and body.
export async function lienAvis() {
  let version = '?';
  try {
    version = await getVersion();
  } catch {
    // The link still goes out, with "?" for the version.
  }
  const control = currentDialect() === 'fanuc' ? 'Fanuc' : 'Siemens 840D';
  const subject = tr`Tornivex ${version} — mon avis`;
  const body = [
    tr`Version : Tornivex ${version}`,
    tr`Commande numérique : ${control}`,
    '',
    tr('Ce qui m\'a servi :'),
    '', '',
    tr('Ce qui m\'a gêné ou manqué :'),
    '', '',
  ].join('\n');
  return `mailto:${CONTACT}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}

// Opens the mail link; when no mail program starts, says where to write.
export async function donnerUnAvis() {
  try {
    await openUrl(await lienAvis());
  } catch (error) {
    callService('showToast', tr`Impossible d'ouvrir la messagerie : écrivez à ${CONTACT}`, 'error');
    log(`Avis : ouverture impossible (${error})`, 'error');
  }
}
