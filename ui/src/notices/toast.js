// Transient notices in the bottom-right corner; the newest sits lowest.
import { h } from '../dom.js';

// Notice kinds: symbol, colour and default duration in ms.
export const TOAST_KINDS = {
  success: { symbol: '✓', color: '#4EC9B0', duration: 3000 },
  error: { symbol: '✗', color: '#F44747', duration: 5000 },
  warning: { symbol: '⚠', color: '#CCA700', duration: 5000 },
  info: { symbol: 'ℹ', color: '#0078D4', duration: 3000 },
};

// At most this many notices are shown at once.
export const MAX_TOASTS = 5;

// The notices that must leave: those beyond the fifth among the ones not already
// leaving, given newest first.
export function toastsBeyondCap(staying, max = MAX_TOASTS) {
  return staying.slice(max);
}

function container() {
  let box = document.querySelector('.tornivex-toast-container');
  if (!box) {
    box = h('div', { class: 'tornivex-toast-container' });
    document.body.append(box);
  }
  return box;
}

function dismiss(toast) {
  if (toast.classList.contains('removing')) return;
  toast.classList.add('removing');
  toast.addEventListener('animationend', () => toast.remove(), { once: true });
  // The animation may not run (hidden window); the notice still goes.
  setTimeout(() => toast.remove(), 400);
}

// Shows a notice; the message is shown as text.
export function showToast(message, kind = 'info', duration) {
  const style = TOAST_KINDS[kind] ?? TOAST_KINDS.info;
  const ms = duration ?? style.duration;
  const toast = h('div', {
    class: `tornivex-toast toast-${kind}`,
    style: { '--toast-color': style.color },
    role: kind === 'error' ? 'alert' : 'status',
  },
  h('span', { class: 'toast-symbol' }, style.symbol),
  h('span', { class: 'toast-message' }, String(message)),
  h('button', { class: 'toast-close', type: 'button', onclick: () => dismiss(toast) }, '×'),
  h('span', { class: 'toast-bar', style: { animationDuration: `${ms}ms` } }));

  const box = container();
  box.prepend(toast);
  const staying = [...box.querySelectorAll('.tornivex-toast:not(.removing)')];
  toastsBeyondCap(staying).forEach(dismiss);
  setTimeout(() => dismiss(toast), ms);
  return toast;
}
