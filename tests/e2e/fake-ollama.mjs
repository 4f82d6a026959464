// A stand-in for the local language-model server, on a loopback port of its
// own: it lists `models`, gives each text a vector of its words, answers
// generations and chats through the functions a test sets (at once, or
// when the promise they return settles), and keeps every
// request it received. `closedPort()` gives an address where nothing listens.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { after, before } from 'node:test';

import { makeSandbox, startApp } from './harness.mjs';

// A text's vector: its words counted into 64 buckets chosen by their hash, so
// that texts sharing words are close, as with a real embedding model.
function vector(text) {
  const buckets = new Array(64).fill(0);
  for (const word of text.toLowerCase().match(/[\p{L}\p{N}]+/gu) ?? []) {
    buckets[createHash('sha256').update(word).digest()[0] % 64] += 1;
  }
  return buckets;
}

// It listens on `port`, or on a free port by default.
export async function startFakeOllama({ models = [], generate = () => ({ response: '' }), chat = () => ({ message: { content: '' } }), port = 0 } = {}) {
  const fake = { requests: [], models, generate, chat };
  const server = createServer((request, response) => {
    let body = '';
    request.setEncoding('utf8');
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', async () => {
      fake.requests.push({ method: request.method, path: request.url, body });
      let answer;
      let status = 200;
      try {
        if (request.url === '/api/tags') answer = { models: fake.models.map((name) => ({ name })) };
        else if (request.url === '/api/embed') answer = { embeddings: JSON.parse(body).input.map(vector) };
        // A test holds an answer back by returning a promise of it.
        else if (request.url === '/api/generate') answer = await fake.generate(JSON.parse(body));
        else if (request.url === '/api/chat') answer = await fake.chat(JSON.parse(body));
        else status = 404;
      } catch (error) {
        status = 500;
        answer = { error: String(error) };
      }
      // A test answers an error status with { httpStatus }.
      if (typeof answer?.httpStatus === 'number') [status, answer] = [answer.httpStatus, {}];
      response.writeHead(status, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify(answer ?? {}));
    });
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  fake.address = `127.0.0.1:${server.address().port}`;
  fake.close = () => new Promise((resolve) => server.close(resolve));
  // The bodies received on `path`, parsed.
  fake.bodies = (path) => fake.requests.filter((r) => r.path === path).map((r) => JSON.parse(r.body));
  return fake;
}

// An address on the loopback where nothing listens: the server is "absent".
export async function closedPort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return `127.0.0.1:${port}`;
}

// For the tests of the calling suite: a fake server with `options` and the
// window reaching it, started before them (`prepare(sandbox)` first) and ended
// after them. The returned object holds `server`, `sandbox` and `app` once started.
export function windowWithFakeOllama(options, prepare = () => {}) {
  const session = {};
  before(async () => {
    session.server = await startFakeOllama(options);
    session.sandbox = makeSandbox();
    prepare(session.sandbox);
    session.app = await startApp(session.sandbox, { env: { TORNIVEX_OLLAMA_ADDR: session.server.address } });
  });
  after(async () => {
    await session.app?.quit();
    session.sandbox?.remove();
    await session.server?.close();
  });
  return session;
}
