// Kinds and icons of the explorer's entries.
import { h } from '../dom.js';
import { PROGRAM_EXTENSIONS } from '../tabs/paths.js';

const MODEL_EXTENSIONS = ['tnxmodel', 'tnxfamily'];

// Whether files of that (lower-case) extension do something when clicked.
export function isRecognised(extension) {
  return PROGRAM_EXTENSIONS.includes(extension) || MODEL_EXTENSIONS.includes(extension);
}

// Line drawings on a 24-unit grid.
const DRAWINGS = {
  'chevron-right': 'M9 6l6 6-6 6',
  'chevron-down': 'M6 9l6 6 6-6',
  folder: 'M3 6h6l2 2h10v11H3z',
  'folder-open': 'M3 6h6l2 2h8v3M3 6v13h15l3-8H6l-3 8',
  file: 'M6 3h8l4 4v14H6zM14 3v4h4',
  gcode: 'M6 3h8l4 4v14H6zM14 3v4h4M9 12h6M9 16h4',
  tnxmodel: 'M6 3h8l4 4v14H6zM14 3v4h4M9 13l3 3 3-3',
};

function drawingKind(kind) {
  if (DRAWINGS[kind]) return kind;
  if (PROGRAM_EXTENSIONS.includes(kind)) return 'gcode';
  if (MODEL_EXTENSIONS.includes(kind)) return 'tnxmodel';
  return 'file';
}

// The icon of a chevron, a folder or a file of extension `kind`.
export function iconFor(kind) {
  const drawing = drawingKind(kind);
  const family = drawing.startsWith('chevron') ? 'chevron' : drawing.startsWith('folder') ? 'folder' : 'file';
  const size = family === 'chevron' ? 14 : 16;
  return h('svg', {
    class: ['explorer-icon', `explorer-icon-${family}`, family === 'file' && `explorer-icon-${drawing}`],
    width: size, height: size, viewBox: '0 0 24 24', fill: 'none', stroke: 'currentColor', 'stroke-width': 2,
    'stroke-linecap': 'round', 'stroke-linejoin': 'round',
  }, h('path', { d: DRAWINGS[drawing] }));
}
