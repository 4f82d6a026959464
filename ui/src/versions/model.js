// Previous versions without the page: the date of a version id and the size of a snapshot.

// "20261217-071502-123" → "17/12/2026 à 07:15:02"; any other id comes back unchanged.
export function dateVersion(id) {
  const m = /^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-\d{3}$/.exec(String(id));
  return m ? `${m[3]}/${m[2]}/${m[1]} à ${m[4]}:${m[5]}:${m[6]}` : String(id);
}

// 7 → "7 o", 1024 → "1,0 ko", in mega-octets beyond.
export function sizeText(bytes) {
  if (bytes < 1024) return `${bytes} o`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1).replace('.', ',')} ko`;
  return `${(bytes / (1024 * 1024)).toFixed(1).replace('.', ',')} Mo`;
}
