// The page's one door to the local language-model server: whether a server
// with models answers, the two badges that show it, and the assisted
// functions for G-code programs. Every assisted function degrades quietly:
// without a server, or on a bad answer, the caller gets a neutral result.
import { ollama } from '../commands.js';
import { callService, hasService } from '../services.js';
import { tr } from '../i18n.js';

export const DEFAULT_CODE_MODEL = 'qwen2.5-coder:7b';
const CODE_MODEL_PREFERENCES = ['qwen2.5-coder:7b', 'qwen2.5-coder', 'deepseek-coder-v2', 'deepseek-coder', 'codestral'];
const AFTERGLOW_MS = 30000;
const TAGS_TIMEOUT_MS = 5000;
const GENERATE_TIMEOUT_MS = 15000;
const BADGE_IDS = ['ai-badge', 'ai-badge-family'];
const BADGE_STATES = ['ai-offline', 'ai-ready', 'ai-active', 'ai-afterglow'];
const TITLE_MARK = ' 🧠';
const NAME_PATTERN = /^[A-Za-z_]\w*$/;

let available = null;     // null until the first check, then the last check's outcome
let modelNames = [];      // the names of the last check that got an ok answer
let afterglowTimer = null;

// Writes to the activity log when the page has one.
function journal(message, level) {
  if (!hasService('log')) return;
  Promise.resolve(callService('log', message, level)).catch((error) => console.error('[AI] log:', error));
}

// Calls the server through the core: `chemin` (an "/api/…" path), `corps` (a
// text, or null for a GET), a time-out in ms. Resolves to { ok, status, json() };
// a command error rejects with its text.
export async function appelOllama(chemin, corps, delaiMs) {
  const { statut, corps: body } = await ollama(chemin, corps ?? null, delaiMs);
  return { ok: statut >= 200 && statut <= 299, status: statut, json: () => JSON.parse(body) };
}

// The names listed by "/api/tags": the `name` texts of its `models` entries.
export function modelNamesOf(body) {
  const models = Array.isArray(body?.models) ? body.models : [];
  return models.map((model) => model?.name).filter((name) => typeof name === 'string');
}

// Asks the server for its models; resolves to whether it has at least one.
export async function checkOllamaAvailable() {
  try {
    const answer = await appelOllama('/api/tags', null, TAGS_TIMEOUT_MS);
    if (answer.ok) {
      modelNames = modelNamesOf(answer.json());
      available = modelNames.length > 0;
      if (available) journal(`IA locale connectée — ${modelNames.join(', ')}`, 'success');
    } else {
      available = false;
      console.warn(`[AI] /api/tags: status ${answer.status}`);
    }
  } catch (error) {
    available = false;
    console.warn('[AI] server not reachable:', error);
    journal('IA locale non disponible — mode algorithmique', 'info');
  }
  const nextFrame = globalThis.requestAnimationFrame ?? ((fn) => setTimeout(fn, 0));
  nextFrame(() => updateAIStatusUI());
  return available;
}

export function getAvailableModels() {
  return modelNames;
}

export function isOllamaAvailable() {
  return available === true;
}

function badges() {
  const doc = globalThis.document;
  return doc ? BADGE_IDS.map((id) => doc.getElementById(id)).filter(Boolean) : [];
}

function setBadgeText(badge, label, tip) {
  const labelElement = badge.querySelector('.ai-badge-label');
  if (labelElement) labelElement.textContent = label;
  badge.title = tip;
}

// Draws both badges and the title's mark from the last check.
export function updateAIStatusUI() {
  const on = available === true;
  for (const badge of badges()) {
    badge.classList.remove('ai-offline', 'ai-ready');
    if (on) {
      if (!badge.classList.contains('ai-active') && !badge.classList.contains('ai-afterglow')) badge.classList.add('ai-ready');
      setBadgeText(badge, tr('IA locale'), tr`Ollama connecté — ${modelNames.join(', ')}`);
    } else {
      badge.classList.remove('ai-active', 'ai-afterglow');
      badge.classList.add('ai-offline');
      setBadgeText(badge, tr('Mode algo'), tr('Ollama non détecté — mode algorithmique'));
    }
  }
  const doc = globalThis.document;
  if (!doc) return;
  const title = doc.title.endsWith(TITLE_MARK) ? doc.title.slice(0, -TITLE_MARK.length) : doc.title;
  doc.title = on ? title + TITLE_MARK : title;
}

function showBadgeState(state) {
  for (const badge of badges()) {
    badge.classList.remove(...BADGE_STATES);
    badge.classList.add(state);
  }
}

// The code model: the first name starting with a preference, else the first name.
export function chooseCodeModel(names) {
  for (const preference of CODE_MODEL_PREFERENCES) {
    const found = names.find((name) => name.startsWith(preference));
    if (found) return found;
  }
  return names[0] ?? DEFAULT_CODE_MODEL;
}

