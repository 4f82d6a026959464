// Entry of the page: styles, then, once the document is ready, the translation,
// each feature's install in a fixed order, and the page-wide click and key listeners.
import './styles/main.css';
import { startTranslation } from './i18n.js';
import { appState, defineState, subscribe, update } from './store.js';
import { installActionClicks, registerActions, runAction } from './actions.js';
import { installShortcuts } from './shortcuts.js';
import { callService, hasService, provide } from './services.js';
import * as frame from './frame/index.js';
import * as notices from './notices/index.js';
import * as log from './log/index.js';
import * as dragdrop from './dragdrop/index.js';
import * as editor from './editor/index.js';
import * as tabs from './tabs/index.js';
import * as files from './files/index.js';
import * as explorer from './explorer/index.js';
import * as startup from './startup/index.js';
import * as toolpath from './toolpath/index.js';
import * as fleets from './fleets/index.js';
import * as families from './families/index.js';
import * as ai from './ai/index.js';
import * as manuels from './manuels/index.js';
import * as markers from './markers/index.js';
import * as versions from './versions/index.js';
import * as find from './find/index.js';
import * as compare from './compare/index.js';

// The features, in the order they install: the frame first (theme and layout
// before anything is drawn), notices and the log before the features that use them.
const FEATURES = [frame, notices, log, dragdrop, editor, markers, find, tabs, files, explorer, toolpath, versions, compare, fleets, families, ai, manuels, startup];

// What every install receives.
const context = {
  appState, update, subscribe, defineState, registerActions, runAction, provide, callService, hasService,
};

function start() {
  startTranslation();
  for (const feature of FEATURES) feature.install(context);
  installActionClicks();
  installShortcuts();
  startup.start().catch((error) => console.error('start:', error));
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
else start();
