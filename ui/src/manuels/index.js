// The Manuals tab of the right panel: its module (and pdf.js with it) is
// loaded the first time the tab is shown, and draws the tab each time it is chosen.
import './manuels.css';

const afficher = () => import('./manuels.js').then((m) => m.afficherPanneau())
  .catch((error) => console.error('Manuels:', error));

export function install({ appState, subscribe }) {
  subscribe(['rightTab'], ({ rightTab }) => {
    if (rightTab === 'manuels') afficher();
  });
  if (appState.rightTab === 'manuels') afficher();
}
