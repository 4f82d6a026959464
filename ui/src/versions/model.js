// Previous versions without the page: the date of a version id and the size of a snapshot.

// "20261217-071502-123" → "17/12/2026 à 07:15:02" ("2026-12-17 07:15:02" in English);
// any other id comes back unchanged.
export function dateVersion(id, language = 'fr') {
  const m = /^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-\d{3}$/.exec(String(id));
  if (!m) return String(id);
  const time = `${m[4]}:${m[5]}:${m[6]}`;
  return language === 'en' ? `${m[1]}-${m[2]}-${m[3]} ${time}` : `${m[3]}/${m[2]}/${m[1]} à ${time}`;
}

// 7 → "7 o", 1024 → "1,0 ko", in mega-octets beyond; in English "7 B", "1.0 KB", "1.0 MB".
export function sizeText(bytes, language = 'fr') {
  const [units, decimal] = language === 'en' ? [['B', 'KB', 'MB'], '.'] : [['o', 'ko', 'Mo'], ','];
  if (bytes < 1024) return `${bytes} ${units[0]}`;
  const [value, unit] = bytes < 1024 * 1024 ? [bytes / 1024, units[1]] : [bytes / (1024 * 1024), units[2]];
  return `${value.toFixed(1).replace('.', decimal)} ${unit}`;
}