// The body of a generation, keys in the server's documented order.
export function generateBody(model, prompt) {
  return JSON.stringify({ model, prompt, stream: false, options: { temperature: 0.1, num_predict: 2048 } });
}

// One generation; resolves to the answer's `response` ("" unless it is a text).
// The badges glow while it runs and fade for 30 s after.
async function generate(prompt) {
  showBadgeState('ai-active');
  clearTimeout(afterglowTimer);
  afterglowTimer = null;
  try {
    const answer = await appelOllama('/api/generate', generateBody(chooseCodeModel(modelNames), prompt), GENERATE_TIMEOUT_MS);
    if (!answer.ok) throw new Error(`Ollama error: ${answer.status}`);
    const { response } = answer.json() ?? {};
    return typeof response === 'string' ? response : '';
  } finally {
    showBadgeState('ai-afterglow');
    afterglowTimer = setTimeout(() => {
      afterglowTimer = null;
      // Only badges still fading, and only while the server is there.
      if (!isOllamaAvailable()) return;
      for (const badge of badges()) {
        if (badge.classList.contains('ai-afterglow')) badge.classList.replace('ai-afterglow', 'ai-ready');
      }
    }, AFTERGLOW_MS);
  }
}

// Runs an assisted function: the check first, then `work` when the server is
// there; `neutral` when it is not or anything fails.
async function assisted(what, neutral, work) {
  try {
    if (!(await checkOllamaAvailable())) return neutral;
    return await work();
  } catch (error) {
    console.warn(`[AI] ${what}:`, error);
    return neutral;
  }
}

export function variablesPrompt(source) {
  return [
    'Tu es un expert en programmation CNC ISO (Siemens 840D / Fanuc).',
    "Analyse ce programme G-code et identifie TOUTES les valeurs numériques qui changeraient entre des pièces différentes d'une même famille.",
    '',
    'Règles :',
    '- Les codes G/M (G0, G1, G90, M3, M30...) ne sont PAS des variables',
    '- Les vitesses (S), avances (F), positions (X, Y, Z), offsets (D) SONT des variables potentielles',
    '- Les numéros d\'outils (T) sont des variables',
    '- Donne un nom MÉTIER significatif en français (ex: "diametre_chariotage", "avance_finition", "vitesse_broche")',
    '- Ligne = numéro de ligne (1-indexé)',
    '- col_start/col_end = position de la valeur dans la ligne (0-indexé, la valeur seulement, pas la lettre)',
    '',
    'Réponds UNIQUEMENT en JSON valide, rien d\'autre :',
    '[{"name":"nom","line":1,"col_start":0,"col_end":3,"value":"val","type":"Numeric","confidence":0.9}]',
    '',
    'Programme :',
    source,
  ].join('\n');
}

// The variables of an answer: the JSON array from its first "[" to its last
// "]", each with `line` made 0-based. Only elements naming a valid variable
// on an existing line of `source`, with in-range whole columns, are kept, so
// a caller can place them without checking.
export function parseVariables(answer, source) {
  const start = answer.indexOf('[');
  const end = answer.lastIndexOf(']');
  if (start < 0 || end < start) return [];
  const list = JSON.parse(answer.slice(start, end + 1));
  if (!Array.isArray(list)) return [];
  const lines = source.split('\n');
  const column = (value, length) => Number.isInteger(value) && value >= 0 && value <= length;
  const kept = [];
  for (const element of list) {
    if (!element || typeof element !== 'object' || typeof element.name !== 'string' || !NAME_PATTERN.test(element.name)) continue;
    const line = element.line - 1;
    if (!Number.isInteger(line) || line < 0 || line >= lines.length) continue;
    const length = lines[line].length;
    if ('col_start' in element && !column(element.col_start, length)) continue;
    if ('col_end' in element && !(column(element.col_end, length) && element.col_end >= (element.col_start ?? 0))) continue;
    kept.push({ ...element, line });
  }
  return kept;
}

export function detectVariables(source) {
  return assisted('detectVariables', [], async () => parseVariables(await generate(variablesPrompt(source)), source));
}

export function variableNamePrompt(value, lineText) {
  return [
    `Tu es un expert CNC. Dans ce code G-code, la valeur "${value}" sur la ligne "${lineText}" est marquée comme variable.`,
    '',
    'Propose UN nom de variable significatif en français, format snake_case, court (max 20 car).',
    'Exemples : diametre_ebauche, avance_finition, vitesse_broche, profondeur_passe, position_gorge',
    '',
    'Réponds UNIQUEMENT le nom, rien d\'autre.',
  ].join('\n');
}

// The answer kept to ASCII letters, digits and "_", lower-cased; "" when nothing is left.
export function cleanVariableName(answer) {
  return answer.trim().replace(/[^A-Za-z0-9_]/g, '').toLowerCase();
}

