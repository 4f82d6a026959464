// French left in a text meant to be English: accented letters, French quotes,
// the space before a colon, and the small words of French sentences.
export const FRENCH = /[àâçéèêëîïôûùüÿœ«»]| : |\b(le|la|les|des|du|et|pour|sans)\b/i;

const WORD = /[A-Za-zÀ-ÿ]{3,}/g;

// The words of three letters or more of `text`, in lower case.
export const words = (text) => (text.match(WORD) ?? []).map((w) => w.toLowerCase());

// The words the French keys of `dictionary` use and its English never does.
export function frenchWordsOf(dictionary) {
  const english = new Set(dictionary.flatMap(([, translation]) => words(translation)));
  return new Set(dictionary.flatMap(([key]) => words(key)).filter((w) => !english.has(w)));
}
