// A worker that runs the find requests one at a time, each within a time
// limit: a pattern that runs out of time has its worker ended (the next
// request starts a new one), so no pattern can hold the window.

import { tr } from '../i18n.js';
import { callService, hasService } from '../services.js';

// How long one request may run.
export const TIME_LIMIT_MS = 2000;

// The worker script, built beside the page's scripts.
/* global TORNIVEX_FIND_WORKER */
const WORKER_URL = typeof TORNIVEX_FIND_WORKER === 'string' ? TORNIVEX_FIND_WORKER : null;

// A lane: `run(request)` resolves to { result }, { timedOut: true },
// { failed: text } or, when `latestWins` and a newer request came, { superseded: true }.
export class FindLane {
  constructor({ latestWins = false, limitMs = TIME_LIMIT_MS } = {}) {
    this.latestWins = latestWins;
    this.limitMs = limitMs;
    this.worker = null;
    this.current = null; // { id, settle, timer }
    this.queue = Promise.resolve();
    this.nextId = 1;
  }

  run(request) {
    if (this.latestWins) {
      this.stop({ superseded: true });
      return this.post(request);
    }
    const turn = this.queue.then(() => this.post(request));
    this.queue = turn;
    return turn;
  }

  // Ends the running request, if any, settling it with `outcome`.
  stop(outcome = { superseded: true }) {
    if (!this.current) return;
    this.worker?.terminate();
    this.worker = null;
    this.settle(outcome);
  }

  settle(outcome) {
    const { settle, timer } = this.current;
    clearTimeout(timer);
    this.current = null;
    settle(outcome);
  }

  post(request) {
    return new Promise((settle) => {
      try {
        this.worker ??= this.start();
      } catch (error) {
        settle({ failed: String(error?.message ?? error) });
        return;
      }
      const id = this.nextId++;
      const timer = setTimeout(() => this.stop({ timedOut: true }), this.limitMs);
      this.current = { id, settle, timer };
      this.worker.postMessage({ ...request, id });
    });
  }

  start() {
    if (!WORKER_URL) throw new Error('find worker missing from the page build');
    const worker = new Worker(WORKER_URL);
    worker.onmessage = ({ data }) => {
      if (this.current?.id !== data.id) return;
      this.settle(data.error === undefined ? { result: data.result } : { failed: data.error });
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (!this.current) return;
      this.worker?.terminate();
      this.worker = null;
      this.settle({ failed: event.message || 'find worker failed' });
    };
    return worker;
  }
}

// The live count of the panel (a newer count ends an older one) and the
// replacements, run in turn.
export const countLane = new FindLane({ latestWins: true });
export const replaceLane = new FindLane();

function notice(text, kind) {
  if (hasService('showToast')) callService('showToast', text, kind);
}

// The result of an answer, or null after a notice saying why there is none
// (nothing for a superseded request).
export function outcomeOf(answer) {
  if (answer.result !== undefined) return answer.result;
  if (answer.timedOut) notice(tr`Recherche abandonnée : le motif prend plus de ${TIME_LIMIT_MS / 1000} s`, 'warning');
  else if (answer.failed) notice(tr`Recherche impossible : ${answer.failed}`, 'error');
  return null;
}
