// pdf.js for the Manuals tab: the library and its module worker, loaded when
// the tab is first shown, and the documents opened from the bytes of a manual.
// Every document is released (the shared worker stays); the page viewer keeps
// the last one it showed open so that viewing another page of it does not
// read the file again.
/* global TORNIVEX_PDF_WORKER */
import { manuelsLirePdf } from '../commands.js';

let loading = null;

// The library and its one worker, shared by every document so that the
// worker's large script is fetched and compiled once.
export function chargerPdf() {
  loading ??= import('pdfjs-dist/build/pdf.mjs').then((library) => {
    // The worker is copied next to the page's scripts by the build, under a hashed name.
    library.GlobalWorkerOptions.workerSrc = TORNIVEX_PDF_WORKER;
    return { library, worker: new library.PDFWorker({ verbosity: 0 }) };
  }).catch((error) => {
    loading = null; // tried again at the next need
    throw error;
  });
  return loading;
}

// Opens the manual at `chemin` ({ document, task }); release it with `fermer`.
export async function ouvrirPdf(chemin) {
  const { library, worker } = await chargerPdf();
  const bytes = await manuelsLirePdf(chemin);
  const task = library.getDocument({
    data: new Uint8Array(bytes),
    worker,
    verbosity: 0,
    // Predefined CMaps (CJK text) and the standard fonts come from the page's assets.
    cMapUrl: new URL('/assets/cmaps/', location.href).href,
    cMapPacked: true,
    standardFontDataUrl: new URL('/assets/standard_fonts/', location.href).href,
  });
  try {
    return { document: await task.promise, task };
  } catch (error) {
    await task.destroy();
    throw error;
  }
}

export function fermer(ouvert) {
  return ouvert?.task.destroy();
}

// Reads every page's text items of `chemin`, telling `avancement(n, total)`
// before each page; the document is released whatever happens.
export async function lireTextes(chemin, versTexte, avancement) {
  const ouvert = await ouvrirPdf(chemin);
  try {
    const total = ouvert.document.numPages;
    const textes = [];
    for (let n = 1; n <= total; n++) {
      avancement(n, total);
      const page = await ouvert.document.getPage(n);
      textes.push(versTexte((await page.getTextContent()).items));
      page.cleanup();
    }
    return textes;
  } finally {
    await fermer(ouvert);
  }
}

// The document last shown by the viewer, with the manual it came from.
let vu = null;

// The viewer's document of `manuel` ({ chemin, taille }): the open one when it
// is the same file, else the file opened anew and the previous one released.
export async function documentVu(manuel) {
  const cle = `${manuel.chemin}\u0000${manuel.taille}`;
  if (vu?.cle === cle) return vu.ouvert.document;
  const precedent = vu;
  vu = null;
  await fermer(precedent?.ouvert);
  const ouvert = await ouvrirPdf(manuel.chemin);
  vu = { cle, ouvert };
  return ouvert.document;
}

// Draws page `numero` of `document` into `canvas` at `echelle`.
export async function dessinerPage(document, numero, canvas, echelle) {
  const page = await document.getPage(numero);
  const viewport = page.getViewport({ scale: echelle });
  canvas.width = viewport.width;
  canvas.height = viewport.height;
  await page.render({ canvasContext: canvas.getContext('2d'), viewport }).promise;
}
