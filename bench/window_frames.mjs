// The window's smoothness while the core works, in the real window: a
// requestAnimationFrame loop in the page records the longest gap between two
// frames while
//  1. each heavy command runs alone on its largest realistic input (a
//     100,000-line program, a 50 MB PDF, a folder of 2,000 programs);
//  2. 200 calls are made at once: 20 tool paths of 100,000 lines among 180
//     light commands; the light calls' latencies and the program's peak
//     memory are reported. The tool paths are asked as the page asks them
//     once the program crossed to the core (its first check on opening):
//     `compute_toolpath_compact_kept` with the line changed since, falling
//     back to the whole text as the page does, the bytes decoded in the
//     page's decoder worker. Then as a program's first crossing asks them,
//     the whole text in `compute_toolpath_compact`; then once more in the
//     JSON form of `compute_toolpath`, which the page never asks for a whole
//     program. Last, the transport alone: 20 reads of a file as large as a
//     compact tool path (`manuels_lire_pdf`, whose bytes the page receives
//     as they are), nothing computed or decoded.
//   node bench/window_frames.mjs [gaps|load]   (DISPLAY set; TORNIVEX_BINARY may name
//   the program; one part alone when named)

import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { makeSandbox, startApp } from '../tests/e2e/harness.mjs';

const part = process.argv[2] ?? 'all';
if (!['all', 'gaps', 'load'].includes(part)) throw new Error(`unknown part ${part}: gaps or load`);
const sandbox = makeSandbox();

// A Fanuc turning program of `count` numbered lines.
function program(count) {
  const lines = ['%', 'O0001 (PIECE)', 'G21 G40 G99', 'T0101', 'G96 S180 M03'];
  for (let n = 1; lines.length < count - 2; n++) {
    const x = ((n * 37) % 800) / 10 + 10;
    const z = -((n * 13) % 1200) / 10;
    lines.push(n % 50 === 0 ? `N${n} G0 X${x.toFixed(1)} Z2.` : `N${n} G1 X${x.toFixed(3)} Z${z.toFixed(3)} F0.2`);
  }
  lines.push('M30', '%');
  return lines.join('\n') + '\n';
}

const source = program(100000);
const programFile = join(sandbox.work, 'programme-100000.nc');
writeFileSync(programFile, source);
const manuals = join(sandbox.master, 'Manuels');
mkdirSync(manuals, { recursive: true });
// A file read as a PDF of about `bytes` bytes, its body incompressible.
function pdfOf(bytes) {
  const body = Buffer.alloc(bytes - (bytes % 4));
  for (let i = 0; i < body.length; i += 4) body.writeUInt32LE((i * 2654435761) >>> 0, i);
  return Buffer.concat([Buffer.from('%PDF-1.7\n'), body, Buffer.from('\n%%EOF\n')]);
}
const pdf = join(manuals, 'manuel-50mo.pdf');
writeFileSync(pdf, pdfOf(50 * 1024 * 1024));
// A file of the size of the program's compact tool path, filled in once its
// size is known (below).
const sized = join(manuals, 'manuel-taille-parcours.pdf');
const fleet = join(sandbox.work, 'parc');
mkdirSync(fleet);
const small = program(400);
for (let i = 0; i < 2000; i++) writeFileSync(join(fleet, `P${String(i).padStart(4, '0')}.nc`), small);

const heavy = [
  ['read_file', { path: programFile }],
  ['write_file', { path: join(sandbox.work, 'copie.nc'), content: source }],
  ['parse_gcode', { source }],
  ['validate', { source }],
  ['compute_toolpath', { source }],
  ['renumber_lines', { source, start: 10, step: 10 }],
  ['remove_line_numbers', { source }],
  ['manuels_lire_pdf', { chemin: pdf }],
  ['analyser_dossier', { chemin: fleet }],
];

const light = [
  ['fichiers_au_lancement', {}],
  ['journal_chemin', {}],
  ['get_doc', { code: 'G71' }],
  ['detect_dialect', { source: 'N10 G0 X0\n' }],
  ['check_file', { path: programFile }],
];

// The page's own tool-path decoder, as the page build named it.
const assets = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui', 'dist', 'assets');
const decoder = `/assets/${readdirSync(assets).find((name) => name.startsWith('toolpath-decoder-'))}`;

const app = await startApp(sandbox);
await app.driver.manage().setTimeouts({ script: 600000 });

// The page-side helpers: a frame loop and calls timed from the page.
await app.script(`
  window.__bench = {
    gap: 0, last: 0, frames: 0, running: false,
    frame(t) {
      const b = window.__bench;
      b.frames++;
      if (b.last) b.gap = Math.max(b.gap, t - b.last);
      b.last = t;
      if (b.running) requestAnimationFrame(b.frame);
    },
    start() { this.gap = 0; this.last = 0; this.frames = 0; this.running = true; requestAnimationFrame(this.frame); },
    stop() { this.running = false; return this.frames > 2 ? this.gap : NaN; },
  };
  // A compact tool path is read as the page reads it: its bytes go to the
  // decoder worker, which hands the typed arrays back.
  const decoder = new Worker(arguments[0], { type: 'module' });
  const decoding = new Map();
  let lastId = 0;
  decoder.onmessage = ({ data }) => { decoding.get(data.id)(data); decoding.delete(data.id); };
  window.__decode = (buffer) => new Promise((resolve, reject) => {
    const id = ++lastId;
    decoding.set(id, (data) => (data.error === undefined ? resolve(data.toolpath) : reject(data.error)));
    decoder.postMessage({ id, buffer }, [buffer]);
  });`, decoder);

