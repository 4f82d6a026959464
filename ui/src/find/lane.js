// A worker that runs the find requests one at a time, each within time
// limits: a request whose matches stop coming for STALL_MS (one match tried
// for too long: a pattern that backtracks without end), or that runs
// TOTAL_MS in all, has its worker ended (the next request starts a new one).
// So no pattern can hold the window, and none is left to give up silently.
import { tr } from '../i18n.js';
import { callService, hasService } from '../services.js';
import { STALL_MS } from './matching.js';

const START_MS = 5000;   // to load the worker and hand it the text
const TOTAL_MS = 10000;  // for the whole request
const LATE_MS = 100;     // a check this late found the window busy

// The worker script, built beside the page's scripts.
/* global TORNIVEX_FIND_WORKER */
const WORKER_URL = typeof TORNIVEX_FIND_WORKER === 'string' ? TORNIVEX_FIND_WORKER : null;

// A lane of the worker at `url`: `run(request)` resolves to { result }, { timedOut: true },
// { failed: text } or, when `latestWins` and a newer request came, { superseded: true }.
export class FindLane {
  constructor({ latestWins = false, url = WORKER_URL } = {}) {
    this.latestWins = latestWins;
    this.url = url;
    this.worker = null;
    this.current = null; // { id, settle, timer, total }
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
    const { settle, timer, total } = this.current;
    clearTimeout(timer);
    clearTimeout(total);
    this.current = null;
    settle(outcome);
  }

  // The running request must show progress within `ms`. A check that comes
  // late found the window busy, with the worker's news maybe still queued
  // behind it: it waits once more.
  watch(ms) {
    clearTimeout(this.current.timer);
    const due = performance.now() + ms;
    this.current.timer = setTimeout(() => {
      if (performance.now() - due > LATE_MS) this.watch(ms);
      else this.stop({ timedOut: true });
    }, ms);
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
      const total = setTimeout(() => this.stop({ timedOut: true }), TOTAL_MS);
      this.current = { id, settle, timer: null, total };
      this.watch(START_MS);
      this.worker.postMessage({ ...request, id });
    });
  }

  start() {
    if (!this.url) throw new Error('find worker missing from the page build');
    const worker = new Worker(this.url);
    worker.onmessage = ({ data }) => {
      if (this.current?.id !== data.id) return;
      // A long step (the replacement after a walk that went well) has only the total limit.
      if (data.alive) this.watch(data.long ? TOTAL_MS : STALL_MS);
      else if (data.timedOut) this.settle({ timedOut: true });
      else this.settle(data.error === undefined ? { result: data.result } : { failed: data.error });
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

export function notice(text, kind) {
  if (hasService('showToast')) callService('showToast', text, kind);
}

// The result of an answer, or null after a notice saying why there is none
// (nothing for a superseded request).
export function outcomeOf(answer) {
  if (answer.result !== undefined) return answer.result;
  if (answer.timedOut) notice(tr('Recherche abandonnée : le motif est trop lent sur ce texte'), 'warning');
  else if (answer.failed) notice(tr`Recherche impossible : ${answer.failed}`, 'error');
  return null;
}
