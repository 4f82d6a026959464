// The welcome screen of the workspace and the wizard that adds a fleet or a
// part family after the core has analysed the chosen folder.
import { h, fileText, markedText, replaceChildren } from '../dom.js';
import { tr } from '../i18n.js';
import { open } from '../dialogs.js';
import * as commands from '../commands.js';
import { showToast } from '../notices/toast.js';
import { lastComponent, normalizePath } from './entries.js';
import { allFleetRequests, verdict } from './wizard-verdict.js';

// Opens `path`, or the master folder, in the file manager.
export async function ouvrirDansExplorateur(path) {
  try {
    const folder = path || (await commands.dossierMaitre());
    await commands.ouvrirDossier(folder);
  } catch (error) {
    showToast(`Impossible d'ouvrir le dossier : ${error}`, 'error');
  }
}

// Fills `element` with the welcome screen; `on` maps each button to its work.
export async function accueil(element, on) {
  let master;
  try {
    master = await commands.dossierMaitre();
  } catch {
    master = 'Documents/Tornivex';
  }
  // The lead is translated whole; the master path then takes the place of {0}.
  const lead = tr('Tornivex travaille sur des <b>dossiers de programmes</b> rangés dans <span class="mono">{0}</span>. Il ne déplace rien et ne modifie rien sans vous le demander.');
  const button = (key, label, cls = 'pc-btn') => h('button', { type: 'button', class: cls, dataset: { accueil: key }, onclick: () => on[key]() }, label);
  const tree = (root, items) => h('div', { class: 'accueil-tree mono', 'data-i18n-non': true },
    h('div', {}, root, h('span', { class: 'accueil-hint' }, ` ${tr('← choisissez ce dossier')}`)),
    items.map((item) => h('div', { class: 'accueil-indent' }, item)));
  replaceChildren(element,
    h('h2', {}, tr('Que voulez-vous comparer ?')),
    h('p', {}, markedText(lead, [master])),
    h('div', { class: 'accueil-cards' },
      h('div', { class: 'accueil-card' }, h('h3', {}, tr('🏭 Un parc machines')),
        h('p', {}, markedText(tr('Le <b>même programme</b> tourne sur plusieurs machines et chacune a fini par avoir sa version. Tornivex les aligne, montre les vrais écarts, et pour chacun : <b>garder</b> (compensation de la machine), <b>corriger</b> ou <b>étendre à tout le parc</b>.'))),
        tree('📁 Parc axe Ø12', ['📁 M01  AXE_D12.MPF', '📁 M02  AXE_D12.MPF', '📁 M03  AXE_D12.MPF']),
        button('parc', tr('+ Ajouter un parc…'), 'pc-btn pc-prim')),
      h('div', { class: 'accueil-card' }, h('h3', {}, tr('⚙ Une famille de pièces')),
        h('p', {}, markedText(tr('Des <b>programmes jumeaux</b> pour des pièces voisines : seules quelques cotes changent. Vous marquez ces cotes comme <b>variables</b> sur un programme modèle, puis vous changez une valeur sur toute la famille en une fois.'))),
        tree('📁 Bagues Ø20', ['REF-A12.MPF', 'REF-A15.MPF', 'REF-A18.MPF']),
        button('pieces', tr('+ Ajouter une famille…'), 'pc-btn pc-prim'))),
    h('div', { class: 'accueil-examples' }, tr('Pour voir comment ça marche :'), ' ',
      button('exemple', tr('🏭 Ouvrir l\'exemple (4 machines)')), ' ',
      button('exemple-fanuc', tr('🏭 Exemple Fanuc')), ' ',
      button('dossier', tr('Ouvrir le dossier Tornivex'))));
}

