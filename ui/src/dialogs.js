// The shell's native dialogs, with their texts translated line by line first.
import { dialog } from './shell.js';
import { tr, translateMessage } from './i18n.js';

// Options given as a text are the title; an object's text title is translated in a copy.
function translateOptions(options) {
  if (typeof options === 'string') return translateMessage(options);
  if (options && typeof options.title === 'string') return { ...options, title: translateMessage(options.title) };
  return options;
}

// A yes/no question; answers true or false. Its buttons speak the page's
// language (the window itself knows none).
export function ask(text, options) {
  const named = typeof options === 'string' ? { title: options } : options;
  return dialog.ask(translateMessage(text), { okLabel: tr('Oui'), cancelLabel: tr('Non'), ...translateOptions(named) });
}

// A message box.
export function message(text, options) {
  return dialog.message(translateMessage(text), translateOptions(options));
}

// The open-file dialog; answers the chosen path(s) or null.
export function open(options) {
  return dialog.open(translateOptions(options));
}

// The save-file dialog; answers the chosen path or null.
export function save(options) {
  return dialog.save(translateOptions(options));
}
