// Files dropped on the window.
import { initDragDrop } from './dragdrop.js';

export function install() {
  initDragDrop();
}
