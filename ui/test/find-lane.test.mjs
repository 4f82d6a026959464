import { afterEach, beforeEach, mock, test } from 'node:test';
import assert from 'node:assert/strict';
import { FindLane } from '../src/find/lane.js';

// A worker that answers each request as `script(request, post)` says.
let script;
const workers = [];
class FakeWorker {
  constructor(url) {
    this.url = url;
    this.terminated = false;
    workers.push(this);
  }

  postMessage(request) {
    script(request, (data) => queueMicrotask(() => this.terminated || this.onmessage({ data: { id: request.id, ...data } })));
  }

  terminate() {
    this.terminated = true;
  }
}

beforeEach(() => {
  workers.length = 0;
  globalThis.Worker = FakeWorker;
  mock.timers.enable({ apis: ['setTimeout'] });
});
afterEach(() => {
  mock.timers.reset();
  delete globalThis.Worker;
});

const settled = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

test('a request that keeps showing progress gets its answer; one that goes quiet is stopped', async () => {
  const lane = new FindLane({ url: 'find-worker.js' });
  script = (request, post) => {
    post({ alive: true });
    if (request.op === 'slow') return;
    post({ result: request.op });
  };
  assert.deepEqual(await lane.run({ op: 'find' }), { result: 'find' });
  const stuck = lane.run({ op: 'slow' });
  await settled();
  mock.timers.tick(499);
  await settled();
  assert.equal(workers[0].terminated, false);
  mock.timers.tick(2);
  assert.deepEqual(await stuck, { timedOut: true });
  assert.equal(workers[0].terminated, true);
  // The next request has a worker of its own.
  assert.deepEqual(await lane.run({ op: 'find' }), { result: 'find' });
  assert.equal(workers.length, 2);
});

test('a long step has only the total limit; requests of a lane wait their turn', async () => {
  const lane = new FindLane({ url: 'find-worker.js' });
  const answers = [];
  script = (request, post) => {
    post({ alive: true, long: request.op === 'replace' });
    answers.push(post);
  };
  const first = lane.run({ op: 'replace' });
  const second = lane.run({ op: 'find' });
  await settled();
  mock.timers.tick(9000);
  await settled();
  assert.equal(answers.length, 1);
  answers[0]({ result: 1 });
  assert.deepEqual(await first, { result: 1 });
  await settled();
  answers[1]({ error: 'bad' });
  assert.deepEqual(await second, { failed: 'bad' });
});

test('in a live lane a newer request ends the older one', async () => {
  const lane = new FindLane({ url: 'find-worker.js', latestWins: true });
  script = (request, post) => {
    if (request.op === 'second') post({ result: 2 });
  };
  const first = lane.run({ op: 'first' });
  const second = lane.run({ op: 'second' });
  assert.deepEqual(await first, { superseded: true });
  assert.deepEqual(await second, { result: 2 });
  assert.equal(workers[0].terminated, true);
});

test('a worker that finds its try out of time says so', async () => {
  const lane = new FindLane({ url: 'find-worker.js' });
  script = (request, post) => post(request.op === 'slow' ? { timedOut: true } : { result: 0 });
  assert.deepEqual(await lane.run({ op: 'slow' }), { timedOut: true });
  assert.deepEqual(await lane.run({ op: 'find' }), { result: 0 });
  assert.equal(workers.length, 1);
});

test('without a worker script the request fails', async () => {
  assert.deepEqual(await new FindLane().run({ op: 'find' }), { failed: 'find worker missing from the page build' });
});
