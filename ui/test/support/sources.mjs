// Reading the page's sources for the texts they show: the markup of index.html,
// the literals the scripts give to the translation functions and dialogs, and
// the French messages of the core.
import fs from 'node:fs';
import path from 'node:path';
import * as acorn from 'acorn';
import * as walk from 'acorn-walk';

const VOID = new Set(['meta', 'link', 'br', 'img', 'input', 'hr', 'col', 'source', 'wbr', 'area', 'base']);
const RAW = new Set(['script', 'style']);
const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0', middot: '·', hellip: '…' };

function decode(text) {
  return text.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (whole, name) => {
    if (name[0] === '#') return String.fromCodePoint(name[1] === 'x' ? parseInt(name.slice(2), 16) : Number(name.slice(1)));
    return ENTITIES[name] ?? whole;
  });
}

// A selector list of simple compounds ("tag.class#id[attr]") joined by " " or " > ".
function parseSelectors(list) {
  return list.split(',').map((selector) => selector.trim().replace(/\s*>\s*/g, ' > ').split(/\s+/).map((part) => {
    if (part === '>') return part;
    const compound = { tag: /^[a-z][\w-]*/i.exec(part)?.[0] ?? null, classes: [], id: null, attributes: [] };
    for (const [, kind, name] of part.matchAll(/([.#[])([\w-]+)\]?/g)) {
      if (kind === '.') compound.classes.push(name);
      else if (kind === '#') compound.id = name;
      else compound.attributes.push(name);
    }
    return compound;
  }));
}

function matchesCompound(element, c) {
  return (!c.tag || element.tag === c.tag) && (!c.id || element.attributes.get('id') === c.id)
    && c.classes.every((name) => element.classes.has(name)) && c.attributes.every((name) => element.attributes.has(name));
}

// Whether `element` matches the parts of a selector, read from the right.
function matchesParts(element, parts, last = parts.length - 1) {
  if (!element || !matchesCompound(element, parts[last])) return false;
  if (last === 0) return true;
  if (parts[last - 1] === '>') return matchesParts(element.parent, parts, last - 2);
  for (let up = element.parent; up; up = up.parent) if (matchesParts(up, parts, last - 1)) return true;
  return false;
}

function closest(element, selectors) {
  for (let e = element; e; e = e.parent) if (selectors.some((parts) => matchesParts(e, parts))) return true;
  return false;
}

// The texts of the markup's body that the page translates: trimmed text nodes
// outside the zones `never`, and the values of `attributes`; each as { text, where }.
export function markupTexts(html, never, attributes) {
  const selectors = parseSelectors(never);
  const texts = [];
  const root = { tag: '#root', classes: new Set(), attributes: new Map(), parent: null };
  let current = root;
  let inBody = false;
  const token = /<!--[\s\S]*?-->|<!doctype[^>]*>|<\/([\w-]+)\s*>|<([\w-]+)((?:[^>"']|"[^"]*"|'[^']*')*)>|([^<]+)/gi;
  for (let m; (m = token.exec(html));) {
    const [whole, closing, tag, rest, text] = m;
    const line = html.slice(0, m.index).split('\n').length;
    if (text !== undefined) {
      const trimmed = decode(text).trim();
      if (inBody && trimmed && /[A-Za-zÀ-ÿ]/.test(trimmed) && !closest(current, selectors)) {
        texts.push({ text: trimmed, where: `index.html:${line}` });
      }
    } else if (closing) {
      for (let e = current; e !== root; e = e.parent) {
        if (e.tag === closing.toLowerCase()) { current = e.parent; break; }
      }
    } else if (tag) {
      const element = { tag: tag.toLowerCase(), classes: new Set(), attributes: new Map(), parent: current };
      for (const [, name, v1, v2, v3] of rest.matchAll(/([^\s=/>]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?/g)) {
        element.attributes.set(name.toLowerCase(), decode(v1 ?? v2 ?? v3 ?? ''));
      }
      for (const name of (element.attributes.get('class') ?? '').split(/\s+/)) if (name) element.classes.add(name);
      if (element.tag === 'body') inBody = true;
      if (inBody) {
        for (const name of attributes) {
          const value = element.attributes.get(name);
          if (value) texts.push({ text: value, where: `index.html:${line} [${name}]` });
        }
      }
      if (RAW.has(element.tag)) {
        const end = html.indexOf(`</${element.tag}`, token.lastIndex);
        token.lastIndex = end < 0 ? html.length : end;
      }
      if (!VOID.has(element.tag) && !whole.endsWith('/>')) current = element;
    }
  }
  return texts;
}

// The page's script files under `dir`, recursively.
export function scriptFiles(dir, skip = new Set()) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return scriptFiles(full, skip);
    return entry.name.endsWith('.js') && !skip.has(full) ? [full] : [];
  });
}

// A text known when the script is written: a string, a template without values,
// "+" of such texts, or a constant of the module holding one.
function staticText(node, constants) {
  if (!node) return null;
  if (node.type === 'Literal') return typeof node.value === 'string' ? node.value : null;
  if (node.type === 'TemplateLiteral' && node.expressions.length === 0) return node.quasis[0].value.cooked;
  if (node.type === 'BinaryExpression' && node.operator === '+') {
    const left = staticText(node.left, constants);
    const right = staticText(node.right, constants);
    return left !== null && right !== null ? left + right : null;
  }
  if (node.type === 'Identifier' && constants.has(node.name)) return constants.get(node.name);
  return null;
}

// A template's pieces joined by numbered holes, as the template tag `tr` builds its key.
const withHoles = (quasis) => quasis.reduce((key, q, i) => key + (i > 0 ? `{${i - 1}}` : '') + q.value.cooked, '');

// The texts an argument may hold: { text, holes } for each static text or
// template literal it can take (both sides of a choice); values are holes.
function shapes(node, constants) {
  if (!node) return [];
  const text = staticText(node, constants);
  if (text !== null) return [{ text, holes: false }];
  if (node.type === 'TemplateLiteral') return [{ text: withHoles(node.quasis), holes: true }];
  if (node.type === 'ConditionalExpression') return [...shapes(node.consequent, constants), ...shapes(node.alternate, constants)];
  if (node.type === 'LogicalExpression') return [...shapes(node.left, constants), ...shapes(node.right, constants)];
  return [];
}

const calleeName = (callee) => (callee.type === 'Identifier' ? callee.name
  : callee.type === 'MemberExpression' && !callee.computed ? callee.property.name : null);

// Which argument of which function is shown to the user, and how it is translated:
// "tr" looks the text up whole, "message" line by line, "plural" is a count word,
// "dom" is put in the page, where the document's translation looks it up whole,
// "raw" is shown as it is.
const USES = {
  tr: [[0, 'tr']], translateText: [[0, 'tr']], translateMessage: [[0, 'message']],
  confirmDialog: [[0, 'message'], [1, 'message']],
  ask: [[0, 'message'], [1, 'title']], message: [[0, 'message'], [1, 'title']],
  countWithNoun: [[1, 'plural'], [2, 'plural']], nounForCount: [[1, 'plural'], [2, 'plural']],
  pluralWord: [[1, 'plural'], [2, 'plural']],
  alert: [[0, 'raw']],
  log: [[0, 'dom']], journal: [[0, 'dom']], showToast: [[0, 'dom']],
};
// Services that show their text argument in the page.
const SHOWING_SERVICES = new Set(['log', 'showToast']);
const DIALOG_FUNCTIONS = new Set(['ask', 'message']);

// Every text the scripts give to the translation functions, the dialogs and
// alert(): { text, holes, use, where, singular? } (`singular` for the plural form of a count word).
export function scriptTexts(files, root) {
  const found = [];
  for (const file of files) {
    const source = fs.readFileSync(file, 'utf8');
    const ast = acorn.parse(source, { ecmaVersion: 'latest', sourceType: 'module', locations: true });
    const where = (node) => `${path.relative(root, file)}:${node.loc.start.line}`;
    const constants = new Map();
    const dialogNames = new Set();
    for (const statement of ast.body) {
      const declaration = statement.type === 'ExportNamedDeclaration' ? statement.declaration : statement;
      if (declaration?.type === 'VariableDeclaration' && declaration.kind === 'const') {
        for (const d of declaration.declarations) {
          const text = d.id.type === 'Identifier' ? staticText(d.init, constants) : null;
          if (text !== null) constants.set(d.id.name, text);
        }
      }
      if (statement.type === 'ImportDeclaration' && /(^|\/)dialogs\.js$/.test(statement.source.value)) {
        for (const s of statement.specifiers) if (s.imported && DIALOG_FUNCTIONS.has(s.imported.name)) dialogNames.add(s.local.name);
      }
    }
    walk.simple(ast, {
      TaggedTemplateExpression(node) {
        if (node.tag.type === 'Identifier' && node.tag.name === 'tr') {
          found.push({ text: withHoles(node.quasi.quasis), holes: true, tagged: true, use: 'tr', where: where(node) });
        }
      },
      CallExpression(node) {
        let name = calleeName(node.callee);
        let args = node.arguments;
        if (name === 'callService' && SHOWING_SERVICES.has(args[0]?.value)) [name, args] = [args[0].value, args.slice(1)];
        if (name === 'h' && node.callee.type === 'Identifier') {
          // An element's text children and translated attributes, put in the page as they are.
          const attributes = args[1]?.type === 'ObjectExpression' ? args[1].properties : [];
          const shown = attributes.filter((p) => ['title', 'placeholder', 'aria-label'].includes(p.key?.name ?? p.key?.value)).map((p) => p.value);
          for (const argument of [...shown, ...args.slice(2)]) {
            for (const shape of shapes(argument, constants)) found.push({ ...shape, use: 'dom', where: where(node) });
          }
          return;
        }
        if (!Object.hasOwn(USES, name)) return;
        if (DIALOG_FUNCTIONS.has(name) && !(node.callee.type === 'Identifier' && dialogNames.has(name))
          && !(node.callee.type === 'MemberExpression' && node.callee.object.name === 'dialogs')) return;
        for (const [index, use] of USES[name]) {
          let argument = args[index];
          if (use === 'title') {
            argument = argument?.type === 'ObjectExpression'
              ? argument.properties.find((p) => p.key?.name === 'title')?.value : argument;
          }
          if (use === 'plural') {
            const singular = staticText(args[1], constants);
            if (singular === null) continue;
            const text = index === 1 ? singular : staticText(argument, constants) ?? `${singular}s`;
            found.push({ text, holes: false, use, singular, where: where(node) });
            continue;
          }
          for (const shape of shapes(argument, constants)) {
            found.push({ ...shape, use: use === 'title' ? 'message' : use, where: where(node) });
          }
        }
      },
    });
  }
  return found;
}

// Whether `code` (C++ between two "+") is one value: brackets balanced, no
// statement, argument or assignment boundary at its own level.
function isOneValue(code) {
  if (!code.trim()) return false;
  let depth = 0;
  for (let i = 0; i < code.length; i++) {
    const c = code[i];
    if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth--;
    else if (c === ';' || c === '{' || c === '}') return false;
    else if (depth === 0 && (c === ',' || c === '?')) return false;
    else if (depth === 0 && c === '=' && !'=!<>'.includes(code[i - 1]) && code[i + 1] !== '=') return false;
    if (depth < 0) return false;
  }
  return depth === 0;
}

// The texts a C++ source builds from string literals, each with the line of
// its first literal: adjacent literals joined, and literals joined by "+" to
// other values, each value a hole "{n}" as the "{}" of a format string are.
// A string named in a declaration ("who = "Variable '" + name + "': "") and
// then put in front of others ("who + ...") counts in each of them only.
export function cppMessages(source) {
  const HOLE = '\u0000';
  const token = /\/\/[^\n]*|\/\*[\s\S]*?\*\/|R"([^(\s]*)\(([\s\S]*?)\)\1"|'(?:[^'\\\n]|\\.)*'|"((?:[^"\\\n]|\\.)*)"/g;
  // The runs of adjacent literals, each with the code before it, comments out.
  const runs = [];
  let code = '';
  let at = 0;
  for (let m; (m = token.exec(source));) {
    code += source.slice(at, m.index);
    at = token.lastIndex;
    if (m[3] === undefined) {
      if (m[0][0] !== '/') code += m[0][0] === 'R' ? 'R""' : "' '";
      continue;
    }
    const text = m[3].replace(/\\(.)/g, (whole, c) => ({ n: '\n', t: '\t', '"': '"', '\\': '\\' })[c] ?? whole);
    const last = runs.at(-1);
    if (last && /^\s*$/.test(code)) last.text += text;
    else runs.push({ text, line: source.slice(0, m.index).split('\n').length, before: code });
    code = '';
  }
  const after = (i) => (i + 1 < runs.length ? runs[i + 1].before : code + source.slice(at));
  const texts = [];
  const named = new Map();
  for (let i = 0; i < runs.length; i++) {
    const { line, before } = runs[i];
    let text = runs[i].text;
    if (/[^+]\+=?\s*$/.test(before)) {
      // A value in front: a string named earlier, or any other value.
      const front = /(?<![+])\+\s*$/.test(before) ? named.get(/\b(\w+)\s*\+\s*$/.exec(before)?.[1]) : undefined;
      if (front) front.used = true;
      text = (front?.text ?? HOLE) + text;
    }
    const name = /\b(\w+)\s*(?<![=!<>+\-*/])=\s*$/.exec(before)?.[1];
    while (i + 1 < runs.length) {
      const join = /^\s*\+(?![+=])([\s\S]*)\+\s*$/.exec(runs[i + 1].before);
      if (!join || !isOneValue(join[1])) break;
      i++;
      text += HOLE + runs[i].text;
    }
    if (/^\s*\+(?![+=])/.test(after(i))) text += HOLE;
    const found = { text, line };
    if (name) named.set(name, found);
    texts.push(found);
  }
  return texts.filter(({ used }) => !used).map(({ text, line }) => {
    let hole = 0;
    return { text: text.replace(/\u0000|\{\}/g, () => `{${hole++}}`), line };
  });
}
