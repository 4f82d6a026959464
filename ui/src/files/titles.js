// Titles of new programs: "Sans titre.mpf", "Sans titre 2.mpf"…, the gaps reused.

const MPF = /\.mpf$/i;

// The smallest number from 2 upward that `taken` does not hold.
function firstFree(taken) {
  let number = 2;
  while (taken.has(number)) number += 1;
  return number;
}

// The first free numbered title for `base` among the titles of `tabs`.
export function getNextTitle(base, tabs) {
  const taken = new Set();
  let any = false;
  for (const { title } of tabs) {
    if (title.replace(MPF, '') === base) {
      any = true;
      taken.add(1);
      continue;
    }
    const at = title.indexOf(base);
    if (at < 0) continue;
    const rest = (title.slice(0, at) + title.slice(at + base.length)).trim();
    if (!/^\d+$/.test(rest.replace(MPF, ''))) continue;
    any = true;
    taken.add(Number.parseInt(rest, 10) || 0);
  }
  return any ? `${base} ${firstFree(taken)}.mpf` : `${base}.mpf`;
}

// The first free variant of the title `name` among the titles of `tabs`, ignoring case.
export function deduplicateTitle(name, tabs) {
  const base = name.replace(MPF, '');
  const lower = base.toLowerCase();
  const taken = new Set();
  let any = false;
  for (const { title } of tabs) {
    const bare = title.replace(MPF, '').toLowerCase();
    if (bare === lower) {
      any = true;
      taken.add(1);
    } else if (bare.startsWith(`${lower} `)) {
      any = true;
      taken.add(Number.parseInt(bare.slice(lower.length + 1), 10) || 0);
    }
  }
  return any ? `${base} ${firstFree(taken)}.mpf` : name;
}

// The title of a new program from the name typed in the dialog.
export function newProgramTitle(typed, tabs) {
  const name = typed.trim();
  if (name === '') return getNextTitle('Sans titre', tabs);
  const title = MPF.test(name) ? name : `${name}.mpf`;
  const lower = title.toLowerCase();
  const clash = tabs.some((tab) => tab.title.toLowerCase() === lower && !tab.filePath);
  return clash ? deduplicateTitle(title, tabs) : title;
}
