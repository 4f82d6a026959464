// The programs both comparison benchmarks compare: 100,000 numbered lines,
// and the same with 300 edits spread over it (in turn a line changed, a line
// inserted, a line deleted, one every 330 lines).
export const LINES = 100_000;

export const left = Array.from({ length: LINES }, (_, i) => `N${(i + 1) * 10} G1 X${(i % 97) / 2} Z-${i % 13}.5 F0.2`);

export const right = left.slice();
for (let k = 1; k <= 300; k++) {
  const at = k * 330;
  if (k % 3 === 0) right[at] += ' M8';
  else if (k % 3 === 1) right.splice(at, 0, 'G4 P1');
  else right.splice(at, 1);
}
