// The value change of a part family timed in the real window, on families
// generated in the test's master folder (2,000-line parts, 10 variables):
//  1. 1,000 parts: "112.5" typed at once as the new value of a variable,
//     the last key to the drawn preview (its plan, and the 250 ms pause
//     the field waits for typing to end);
//  2. 500 parts: "112.5" typed key by key at a typist's pace (80 ms), and
//     the number of previews (plans) drawn meanwhile.
//   node bench/page/families-values.mjs   (DISPLAY set; tests/e2e/with_display.sh gives one)

import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { makeSandbox, root, startApp } from '../../tests/e2e/harness.mjs';

const { By } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const LINES = 2000;
// Line 100·(k+1) holds variable k's value "{10 + k}.25".
const variableLine = (k) => 100 * (k + 1);
const model = () => {
  const out = [];
  for (let i = 0; i < LINES; i++) {
    const k = i / 100 - 1;
    out.push(Number.isInteger(k) && k < 10 ? `N${(i + 1) * 10} G1 X${10 + k}.25 Z-5 F0.3` : `N${(i + 1) * 10} G1 X${(i % 97) + 1}.5 Z-${i % 400} F0.2`);
  }
  return `${out.join('\n')}\n`;
};
const variables = Array.from({ length: 10 }, (_, k) => {
  const start = `N${(variableLine(k) + 1) * 10} G1 X`.length;
  const value = `${10 + k}.25`;
  return {
    id: `v${k}`, name: `var_${k}`, var_type: 'Numeric', default_value: value, description: null,
    line: variableLine(k), col_start: start, col_end: start + value.length, end_line: null, min: null, max: null,
  };
});

function writeFamily(folder, parts) {
  mkdirSync(folder, { recursive: true });
  const text = model();
  for (let p = 0; p < parts; p++) writeFileSync(join(folder, `P${String(p).padStart(4, '0')}.MPF`), text);
}

const sandbox = makeSandbox();
const data = process.env.FAMILIES_BENCH_DATA || sandbox.master;
const big = join(data, 'Parts1000');
const mid = join(data, 'Parts500');
if (!existsSync(big)) writeFamily(big, 1000);
if (!existsSync(mid)) writeFamily(mid, 500);
const entries = [['Parts1000', big], ['Parts500', mid]].map(([name, path]) => ({
  id: name, name, path, mode: 'flat', modelSource: model(), modelFilePath: join(path, 'P0000.MPF'), variables,
  modelSubfolder: null, variablesByFile: {},
}));

const app = await startApp(sandbox);
try {
  await app.script('localStorage.setItem("tornivex_families", arguments[0]); window.__beforeReload = true; location.reload();', JSON.stringify(entries));
  await app.waitFor(() => app.script('return !window.__beforeReload && document.readyState === "complete" && !!window.__TORNIVEX__'), 'the page');
  await app.script('document.getElementById("btn-family").click()');
  await app.driver.manage().setTimeouts({ script: 300000 });

  // Selects a family, waits for its scan and selects its first variable.
  async function open(name) {
    await app.waitFor(() => app.script('return !!document.querySelector(`#family-list .family-item[data-id="${arguments[0]}"]`)', name), 'the list');
    await app.script(`
      const item = document.querySelector('#family-list .family-item[data-id="' + arguments[0] + '"]');
      item.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientY: 0 }));
      item.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, clientY: 0 }));`, name);
    await app.waitFor(() => app.script('return /Pièces de la famille/.test(document.getElementById("family-file-list-header").textContent) && !!document.querySelector("#family-var-list .family-var-item")'), 'the scan', 300000);
    await app.script('document.querySelector("#family-var-list .family-var-item").click()');
    await app.waitFor(() => app.script('return !!document.getElementById("family-retro-value")'), 'the value field');
  }

  // Counts the previews drawn (each a list of parts) and resolves once the
  // one for the typed value is shown: { ms since the last key, previews }.
  const watch = () => app.script(`
    const area = document.getElementById('family-retro-apercu');
    window.__previews = 0;
    window.__watch = new MutationObserver(() => {
      if (!area.querySelector('ul')) return;
      window.__previews += 1;
      window.__shown = performance.now();
    });
    window.__watch.observe(area, { childList: true });
    window.__shown = null;`);
  const result = (lastKey) => app.driver.executeAsyncScript(`
    const [lastKey, done] = arguments;
    const wait = () => {
      if (window.__shown !== null && window.__shown > lastKey) {
        window.__watch.disconnect();
        done({ ms: window.__shown - lastKey, previews: window.__previews, items: document.querySelectorAll('#family-retro-apercu li').length });
      } else setTimeout(wait, 20);
    };
    wait();`, lastKey);

  await open('Parts1000');
  await watch();
  const typedAtOnce = await app.script(`
    const field = document.getElementById('family-retro-value');
    field.value = '112.5';
    field.dispatchEvent(new Event('input'));
    return performance.now();`);
  const once = await result(typedAtOnce);
  console.log(`value change  1,000 parts × 2,000 lines × 10 variables: last key to preview ${once.ms.toFixed(0)} ms (${once.items} parts listed; 250 ms of it the typing pause)`);

  await open('Parts500');
  await watch();
  const field = await app.driver.findElement(By.id('family-retro-value'));
  for (const key of '112.5') {
    await field.sendKeys(key);
    await app.driver.sleep(80);
  }
  const lastKey = await app.script('return performance.now() - 80');
  const typed = await result(lastKey);
  console.log(`value change  500 parts, "112.5" typed key by key: ${typed.previews} preview(s) drawn, the last ${typed.ms.toFixed(0)} ms after the last key`);
} finally {
  await app.quit();
  sandbox.remove();
}
