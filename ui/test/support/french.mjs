// French left in a text meant to be English: accented letters, French quotes,
// the space before a colon, and the small words of French sentences.
export const FRENCH = /[àâçéèêëîïôûùüÿœ«»]| : |\b(le|la|les|des|du|et|pour|sans)\b/i;
