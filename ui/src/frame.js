// The frame's layout: side panels and the tool-path area that fold away and
// resize with their sizes remembered, and the ribbon with its folding.
import { readSetting, writeSetting } from './storage.js';

// The areas that fold, in the order of the stored fold states.
export const FOLDING_AREAS = ['panel-left', 'panel-right', 'toolpath-container'];

const PANEL_STATES_KEY = 'tornivex_panelStates';
const RIBBON_KEY = 'tornivex_ruban_replie';
const TOOLPATH_HEIGHT_KEY = 'tornivex_toolpathHeight';
const widthKey = (panelId) => `tornivex_${panelId}_width`;

// A dragged size kept within its limits.
export function clampSize(size, min, max) {
  return Math.min(max, Math.max(min, size));
}

// The stored fold states as an object of booleans, or null when absent or not JSON.
export function parsePanelStates(text) {
  if (text == null) return null;
  try {
    const states = JSON.parse(text);
    return states && typeof states === 'object' ? states : null;
  } catch {
    return null;
  }
}

const byId = (id) => document.getElementById(id);

function setCollapsed(id, collapsed) {
  byId(id)?.classList.toggle('collapsed', collapsed);
  if (id === 'toolpath-container') byId('toolpath-resize-handle')?.classList.toggle('collapsed', collapsed);
}

// Writes the open state of the three areas.
export function savePanelStates() {
  const states = {};
  for (const id of FOLDING_AREAS) {
    const element = byId(id);
    states[id] = Boolean(element) && !element.classList.contains('collapsed');
  }
  writeSetting(PANEL_STATES_KEY, JSON.stringify(states));
}

// Applies the stored open states; an unreadable value leaves the markup's states.
export function restorePanelStates() {
  const states = parsePanelStates(readSetting(PANEL_STATES_KEY));
  if (!states) return;
  for (const id of FOLDING_AREAS) {
    const element = byId(id);
    if (!element || typeof states[id] !== 'boolean') continue;
    const open = !element.classList.contains('collapsed');
    if (open !== states[id]) setCollapsed(id, open);
  }
}

// Folds or unfolds an area, then saves the states.
export function togglePanel(id) {
  const element = byId(id);
  if (element) setCollapsed(id, !element.classList.contains('collapsed'));
  savePanelStates();
}

// Applies the stored sizes as inline sizes, unclamped.
export function applyStoredSizes() {
  const height = readSetting(TOOLPATH_HEIGHT_KEY);
  if (height) byId('toolpath-container').style.height = height;
  for (const id of ['panel-left', 'panel-right']) {
    const width = readSetting(widthKey(id));
    if (width) byId(id).style.width = width;
  }
}

// Resizes `target` while its handle is dragged: the start size plus the pointer's
// move (`sign` tells which way enlarges), clamped, stored on release. A folded
// target does not resize.
function dragHandle(handle, target, { axis, sign, min, max, key, cursor }) {
  handle.addEventListener('mousedown', (down) => {
    if (down.button !== 0 || target.classList.contains('collapsed')) return;
    down.preventDefault();
    const start = axis === 'x' ? down.clientX : down.clientY;
    const startSize = axis === 'x' ? target.getBoundingClientRect().width : target.getBoundingClientRect().height;
    const property = axis === 'x' ? 'width' : 'height';
    handle.classList.add('active');
    document.body.style.cursor = cursor;
    document.body.style.userSelect = 'none';
    const move = (event) => {
      const delta = ((axis === 'x' ? event.clientX : event.clientY) - start) * sign;
      target.style[property] = `${clampSize(startSize + delta, min, max)}px`;
    };
    const up = () => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
      handle.classList.remove('active');
      document.body.style.cursor = '';
      document.body.style.userSelect = '';
      if (target.style[property]) writeSetting(key, target.style[property]);
    };
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  });
}

// Wires the three resize handles.
export function initResizeHandles() {
  dragHandle(byId('resize-left'), byId('panel-left'),
    { axis: 'x', sign: 1, min: 150, max: 600, key: widthKey('panel-left'), cursor: 'col-resize' });
  dragHandle(byId('resize-right'), byId('panel-right'),
    { axis: 'x', sign: -1, min: 150, max: 600, key: widthKey('panel-right'), cursor: 'col-resize' });
  dragHandle(byId('toolpath-resize-handle'), byId('toolpath-container'),
    { axis: 'y', sign: -1, min: 100, max: 600, key: TOOLPATH_HEIGHT_KEY, cursor: 'row-resize' });
}

// Shows the ribbon pane and tab of that name.
export function selectRibbonPane(pane) {
  for (const element of document.querySelectorAll('#ribbon-tabs .rtab, #ribbon .rpane')) {
    element.classList.toggle('on', element.dataset.pane === pane);
  }
}

// Folds or unfolds the ribbon and remembers it.
export function setRibbonFolded(folded) {
  byId('workspace-editor').classList.toggle('ruban-replie', folded);
  writeSetting(RIBBON_KEY, folded ? '1' : '0');
}

export function toggleRibbon() {
  setRibbonFolded(!byId('workspace-editor').classList.contains('ruban-replie'));
}

// Each panel button carries "on" exactly while its area is open.
function linkPanelButton(buttonId, areaId) {
  const button = byId(buttonId);
  const area = byId(areaId);
  if (!button || !area) return;
  const update = () => button.classList.toggle('on', !area.classList.contains('collapsed'));
  new MutationObserver(update).observe(area, { attributes: true, attributeFilter: ['class'] });
  update();
}

// Wires the ribbon tabs, its fold button and Ctrl+F1, and applies the stored fold.
export function initRibbon() {
  let foldedBeforeSequence = false;
  for (const tab of document.querySelectorAll('#ribbon-tabs .rtab')) {
    tab.addEventListener('click', (event) => {
      if (event.detail <= 1) foldedBeforeSequence = byId('workspace-editor').classList.contains('ruban-replie');
      selectRibbonPane(tab.dataset.pane || 'programme');
      setRibbonFolded(false);
    });
    tab.addEventListener('dblclick', () => {
      if (!foldedBeforeSequence) setRibbonFolded(true);
    });
  }
  byId('fold-ribbon').addEventListener('click', toggleRibbon);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F1' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      toggleRibbon();
    }
  });
  setRibbonFolded(readSetting(RIBBON_KEY) === '1');
  linkPanelButton('btn-toggle-left', 'panel-left');
  linkPanelButton('btn-toggle-right', 'panel-right');
  linkPanelButton('btn-toggle-toolpath', 'toolpath-container');
}