export function suggestVariableName(source, value, lineText, lineIndex) {
  const fallback = `var_L${lineIndex + 1}`;
  return assisted('suggestVariableName', fallback, async () =>
    cleanVariableName(await generate(variableNamePrompt(value, lineText))) || fallback);
}

export function comparePrompt(modelSource, fileSource) {
  return [
    'Tu es un expert CNC. Compare ces deux programmes ligne par ligne. SOIS STRICT — signale TOUTES les différences, pas seulement les codes G/M.',
    '',
    'Analyse :',
    '1. Sont-ils des variantes du même programme ? (compatible = true seulement si la structure est identique)',
    '2. Score de similarité (0 à 1) — basé sur le nombre de lignes STRICTEMENT identiques / total de lignes',
    '3. Y a-t-il des blocs déplacés (même code mais à un endroit différent) ?',
    '4. Y a-t-il des lignes sémantiquement identiques mais écrites différemment ? (ex: G0 X70 Z5 vs G0 Z5 X70)',
    '',
    'IMPORTANT :',
    '- Des lignes ajoutées ou supprimées = le fichier n\'est PAS conforme',
    '- Du texte différent (commentaires, noms, n\'importe quoi) = ce sont des différences',
    '- Ne pas ignorer les commentaires ni les textes libres',
    '- similarity = 1.0 UNIQUEMENT si les fichiers sont strictement identiques ligne par ligne',
    '',
    'Réponds en JSON uniquement :',
    '{"compatible":true,"similarity":0.95,"summary":"description courte en français","movedBlocks":[{"fromLine":1,"toLine":5,"content":"..."}],"semanticMatches":[{"modelLine":1,"fileLine":3,"reason":"explication"}]}',
    '',
    'MODÈLE :',
    modelSource,
    '',
    'FICHIER :',
    fileSource,
  ].join('\n');
}

const isLineNumber = (value) => Number.isInteger(value) && value >= 1;

// The comparison of an answer: the JSON object from its first "{" to its last
// "}", kept only when every member has the shape the callers draw (a boolean
// verdict, a similarity from 0 to 1, a text summary, lists of line records);
// otherwise null.
export function parseComparison(answer) {
  const start = answer.indexOf('{');
  const end = answer.lastIndexOf('}');
  if (start < 0 || end < start) return null;
  const result = JSON.parse(answer.slice(start, end + 1));
  if (!result || typeof result !== 'object' || Array.isArray(result)) return null;
  const { compatible, similarity, summary, movedBlocks = [], semanticMatches = [] } = result;
  if (typeof compatible !== 'boolean' || typeof summary !== 'string') return null;
  if (typeof similarity !== 'number' || !(similarity >= 0 && similarity <= 1)) return null;
  if (!Array.isArray(movedBlocks) || !movedBlocks.every((b) => b && isLineNumber(b.fromLine) && isLineNumber(b.toLine)
    && typeof b.content === 'string')) return null;
  if (!Array.isArray(semanticMatches) || !semanticMatches.every((m) => m && isLineNumber(m.modelLine)
    && isLineNumber(m.fileLine) && typeof m.reason === 'string')) return null;
  return { ...result, movedBlocks, semanticMatches };
}

export function smartCompare(modelSource, fileSource) {
  return assisted('smartCompare', null, async () => parseComparison(await generate(comparePrompt(modelSource, fileSource))));
}

export function explainPrompt(block) {
  return `Tu es un expert CNC. Explique ce bloc de code G-code en français, de manière concise (1-2 phrases) :\n\n${block}`;
}

export function explainCode(block) {
  return assisted('explainCode', '', () => generate(explainPrompt(block)));
}

export function fixPrompt(modelSource, fileSource, lineNumbers) {
  const fence = '```';
  return [
    `Tu es un expert CNC. Le fichier ci-dessous diverge du modèle aux lignes ${lineNumbers.join(', ')}.`,
    'Propose une version corrigée du fichier qui respecte la structure du modèle tout en conservant les valeurs spécifiques du fichier.',
    '',
    'MODÈLE :',
    modelSource,
    '',
    'FICHIER DIVERGENT :',
    fileSource,
    '',
    `Réponds UNIQUEMENT avec le code corrigé, PAS de balises markdown, PAS de ${fence}, PAS d'explication. Juste le code brut.`,
  ].join('\n');
}

// The program of an answer without its code fences, trimmed; null when
// nothing is left, so an empty answer never replaces a program.
export function cleanFix(answer) {
  const code = answer.replace(/^```\w*\n?/gm, '').replace(/\n?```$/gm, '').trim();
  return code === '' ? null : code;
}

export function suggestFix(modelSource, fileSource, lineNumbers) {
  return assisted('suggestFix', null, async () => cleanFix(await generate(fixPrompt(modelSource, fileSource, lineNumbers))));
}
