// The one-line field of a value that is written into programs: Enter applies
// it, and a text holding a line break is never taken in (it would split the
// program's line on every file written).
import { h } from './dom.js';
import { tr } from './i18n.js';
import { showToast } from './notices/toast.js';

// Whether `text` holds a line break of any kind.
export const hasLineBreak = (text) => /[\n\r\u0085\u2028\u2029]/.test(text);

const refuse = (event, text) => {
  if (!hasLineBreak(text)) return;
  event.preventDefault();
  showToast(tr('Une valeur tient sur une ligne : le texte collé contient un saut de ligne, il n\'a pas été pris'), 'warning');
};

// An input with `attributes`; Enter calls `onEnter`, a pasted or dropped text
// with a line break is refused with a notice.
export function valueField(attributes, onEnter) {
  const input = h('input', { type: 'text', spellcheck: false, autocomplete: 'off', ...attributes });
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    onEnter();
  });
  input.addEventListener('paste', (event) => refuse(event, event.clipboardData?.getData('text/plain') ?? ''));
  input.addEventListener('drop', (event) => refuse(event, event.dataTransfer?.getData('text/plain') ?? ''));
  return input;
}
