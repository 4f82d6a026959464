// Builds the page into dist/: index.html at the top, every script, stylesheet,
// font and the workers (PDF, tool-path decoder, find) under assets/ with content-hashed names.
import * as esbuild from 'esbuild';
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { basename, dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(here, 'dist');
const assets = join(dist, 'assets');

// The program's one version: the project's, in the CMake configuration.
const cmake = readFileSync(join(here, '..', 'CMakeLists.txt'), 'utf8');
const version = /^project\(tornivex VERSION ([0-9.]+)/m.exec(cmake)?.[1];
if (!version) throw new Error('no project version in CMakeLists.txt');

rmSync(dist, { recursive: true, force: true });
mkdirSync(assets, { recursive: true });

// pdf.js runs its parser in a module worker that esbuild cannot follow: the
// worker is copied under a hashed name (the ".mjs" extension makes it served as
// a script) and its path given to the page; the predefined CMaps and the
// standard fonts are copied beside it.
const pdfjs = join(here, 'node_modules', 'pdfjs-dist');
const worker = readFileSync(join(pdfjs, 'build', 'pdf.worker.min.mjs'));
const workerName = `pdf.worker.min-${createHash('sha256').update(worker).digest('hex').slice(0, 8)}.mjs`;
writeFileSync(join(assets, workerName), worker);
cpSync(join(pdfjs, 'cmaps'), join(assets, 'cmaps'), { recursive: true });
cpSync(join(pdfjs, 'standard_fonts'), join(assets, 'standard_fonts'), { recursive: true });

// The page's own workers (the tool-path decoder, the find lanes that run
// users' patterns off the window's thread) are bundled on their own, each into
// one script under a hashed name given to the page.
async function buildWorker(name, entry, format) {
  const built = await esbuild.build({
    entryPoints: [join(here, 'src', ...entry)],
    bundle: true,
    format,
    target: 'es2022',
    minify: true,
    write: false,
    logLevel: 'warning',
  });
  const code = built.outputFiles[0].contents;
  const fileName = `${name}-${createHash('sha256').update(code).digest('hex').slice(0, 8)}.js`;
  writeFileSync(join(assets, fileName), code);
  return `/assets/${fileName}`;
}
const decoderPath = await buildWorker('toolpath-decoder', ['toolpath', 'decode-worker.js'], 'esm');
const findWorkerPath = await buildWorker('find-worker', ['find', 'worker.js'], 'iife');

const result = await esbuild.build({
  entryPoints: { index: join(here, 'src', 'main.js') },
  bundle: true,
  splitting: true,
  format: 'esm',
  target: 'es2022',
  minify: true,
  outdir: assets,
  entryNames: '[name]-[hash]',
  chunkNames: '[name]-[hash]',
  assetNames: '[name]-[hash]',
  loader: { '.woff': 'file', '.woff2': 'file' },
  define: {
    __TORNIVEX_VERSION__: JSON.stringify(version),
    TORNIVEX_PDF_WORKER: JSON.stringify(`/assets/${workerName}`),
    TORNIVEX_TOOLPATH_DECODER: JSON.stringify(decoderPath),
    TORNIVEX_FIND_WORKER: JSON.stringify(findWorkerPath),
  },
  metafile: true,
  logLevel: 'warning',
});

// The page markup names the hashed entry script and stylesheet.
const outputs = Object.entries(result.metafile.outputs);
const entry = outputs.find(([, o]) => o.entryPoint && o.entryPoint.endsWith('src/main.js'));
const script = '/assets/' + basename(entry[0]);
const style = entry[1].cssBundle ? '/assets/' + basename(entry[1].cssBundle) : null;
// The markup's fixed texts carry the version where they say {{version}}.
let html = readFileSync(join(here, 'index.html'), 'utf8').replaceAll('{{version}}', version);
html = html.replace('<!-- page-script -->', `<script type="module" src="${script}"></script>`);
html = html.replace('<!-- page-style -->', style ? `<link rel="stylesheet" href="${style}">` : '');
writeFileSync(join(dist, 'index.html'), html);

console.log(`page built: ${outputs.length} files in ${relative(process.cwd(), assets)}`);
