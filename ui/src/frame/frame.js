// The frame's layout: side panels and the tool-path area that fold away and
// resize with their sizes remembered, the ribbon with its folding, and the
// tabs of the right panel.
import { appState, subscribe, update } from '../store.js';
import { readSetting, writeSetting } from '../storage.js';

// The areas that fold, in the order of the stored fold states.
export const FOLDING_AREAS = ['panel-left', 'panel-right', 'toolpath-container'];

const PANEL_STATES_KEY = 'tornivex_panelStates';
const RIBBON_KEY = 'tornivex_ruban_replie';
const RIGHT_TAB_KEY = 'tornivex_rightTab';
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
  const draw = () => button.classList.toggle('on', !area.classList.contains('collapsed'));
  new MutationObserver(draw).observe(area, { attributes: true, attributeFilter: ['class'] });
  draw();
}

// The ribbon's state before the first click of a click sequence on its tabs.
let foldedBeforeSequence = false;

// A click on a ribbon tab selects its pane and unfolds the ribbon; the second
// click of a sequence (a double click) folds it when it was unfolded before the sequence.
export function clickRibbonTab(tab, clickCount) {
  if (clickCount <= 1) foldedBeforeSequence = byId('workspace-editor').classList.contains('ruban-replie');
  selectRibbonPane(tab.dataset.pane || 'programme');
  setRibbonFolded(false);
  if (clickCount === 2 && !foldedBeforeSequence) setRibbonFolded(true);
}

// Applies the stored ribbon fold and links the panel buttons to their areas.
export function initRibbon() {
  setRibbonFolded(readSetting(RIBBON_KEY) === '1');
  linkPanelButton('btn-toggle-left', 'panel-left');
  linkPanelButton('btn-toggle-right', 'panel-right');
  linkPanelButton('btn-toggle-toolpath', 'toolpath-container');
}

// Shows the right panel's tab `appState.rightTab` and its content.
function drawRightTab({ rightTab }) {
  for (const tab of document.querySelectorAll('#panel-right .panel-tab')) {
    tab.classList.toggle('active', tab.dataset.doctab === rightTab);
  }
  for (const content of document.querySelectorAll('#panel-right .doctab-content')) {
    content.classList.toggle('active', content.id === `${rightTab}-content`);
  }
}

// Makes `name` ("doc", "model" or "manuels") the right panel's tab and remembers it.
export function selectRightTab(name) {
  update('frame/rightTab', { rightTab: name });
  writeSetting(RIGHT_TAB_KEY, name);
}

// Draws the right panel's tab on every change, starting from the stored one
// when it names an existing tab.
export function initRightTab() {
  subscribe(['rightTab'], drawRightTab);
  const stored = readSetting(RIGHT_TAB_KEY);
  const exists = [...document.querySelectorAll('#panel-right .panel-tab')].some((tab) => tab.dataset.doctab === stored);
  if (exists) update('frame/rightTab', { rightTab: stored });
  drawRightTab(appState);
}
