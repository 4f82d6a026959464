// Previous versions of the active tab's file: the dialog lists the snapshots
// the file layer kept (newest first) and puts one back on request. After a
// restore the tab takes the file's text, time and change-marker baseline.
import { appState } from '../store.js';
import { registerActions } from '../actions.js';
import { callService } from '../services.js';
import { h, fileText } from '../dom.js';
import { currentLanguage, errorMessage, tr } from '../i18n.js';
import { confirmDialog, fileVersions, restoreFileVersion } from '../commands.js';
import { reloadFromDisk, renderTabs } from '../tabs/index.js';
import { journal } from '../tabs/journal.js';
import { showToast } from '../notices/toast.js';
import { dateVersion, sizeText } from './model.js';
import './versions.css';

function close() {
  document.getElementById('versions-overlay')?.remove();
}

async function restore(tab, version) {
  const path = tab.filePath;
  const date = dateVersion(version.id, currentLanguage());
  let question = `${tr`Remettre la version du ${date} ?`}\n${tr`La version actuelle est gardée dans l'historique.${''}`}`;
  if (tab.modified) question += `\n\n${tr`Les modifications non enregistrées de l'onglet seront perdues.`}`;
  if (!(await confirmDialog(question, tr`Remettre une version`))) return;
  try {
    await restoreFileVersion(path, version.id);
    await reloadFromDisk(tab);
    renderTabs();
    close();
    showToast(tr`Version du ${date} remise`, 'success');
    journal(tr`Version remise : ${tab.title} (${date})`, 'success');
  } catch (error) {
    showToast(tr`Impossible de remettre la version : ${errorMessage(error)}`, 'error', 8000);
  }
}

async function open() {
  const tab = callService('activeTab');
  if (!tab) return false;
  if (!tab.filePath) {
    showToast(tr`Ce programme n'est pas encore enregistré : pas de versions précédentes.`, 'info');
    return true;
  }
  let versions;
  try {
    versions = await fileVersions(tab.filePath);
  } catch (error) {
    showToast(tr`Historique illisible : ${errorMessage(error)}`, 'error');
    return true;
  }
  close();
  const name = tab.filePath.split('/').pop();
  const rows = versions.map((version) => h('li', {},
    fileText('span', { class: 'versions-date' }, dateVersion(version.id, currentLanguage())),
    h('span', { class: 'versions-taille' }, sizeText(version.taille, currentLanguage())),
    h('button', { type: 'button', class: 'btn modal-btn modal-btn-create', dataset: { version: version.id }, onclick: () => restore(tab, version) },
      tr`Remettre`)));
  const overlay = h('div', { id: 'versions-overlay', class: 'modal-overlay versions-overlay' },
    h('div', { id: 'versions-box', class: 'modal', role: 'dialog', 'aria-label': tr`Versions précédentes` },
      fileText('h2', { class: 'modal-title' }, tr`Versions précédentes — ${name}`),
      h('p', { class: 'versions-aide' }, `${tr`Tornivex garde l'ancienne version à chaque enregistrement qui modifie le fichier`} ${tr`(les 5 dernières), dans son propre dossier : rien n'est ajouté à côté de vos programmes.`}`),
      rows.length > 0
        ? h('ul', { class: 'versions-liste' }, ...rows)
        : h('p', { class: 'versions-vide' }, tr`Aucune version gardée pour ce fichier pour l'instant.`),
      h('div', { class: 'modal-actions' },
        h('button', { type: 'button', id: 'versions-fermer', class: 'btn modal-btn modal-btn-cancel', onclick: close }, tr`Fermer`))));
  overlay.addEventListener('click', (event) => { if (event.target === overlay) close(); });
  overlay.addEventListener('keydown', (event) => { if (event.key === 'Escape') close(); });
  document.body.append(overlay);
  overlay.querySelector('.versions-liste button, #versions-fermer')?.focus();
  return true;
}

export function install() {
  registerActions({ 'versions.open': open });
}
