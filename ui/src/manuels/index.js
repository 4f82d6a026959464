// The Manuals tab of the right panel: its module (and pdf.js with it) is
// loaded the first time the tab is shown, and draws the tab each time it is
// chosen, also by a click on it when it is already the selected tab (manuals
// added to the folder meanwhile then appear).
import './manuels.css';

const afficher = () => import('./manuels.js').then((m) => m.afficherPanneau())
  .catch((error) => console.error('Manuels:', error));

export function install({ appState, subscribe }) {
  subscribe(['rightTab'], ({ rightTab }) => {
    if (rightTab === 'manuels') afficher();
  });
  // The tab's own listener runs before the page's action listener: the state
  // still tells whether the click changes the tab (then the change draws it).
  document.querySelector('#panel-right [data-doctab="manuels"]')?.addEventListener('click', () => {
    if (appState.rightTab === 'manuels') afficher();
  });
  if (appState.rightTab === 'manuels') afficher();
}