// Opens the wizard for `kind` ("parc" or "pieces"); `onAdd` adds one request.
export async function ouvrirAssistantAjout(kind, knownPaths, onAdd) {
  let master;
  try {
    master = await commands.dossierMaitre();
  } catch (error) {
    showToast(String(error), 'error');
    return;
  }
  document.getElementById('ajout-overlay')?.remove();
  const known = new Set(knownPaths.map(normalizePath));
  const wizard = { kind, folder: null, analysis: null, error: null, reading: 0 };
  const overlay = h('div', { id: 'ajout-overlay', class: 'versions-overlay' });
  const close = () => overlay.remove();
  overlay.addEventListener('click', (event) => { if (event.target === overlay) close(); });
  overlay.addEventListener('keydown', (event) => { if (event.key === 'Escape') { event.stopPropagation(); close(); } });
  document.body.append(overlay);

  const choose = async (folder) => {
    const number = ++wizard.reading;
    Object.assign(wizard, { folder: normalizePath(folder), analysis: null, error: null });
    draw();
    try {
      const analysis = await commands.analyserDossier(wizard.folder);
      if (number === wizard.reading) wizard.analysis = analysis;
    } catch (error) {
      if (number === wizard.reading) wizard.error = String(error);
    }
    if (number === wizard.reading) draw();
  };

  const browse = async () => {
    const folder = await open({
      directory: true, defaultPath: wizard.folder ?? master,
      title: wizard.kind === 'parc' ? 'Dossier du parc (un dossier par machine)' : 'Dossier de la famille de pièces',
    });
    if (typeof folder === 'string' && folder) await choose(folder);
  };

  const act = {
    'ouvrir-maitre': () => ouvrirDansExplorateur(master),
    'vers-pieces': () => { wizard.kind = 'pieces'; draw(); },
    'vers-parc': () => { wizard.kind = 'parc'; draw(); },
    tous: async () => {
      close();
      for (const request of allFleetRequests(wizard.analysis, known)) await onAdd(request);
    },
  };

  function draw() {
    const isFleet = wizard.kind === 'parc';
    const title = isFleet ? tr('Ajouter un parc machines') : tr('Ajouter une famille de pièces');
    const v = wizard.folder ? verdict({ ...wizard, master, known }) : null;
    const name = h('input', { type: 'text', id: 'ajout-nom', value: wizard.folder ? lastComponent(wizard.folder) : '' });
    const options = isFleet ? (wizard.analysis?.machines ?? []).map((m) => m.nom) : (wizard.analysis?.programmes_racine ?? []);
    const select = h('select', { id: 'ajout-modele' }, options.map((o) => fileText('option', { value: o }, o)));
    const verdictBox = v ? h('div', { class: ['ajout-trouve', !v.acceptable && 'bad'] },
      h('div', { class: 'ajout-titre' }, v.title),
      v.chips ? h('div', { class: 'ajout-chips' }, v.chips.map((chip, i) => fileText('span', {
        class: ['mc-chip', isFleet && i === 0 && 'ref'], dataset: isFleet ? { machine: chip } : {},
      }, chip))) : null,
      v.alert ? h('div', { class: 'ajout-alerte' }, v.alert) : null,
      v.lines.map((line) => (typeof line === 'string' ? fileText('div', {}, line)
        : h('div', { 'data-i18n-non': true }, markedText(line.marked, line.values)))),
      (v.buttons ?? []).map((b) => h('button', {
        type: 'button', class: 'pc-btn', disabled: Boolean(b.disabled),
        dataset: b.parc ? { parc: b.parc } : { act: b.act ?? '' },
        onclick: () => (b.parc ? choose(b.parc) : act[b.act]?.()),
      }, fileText('span', {}, b.label)))) : null;
    select.addEventListener('change', () => {
      for (const chip of overlay.querySelectorAll('[data-machine]')) chip.classList.toggle('ref', chip.dataset.machine === select.value);
    });
    const add = h('button', {
      type: 'button', class: 'pc-btn pc-prim', dataset: { act: 'valider' }, disabled: !v?.acceptable,
      onclick: async () => {
        const request = {
          type: wizard.kind, nom: name.value.trim() || lastComponent(wizard.folder), chemin: wizard.folder,
          modele: select.value || null,
        };
        close();
        await onAdd(request);
      },
    }, isFleet ? tr('Ajouter le parc') : tr('Ajouter la famille'));
    const box = h('div', { class: 'ajout-box', role: 'dialog', 'aria-label': title, tabindex: '-1' },
      h('div', { class: 'modal-title' }, title),
      h('p', {}, markedText(isFleet ? tr('Choisissez le dossier qui contient <b>un dossier par machine</b>, chacun avec le programme de cette machine.')
        : tr('Choisissez le dossier qui contient les <b>programmes jumeaux</b> de pièces voisines, posés côte à côte.'))),
      h('div', { class: 'ajout-dossier' },
        wizard.folder ? fileText('span', { class: 'mono' }, wizard.folder) : h('span', {}, tr('Aucun dossier choisi')),
        h('button', { type: 'button', class: 'pc-btn', dataset: { act: 'parcourir' }, onclick: browse }, tr('Parcourir…'))),
      h('div', { class: 'ajout-maitre' }, `${tr('Dossier Tornivex :')} `, fileText('span', { class: 'mono' }, master), ' · ',
        h('a', { href: '#', dataset: { act: 'ouvrir-maitre' }, onclick: (e) => { e.preventDefault(); act['ouvrir-maitre'](); } },
          tr('ouvrir pour y ranger des programmes'))),
      verdictBox,
      v?.acceptable ? h('div', { class: 'ajout-champs' },
        h('label', {}, isFleet ? tr('Nom du parc') : tr('Nom de la famille'), name),
        h('label', {}, isFleet ? tr('Machine de référence') : tr('Programme modèle'), select),
        h('div', { class: 'ajout-aide' }, isFleet ? tr('Les autres machines sont comparées à celle-ci. Vous pourrez la changer à tout moment.')
          : tr('Les autres pièces sont comparées à ce programme. Vous pourrez le changer à tout moment.'))) : null,
      h('div', { class: 'modal-actions' },
        h('span', { class: 'ajout-formats' }, tr('Programmes reconnus : .MPF .SPF .NC …')),
        h('button', { type: 'button', class: 'pc-btn', dataset: { act: 'annuler' }, onclick: close }, tr('Annuler')),
        add));
    replaceChildren(overlay, box);
    box.focus();
  }
  draw();
}
