// Builds the page's elements. Text is always inserted as text, never parsed as
// markup; attributes take plain values.

// Marks text that comes from files, names, paths, the language model or the
// manuals: the translation engine never touches it.
export const FILE_TEXT_ATTRIBUTE = 'data-i18n-non';

const SVG_NS = 'http://www.w3.org/2000/svg';

function append(parent, child) {
  if (child === null || child === undefined || child === false) return;
  if (Array.isArray(child)) {
    for (const item of child) append(parent, item);
  } else if (child instanceof Node) {
    parent.append(child);
  } else {
    parent.append(document.createTextNode(String(child)));
  }
}

function setAttribute(element, name, value) {
  if (value === null || value === undefined || value === false) return;
  if (name === 'class' || name === 'className') {
    element.setAttribute('class', Array.isArray(value) ? value.filter(Boolean).join(' ') : value);
  } else if (name === 'style' && typeof value === 'object') {
    // Custom properties ("--name") are only reachable through setProperty.
    for (const [property, setting] of Object.entries(value)) {
      if (property.startsWith('--')) element.style.setProperty(property, setting);
      else element.style[property] = setting;
    }
  } else if (name === 'dataset') {
    Object.assign(element.dataset, value);
  } else if (name.startsWith('on') && typeof value === 'function') {
    element.addEventListener(name.slice(2).toLowerCase(), value);
  } else if (name === 'value' || name === 'checked' || name === 'selected' || name === 'disabled') {
    element[name] = value;
  } else {
    element.setAttribute(name, value === true ? '' : String(value));
  }
}

// An element `tag` with `attributes` ({ class, style: {…}, dataset: {…},
// onclick: fn, any other attribute }) and `children` (nodes, texts, numbers,
// arrays of them; null, undefined and false are skipped).
export function h(tag, attributes = {}, ...children) {
  const element = tag === 'svg' || tag === 'use' || tag === 'path'
    ? document.createElementNS(SVG_NS, tag)
    : document.createElement(tag);
  for (const [name, value] of Object.entries(attributes ?? {})) setAttribute(element, name, value);
  append(element, children);
  return element;
}

// An element holding file-derived `text`, left untranslated.
export function fileText(tag, attributes, text) {
  return h(tag, { ...attributes, [FILE_TEXT_ATTRIBUTE]: true }, text);
}

// Replaces the children of `element` by `children`.
export function replaceChildren(element, ...children) {
  element.replaceChildren();
  append(element, children);
  return element;
}

// The tags a dictionary entry may hold, and the element each one opens.
const MARKS = {
  '<b>': () => h('b'),
  '<span class="mono">': () => h('span', { class: 'mono', [FILE_TEXT_ATTRIBUTE]: true }),
};
const MARK = /(<b>|<span class="mono">|<\/b>|<\/span>|\{\d+\})/;

// The nodes of `template`, a translated text whose entry marks words bold
// ("<b>…</b>") or in code type ('<span class="mono">…</span>'): those runs
// become elements and every other piece stays text; each hole {n} takes
// values[n] as text. Only the entry's own tags are read, never a value.
export function markedText(template, values = []) {
  const root = document.createDocumentFragment();
  const open = [root];
  for (const piece of String(template).split(MARK)) {
    if (!piece) continue;
    const top = open[open.length - 1];
    if (MARKS[piece]) {
      const element = MARKS[piece]();
      top.append(element);
      open.push(element);
    } else if (piece === '</b>' || piece === '</span>') {
      if (open.length > 1) open.pop();
    } else {
      const hole = /^\{(\d+)\}$/.exec(piece);
      append(top, hole ? values[Number(hole[1])] ?? '' : piece);
    }
  }
  return root;
}
