// Notices: any feature shows one through the service `showToast(message, kind, duration)`.
import { showToast } from './toast.js';

export function install({ provide }) {
  provide({ showToast });
}