// The page's own start keeps its frames back for a moment: measuring starts
// once a second of frames flows.
await app.waitFor(() => app.driver.executeAsyncScript(`
  const done = arguments[0];
  window.__bench.start();
  setTimeout(() => done(window.__bench.stop() < 50 && window.__bench.frames > 30), 1000);`), 'frames flowing', 60000);

// Arguments go to the page once, through a global, so the driver's own
// transfer is not measured.
async function run(calls) {
  await app.script('window.__calls = arguments[0];', calls);
  return app.driver.executeAsyncScript(`
    const done = arguments[0];
    const b = window.__bench;
    const invoke = window.__TORNIVEX__.core.invoke;
    b.start();
    b.wholeAgain = 0;
    // A few frames first, so the loop is running when the calls go.
    new Promise((r) => setTimeout(r, 200)).then(() => {
      const t0 = performance.now();
      // A kept text the core no longer has: the whole text, as the page sends it.
      const whole = (args) => ({ ...args, base: null, first: 0, last: 0, source: window.__source });
      const ask = (name, args) => (name === 'compute_toolpath_compact_kept'
        ? invoke(name, args).catch(() => { b.wholeAgain++; return invoke(name, whole(args)); })
        : invoke(name, args));
      const call = (name, args) => (name.startsWith('compute_toolpath_compact')
        ? ask(name, args).then(window.__decode) : invoke(name, args));
      return Promise.all(window.__calls.map(([name, args]) => call(name, args).then(
        () => ({ name, ms: performance.now() - t0 }),
        (e) => ({ name, ms: performance.now() - t0, error: String(e).slice(0, 200) }))));
    }).then((results) => new Promise((r) => setTimeout(() => r(results), 200)))
      .then((results) => done({ results, gap: b.stop(), wholeAgain: b.wholeAgain }), (e) => done({ error: String(e) }));`);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

try {
  if (part !== 'load') console.log('Longest gap between frames while one heavy command runs (target < 50 ms)');
  for (const call of part === 'load' ? [] : heavy) {
    const gaps = [], times = [];
    for (let i = 0; i < 3; i++) {
      const { results, gap, error } = await run([call]);
      if (error || results[0].error) throw new Error(`${call[0]}: ${error || results[0].error}`);
      gaps.push(gap);
      times.push(results[0].ms);
    }
    console.log(`  ${call[0].padEnd(22)} gap ${median(gaps).toFixed(0).padStart(5)} ms (worst ${Math.max(...gaps).toFixed(0)})` +
      `   answer ${median(times).toFixed(0).padStart(5)} ms`);
  }

  if (part !== 'gaps') {
    const pid = app.programPid();
    // The program crosses once, as the page's check sends it on opening.
    await app.script('window.__source = arguments[0];', source);
    const opened = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.__TORNIVEX__.core.invoke('validate_kept', { texte: 'bench-opened', base: null, first: 0, last: 0,
        source: window.__source }).then(() => done(null), (e) => done(String(e)));`);
    if (opened) throw new Error(opened);
    const sourceLines = source.split('\n');
    // Tool path `i`: the opened program with one line changed.
    const edited = (i) => {
      const line = 1000 + (i / 10) * 4000;
      return { texte: `bench-${i}`, base: 'bench-opened', first: line, last: line,
        source: `${sourceLines[line - 1]} (${i})` };
    };
    const heavyCalls = {
      compute_toolpath_compact_kept: edited,
      compute_toolpath_compact: () => ({ source }),
      compute_toolpath: () => ({ source }),
      manuels_lire_pdf: () => ({ chemin: sized }),
    };
    const compactBytes = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.__TORNIVEX__.core.invoke('compute_toolpath_compact', { source: window.__source })
        .then((bytes) => done(bytes.byteLength), (e) => done(String(e)));`);
    if (typeof compactBytes !== 'number') throw new Error(compactBytes);
    writeFileSync(sized, pdfOf(compactBytes));
    for (const [heavyCall, heavyArgs] of Object.entries(heavyCalls)) {
      const calls = [];
      for (let i = 0; i < 200; i++) calls.push(i % 10 === 0 ? [heavyCall, heavyArgs(i)] : light[i % light.length]);
      const { results, gap, error, wholeAgain } = await run(calls);
      if (error) throw new Error(error);
      const failed = results.filter((r) => r.error);
      if (failed.length) throw new Error(`${failed.length} calls failed: ${failed[0].name}: ${failed[0].error}`);
      const lightMs = results.filter((r) => r.name !== heavyCall).map((r) => r.ms);
      const heavyMs = results.filter((r) => r.name === heavyCall).map((r) => r.ms);
      const peak = /VmHWM:\s*(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1];
      const input = heavyCall === 'manuels_lire_pdf' ? `a file of ${(compactBytes / 1e6).toFixed(1)} MB` : '100,000 lines';
      console.log(`200 calls at once: 20 ${heavyCall} of ${input} among 180 light commands`);
      console.log(`  light calls   median ${median(lightMs).toFixed(0)} ms, slowest ${Math.max(...lightMs).toFixed(0)} ms`);
      console.log(`  heavy calls   median ${median(heavyMs).toFixed(0)} ms, slowest ${Math.max(...heavyMs).toFixed(0)} ms` +
        (wholeAgain ? `, ${wholeAgain} sent whole again` : ''));
      console.log(`  longest gap between frames ${gap.toFixed(0)} ms`);
      console.log(`  peak memory of the program so far ${(Number(peak) / 1024).toFixed(0)} MiB`);
    }
  }
} finally {
  await app.quit();
  sandbox.remove();
}
