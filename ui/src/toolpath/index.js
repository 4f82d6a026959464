// The tool-path feature: the viewer under the editor, the modal-state card
// and program plan beside it, and the simulation window. The drawing code is
// loaded on first use; this part wires the buttons, keys and services.
import './toolpath.css';
import { appState, defineState, subscribe } from '../store.js';
import { registerActions } from '../actions.js';
import { provide } from '../services.js';
import { togglePanel } from '../frame/frame.js';
import { lastToolpathResult } from './result.js';

const loadView = () => import('./toolpath-view.js');
const byId = (id) => document.getElementById(id);
const areaOpen = () => !byId('toolpath-container').classList.contains('collapsed');

// Runs `fn(view module)` once the drawing code is there.
const withView = (fn) => (detail) => loadView().then((m) => fn(m, detail));

// Block buttons and keys stop a running playback.
const block = (move) => withView((m) => {
  if (appState.toolpathPlaying) m.toolpathPause();
  move(m.toolpathViewer);
});

export function install() {
  defineState({
    toolpathData: null,        // the tool-path result the viewer shows
    toolpathPlaying: false,
    toolpathLooping: false,
    toolpathSpeed: 500,        // milliseconds per block
    simWindow: null,
  });

  registerActions({
    'toolpath.toggle': withView((m) => {
      if (areaOpen()) {
        m.toolpathPause();
        togglePanel('toolpath-container');
        return undefined;
      }
      return m.computeAndShowToolpath();
    }),
    'toolpath.first': withView((m) => {
      m.toolpathPause();
      m.toolpathViewer.goStart();
    }),
    'toolpath.last': withView((m) => {
      m.toolpathPause();
      m.toolpathViewer.goEnd();
    }),
    'toolpath.back': block((viewer) => viewer.stepBack()),
    'toolpath.forward': block((viewer) => viewer.stepForward()),
    'toolpath.playPause': withView((m) => m.toolpathPlay()),
    'toolpath.loop': withView((m) => m.toggleToolpathLoop()),
    'toolpath.plane': withView((m, { target }) => m.toolpathViewer.setViewPlane(target.dataset.plane)),
    'toolpath.invertZ': withView((m) => m.toolpathViewer.toggleInvertZ()),
    'toolpath.fit': withView((m) => m.toolpathViewer.cadrer()),
    'toolpath.simulate': withView((m) => m.simulateSelection()),
    'toolpath.badge': withView((m, { target }) => m.toolpathViewer.moveEditorTo(Number(target.dataset.line), true)),
    'toolpath.planItem': withView((m, { target }) => m.toolpathViewer.moveEditorTo(Number(target.dataset.line), true)),
  });

  provide({
    computeAndShowToolpath: () => loadView().then((m) => m.computeAndShowToolpath()),
    toolpathResult: () => lastToolpathResult(),
    // The card and plan again, after a change of dialect or code system.
    refreshInsight: () => loadView().then((m) => m.scheduleInsight()),
    pauseToolpathPlayback: () => {
      if (appState.toolpathPlaying) loadView().then((m) => m.toolpathPause());
    },
  });

  byId('tp-speed').addEventListener('input', (event) => {
    const ms = Number(event.target.value);
    loadView().then((m) => m.setToolpathSpeed(ms));
  });

  // The card, the plan and the viewer follow the editor.
  subscribe(['editorView', 'activeTabId'], () => {
    // The tab's editor is shown after the tab becomes active.
    requestAnimationFrame(() => loadView().then((m) => m.watchEditor()));
  });

  // A tab switch pauses playback and forgets the plane the user chose (the
  // tab list then draws the new tab's program, nothing for a blank one).
  subscribe(['activeTabId'], () => {
    loadView().then((m) => {
      m.toolpathPause();
      m.toolpathViewer.resetPlaneOverride();
    });
  });

  // Folding the area pauses playback.
  new MutationObserver(() => {
    if (!areaOpen() && appState.toolpathPlaying) loadView().then((m) => m.toolpathPause());
  }).observe(byId('toolpath-container'), { attributes: true, attributeFilter: ['class'] });
}
