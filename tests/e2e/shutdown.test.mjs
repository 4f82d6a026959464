// Closing the window while commands are still at work: the program ends at
// once, and a launch made meanwhile is not handed to the ending program.

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { test } from 'node:test';

import { binary, makeSandbox, startApp } from './harness.mjs';

// A language-model server on 127.0.0.1 that answers one byte every 0.3 s for
// ever: only the client giving up ends the exchange.
async function tricklingServer() {
  let seen, closed;
  const requestSeen = new Promise((r) => { seen = r; });
  const clientClosed = new Promise((r) => { closed = r; });
  const server = createServer((socket) => {
    socket.on('error', () => {});
    socket.once('data', () => {
      seen();
      socket.write('HTTP/1.1 200 OK\r\n\r\n');
      const timer = setInterval(() => socket.write('a'), 300);
      socket.on('close', () => { clearInterval(timer); closed(); });
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    address: `127.0.0.1:${server.address().port}`,
    requestSeen,
    clientClosed,
    close: () => { server.closeAllConnections?.(); server.close(); },
  };
}

// Starts `name` in the page without waiting for its answer.
function startCall(app, name, args) {
  return app.script(`window.__TORNIVEX__.core.invoke(arguments[0], arguments[1]).catch(() => {});`, name, args);
}

const waitingCall = { chemin: '/api/generate', corps: '{"model":"m","prompt":"G71"}', delaiMs: 600000 };

function largeProgram() {
  const lines = ['O0001'];
  for (let n = 1; n <= 100000; n++) lines.push(`N${n * 10} G1 X${(n % 997) * 0.01} Z-${(n % 313) * 0.05} F0.2`);
  return lines.join('\n') + '\n';
}

for (const [what, start] of [
  ['a language-model call waits on a server that trickles', async (app, server) => {
    await startCall(app, 'ollama', waitingCall);
    await server.requestSeen;
  }],
  ['a tool path of 100,000 lines is being computed', async (app) => {
    await startCall(app, 'compute_toolpath', { source: largeProgram() });
  }],
]) {
  test(`closing the window while ${what} ends the program`, async (t) => {
    const sandbox = makeSandbox();
    const server = await tricklingServer();
    try {
      const app = await startApp(sandbox, { env: { TORNIVEX_OLLAMA_ADDR: server.address } });
      try {
        await start(app, server);
        const program = app.programPid();
        const closing = Date.now();
        await app.closeWindow();
        while (app.processes().includes(program)) await new Promise((r) => setTimeout(r, 10));
        t.diagnostic(`the program ended ${Date.now() - closing} ms after the window was asked to close`);
        await app.waitForEnd();
        assert.doesNotMatch(app.stderr, /AddressSanitizer|runtime error/);
      } finally {
        await app.stopDriver();
      }
    } finally {
      server.close();
      sandbox.remove();
    }
  });
}

test('a launch while the previous window is ending starts a window of its own', async () => {
  const sandbox = makeSandbox();
  const server = await tricklingServer();
  let second;
  try {
    const app = await startApp(sandbox, { env: { TORNIVEX_OLLAMA_ADDR: server.address } });
    try {
      await startCall(app, 'ollama', waitingCall);
      await server.requestSeen;
      writeFileSync(join(sandbox.work, 'piece.nc'), 'N10 G0 X0\n');
      await app.closeWindow();
      second = spawn(binary, ['piece.nc'], { cwd: sandbox.work, env: sandbox.env, stdio: 'ignore' });
      const exited = new Promise((r) => second.once('exit', (code) => r(code)));
      await app.waitForEnd();
      // The launch was not handed to the ending program: it is the running
      // instance now, listening on the socket.
      const deadline = Date.now() + 20000;
      while (!existsSync(sandbox.socket) && second.exitCode === null && Date.now() < deadline)
        await new Promise((r) => setTimeout(r, 50));
      assert.equal(second.exitCode, null, 'the second launch ended instead of opening its window');
      assert.ok(existsSync(sandbox.socket));
      // Its window shows once it answers a request to end by closing. A
      // window that goes while the tree is listed (the ending program's)
      // fails that listing: it tells nothing of the new window yet.
      const shown = () => {
        try {
          return execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).includes('"Tornivex v');
        } catch {
          return false;
        }
      };
      while (!shown() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
      second.kill('SIGTERM');
      assert.equal(await exited, 0);
    } finally {
      await app.stopDriver();
    }
  } finally {
    if (second && second.exitCode === null) second.kill('SIGKILL');
    server.close();
    sandbox.remove();
  }
});
