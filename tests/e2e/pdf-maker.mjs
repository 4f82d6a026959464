// Small PDF files for the tests, written by hand: pages of Helvetica text
// (WinAnsi, so French accents are single bytes), optionally a page in Japanese
// that needs the predefined CMap UniJIS-UCS2-H, or pages with no text at all.

// One page: a list of text lines, { japonais: text, lignes } for a Japanese
// line written `lignes` times, or null for a page with a drawing and no text.
export function makePdf(pages) {
  const objects = [];
  const add = (body) => objects.push(body); // the new object's number, from 1
  const catalog = add('<< /Type /Catalog /Pages 2 0 R >>');
  const pagesObject = add(null);
  const helvetica = add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>');
  const japanese = add('<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /UniJIS-UCS2-H /DescendantFonts [<< '
    + '/Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiMin-W3 /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> '
    + '/FontDescriptor << /Type /FontDescriptor /FontName /HeiseiMin-W3 /Flags 6 /FontBBox [0 -141 1000 859] /ItalicAngle 0 '
    + '/Ascent 859 /Descent -141 /CapHeight 709 /StemV 69 >> >>] >>');
  const kids = [];
  for (const page of pages) {
    let content;
    if (page === null) {
      content = '0.5 g 72 500 300 200 re f';
    } else if (!Array.isArray(page)) {
      const hex = [...page.japonais].map((c) => c.charCodeAt(0).toString(16).padStart(4, '0')).join('');
      content = `BT /F2 12 Tf 16 TL 72 760 Td ${`<${hex}> Tj T* `.repeat(page.lignes ?? 1)}ET`;
    } else {
      const escape = (line) => line.replace(/[\\()]/g, '\\$&');
      content = `BT /F1 12 Tf 16 TL 72 760 Td ${page.map((line) => `(${escape(line)}) Tj T*`).join(' ')} ET`;
    }
    const stream = add(`<< /Length ${Buffer.byteLength(content, 'latin1')} >>\nstream\n${content}\nendstream`);
    kids.push(add(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents ${stream} 0 R `
      + `/Resources << /Font << /F1 ${helvetica} 0 R /F2 ${japanese} 0 R >> >> >>`));
  }
  objects[pagesObject - 1] = `<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] /Count ${kids.length} >>`;
  let out = '%PDF-1.4\n';
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out, 'latin1'));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out, 'latin1');
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

// A lathe manual of `count` pages: page 3 answers how to limit the spindle
// speed under G96, page 7 gives LIMS without naming G96, the others speak of
// feeds; `japonais` adds a last page in Japanese.
export function tourManual(count = 45, { japonais = false } = {}) {
  const pages = [];
  for (let n = 1; n <= count; n++) {
    if (n === 3) {
      pages.push(['Vitesse de coupe constante G96 : la vitesse de broche varie avec le diamètre.',
        'Pour limiter la vitesse de broche en G96, programmer G50 S2000 avant G96.']);
    } else if (n === 7) {
      pages.push(['Limitation de la vitesse de broche : LIMS=3000 fixe le plafond en tr/min.']);
    } else {
      pages.push([`Chapitre ${n} : programmation des axes et de la vitesse d'avance F.`, `Éditeur de programmes, page ${n}.`]);
    }
  }
  // Five lines: the index skips pages of fewer than 40 characters.
  if (japonais) pages.push({ japonais: '日本語のマニュアル', lignes: 5 });
  return makePdf(pages);
}
