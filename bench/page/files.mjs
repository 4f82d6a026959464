// Benchmarks of tabs and files in the real window (run under a display:
// tests/e2e/with_display.sh node bench/page/files.mjs):
//  - opening a 100,000-line program (about 3 MB) from the explorer until it is
//    shown and editable;
//  - switching between two 100,000-line tabs;
//  - a session-backup tick with 10 such tabs, one just edited, three times:
//    the longest gap between animation frames while it runs, beside the
//    window's floor (frames.mjs);
//  - opening a program of about 50 MB (past the limits of the checks), three
//    times, from the explorer or through the open dialog: the time to the
//    notices of its refused check and the longest frame gap until its tab
//    and editor hold the whole text, the page's simplified check is shown
//    in the status bar and the backup holds the text, beside the floor of
//    the same view opened with nothing to compute: a screen of the same
//    lines opened from the explorer in the same window, recorded for as long
//    (the idle window's floor is printed too);
//  - opening that 50 MB program again while its tab is shown, unchanged on
//    disk, in the same windows: by a click on it in the explorer and by a
//    second launch with its path; the longest frame gap until its tab took
//    its file again and the page's work on it is over, beside the same window
//    idle for as long.
//   node bench/page/files.mjs [tabs|huge]   (one part alone when named)

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { launch, makeSandbox } from '../../tests/e2e/harness.mjs';
import { startIn } from '../../tests/e2e/files-support.mjs';
import { load, prepare, report } from './frames.mjs';

const LINES = 100000;
const HUGE_LINES = 1_600_000;
const SCREEN_LINES = 100; // more than the editor shows
const RUNS = 3;
// Recorded after a reopened program's backup, for the check that a new text
// of the editor starts half a second after it.
const REOPEN_TAIL_MS = 2000;
// A program of `count` lines: `seed` shifts its X values, `feed` ends each line.
const programOf = (count, seed = 0, feed = '') => Array.from({ length: count },
  (_, i) => `N${(i + 1) * 10} G1 X${(i % 500) + seed}.1 Z-${i % 97}.5${feed}`).join('\n') + '\n';
const program = (seed) => programOf(LINES, seed);
// Page script: `tabOf(file)`, the tab of the program at the path `file`.
const TAB_OF = 'const tabOf = (file) => window.__tornivexPage.appState.tabs.find((t) => t.filePath === file);';
// Page script: `rowOf(file)`, the explorer's row of the program at the path `file`.
const ROW_OF = `const rowOf = (file) => [...document.querySelectorAll('#file-browser .file-item.file')]
  .find((e) => e.dataset.path === file);`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const part = process.argv[2] ?? 'all';
if (!['all', 'tabs', 'huge'].includes(part)) throw new Error(`unknown part ${part}: tabs or huge`);

// Ten tabs of 100,000 lines: the open, the switch and the backup tick.
async function tabsPart() {
  const sandbox = makeSandbox();
  const files = Array.from({ length: 10 }, (_, i) => join(sandbox.work, `gros${i}.mpf`));
  files.forEach((path, i) => writeFileSync(path, program(i)));
  console.log(`program: ${LINES} lines, ${(program(0).length / 1e6).toFixed(2)} MB`);

  const app = await startIn(sandbox, 'fr');
  await app.driver.manage().setTimeouts({ script: 180000 });
  try {
    await app.script('localStorage.setItem("tornivex_explorerDir", arguments[0]); location.reload();', sandbox.work);
    await app.waitFor(() => app.script('return !!document.querySelector("#file-browser .file-item.file")'), 'the tree');

    // Opening from the explorer, until the editor holds the text and takes a key.
    const openMs = await app.driver.executeAsyncScript(`
      const [path, lines, done] = arguments;
      const { appState } = window.__tornivexPage;
      ${ROW_OF}
      const item = rowOf(path);
      const t0 = performance.now();
      item.click();
      const poll = () => {
        const view = appState.editorView;
        if (view && view.state.doc.lines >= lines && view.dom.isConnected) {
          view.focus();
          view.dispatch({ changes: { from: 0, insert: ';' } });
          view.dispatch({ changes: { from: 0, to: 1 } });
          requestAnimationFrame(() => done(performance.now() - t0));
        } else setTimeout(poll, 1);
      };
      poll();`, files[0], LINES);
    console.log(`open 100,000 lines from the explorer until editable: ${openMs.toFixed(0)} ms`);

    for (const path of files.slice(1)) {
      await app.script('return window.__tornivexPage.callService("openFileFromPath", arguments[0])', path);
    }
    await app.waitFor(() => app.script('return window.__tornivexPage.appState.tabs.length === 10'), 'ten tabs');

    // Switching between two big tabs, until the editor shows the other text.
    const switches = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const { appState, callService } = window.__tornivexPage;
      const [a, b] = appState.tabs;
      const times = [];
      (async () => {
        for (let i = 0; i < 10; i += 1) {
          const target = i % 2 ? a : b;
          const t0 = performance.now();
          await callService('activateTab', target.id);
          await new Promise((r) => requestAnimationFrame(r));
          times.push(performance.now() - t0);
        }
        done(times);
      })();`);
    console.log(`switch between two 100,000-line tabs: median ${median(switches).toFixed(1)} ms, max ${Math.max(...switches).toFixed(1)} ms`);

    // A backup tick after one edit, frames watched while it runs, then the
    // window idle for as long. The periodic backup is stopped and everything is
    // backed up first, so each measured tick is the one that writes its edit;
    // the editor's own checks of the edit are left to end, so the tick alone is
    // measured.
    await prepare(app);
    await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const { appState, collectSessionSnapshot } = window.__tornivexPage;
      appState.backupManager.stop();
      Promise.resolve(appState.backupManager.running)
        .then(() => appState.backupManager.tick(collectSessionSnapshot)).then(() => done());`);
    const ticks = [];
    for (let run = 0; run < RUNS; run += 1) {
      await app.script(`
        const view = window.__tornivexPage.appState.editorView;
        view.dispatch({ changes: { from: view.state.doc.length, insert: 'M30 ' + arguments[0] } });`, run);
      await app.driver.sleep(5000);
      const tick = await app.driver.executeAsyncScript(`
        const done = arguments[0];
        const { appState, collectSessionSnapshot } = window.__tornivexPage;
        (async () => {
          await window.__frames.flowing();
          window.__frames.start();
          const wrote = await appState.backupManager.tick(collectSessionSnapshot);
          const { action, floor } = await window.__frames.stopBesideFloor();
          done({ wrote, ms: action.ms, gap: action.gap, floor: floor.gap });
        })();`);
      if (tick.wrote !== true) throw new Error('the backup tick after the edit wrote nothing: the figure would not measure a backup');
      console.log(`backup tick ${run + 1}: took ${tick.ms.toFixed(0)} ms`);
      ticks.push({ ...tick, load: load() });
    }
    report('backup tick, 10 tabs of 100,000 lines, the active one edited', ticks);

  } finally {
    await app.quit();
    sandbox.remove();
  }
}

// A program of about 50 MB opened as a user opens it, from the explorer or
// through the open dialog, until the notices of its refused check are shown,
// its tab and editor hold its whole text, the status bar shows the page's
// simplified check of it and the session backup holds its text (the next
// backup tick after the opening writes it, up to 10 s later); then the window
// idle for as long, and the same view opened with nothing to compute: a
// program of a screen of the same lines opened from the explorer, recorded
// for as long again. Any opening of a program shows a new editor, whose first
// measure, layout and paint of a screen of text through the software renderer
// take frames of their own whatever the program's size: that opening is the
// floor the 50 MB one is judged against. Each run in a window of its own: a
// notice shows once in a window.
async function hugePart() {
  const huge = programOf(HUGE_LINES, 0, ' F0.2');
  const screen = programOf(SCREEN_LINES, 0, ' F0.2');
  const hugeRuns = [];
  const reopenRuns = { explorer: [], launch: [] };
  for (let run = 0; run < RUNS; run += 1) {
    const how = run % 2 ? 'dialog' : 'explorer';
    const box = makeSandbox();
    const path = join(box.work, 'enorme.mpf');
    writeFileSync(path, huge);
    const least = join(box.work, 'petit.mpf');
    writeFileSync(least, screen);
    const big = await startIn(box, 'fr', { dialogs: { open: path } });
    try {
      await big.script('localStorage.setItem("tornivex_explorerDir", arguments[0]); location.reload();', box.work);
      await big.waitFor(() => big.script('return document.querySelectorAll("#file-browser .file-item.file").length === 2'), 'the tree');
      await prepare(big);
      const opened = await big.driver.executeAsyncScript(`
        const [path, how, length, least, leastLength, done] = arguments;
        const { appState } = window.__tornivexPage;
        const frame = () => new Promise((r) => requestAnimationFrame(r));
        const shown = () => [...document.querySelectorAll('.tornivex-toast .toast-message')].map((e) => e.textContent);
        ${ROW_OF}
        ${TAB_OF}
        (async () => {
          await window.__frames.flowing();
          window.__frames.start();
          const t0 = performance.now();
          if (how === 'explorer') rowOf(path).click();
          else document.getElementById('btn-open').click();
          while (!shown().some((text) => text.includes('Programme trop grand'))) await frame();
          const notices = performance.now() - t0;
          const texts = shown();
          const whole = () => {
            const tab = tabOf(path);
            return tab && tab.content.length === length && appState.editorView?.state.doc.length === length;
          };
          while (!whole()) await frame();
          const wholeMs = performance.now() - t0;
          while (!document.querySelector('#status-diagnostics .diag-simplified')) await frame();
          const checkedMs = performance.now() - t0;
          const tab = tabOf(path);
          // Written once the backup wrote the tab's text (comparing the texts
          // here would copy the 50 MB text the page built piece by piece).
          while (!appState.backupManager.written.has(tab.id)) await frame();
          await frame();
          const { action, floor: idle } = await window.__frames.stopBesideFloor();
          await window.__frames.flowing();
          window.__frames.start();
          const since = performance.now();
          rowOf(least).click();
          while (tabOf(least)?.id !== appState.activeTabId
            || appState.editorView?.state.doc.length !== leastLength) await frame();
          await new Promise((r) => setTimeout(r, Math.max(0, action.ms - (performance.now() - since))));
          const view = window.__frames.stop();
          done({ notices, wholeMs, checkedMs, ms: action.ms, gap: action.gap, floor: view.gap, idle: idle.gap, texts });
        })();`, path, how, huge.length, least, screen.length);
      console.log(`${(huge.length / 1e6).toFixed(1)} MB program, run ${run + 1} (${how}): notices after ${opened.notices.toFixed(0)} ms,`
        + ` whole text in the tab and the editor after ${opened.wholeMs.toFixed(0)} ms, simplified check shown after ${opened.checkedMs.toFixed(0)} ms,`
        + ` backed up after ${opened.ms.toFixed(0)} ms; floor of the idle window ${opened.idle.toFixed(0)} ms;`
        + ` notices: ${opened.texts.join(' | ')}`);
      hugeRuns.push({ ...opened, load: load() });

      await showTab(big, path, huge.length);
      const byExplorer = await reopen(big, box, path, huge.length, 'explorer');
      reopenRuns.explorer.push({ ...byExplorer, load: load() });
      const byLaunch = await reopen(big, box, path, huge.length, 'launch');
      reopenRuns.launch.push({ ...byLaunch, load: load() });
      console.log(`  opened again: from the explorer, its file taken again after ${byExplorer.backMs.toFixed(0)} ms;`
        + ` by a second launch, after ${byLaunch.backMs.toFixed(0)} ms`);
    } finally {
      await big.quit();
      box.remove();
    }
  }
  report(`opening a ${(huge.length / 1e6).toFixed(1)} MB program, to its notices, its whole text, its simplified check and its backup`
    + ` (floor: ${SCREEN_LINES} of its lines opened)`, hugeRuns);
  const mb = (huge.length / 1e6).toFixed(1);
  report(`opening the ${mb} MB program again, unchanged, by a click in the explorer (floor: the window idle for as long)`,
    reopenRuns.explorer);
  report(`opening the ${mb} MB program again, unchanged, by a second launch with its path (floor: the window idle for as long)`,
    reopenRuns.launch);
}

// Shows the tab of `path` by a click on it, until its editor holds its
// `length` characters and the frames flow again.
async function showTab(app, path, length) {
  await app.driver.executeAsyncScript(`
    const [path, length, done] = arguments;
    const { appState } = window.__tornivexPage;
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    ${TAB_OF}
    const tab = tabOf(path);
    document.querySelector('#tab-bar [data-tab="' + CSS.escape(tab.id) + '"]').click();
    (async () => {
      while (appState.activeTabId !== tab.id || appState.editorView?.state.doc.length !== length) await frame();
      await window.__frames.flowing();
      done();
    })();`, path, length);
}

// The program at `path` of `box` (`length` characters, its tab shown) opened
// again `how`: by a click on it in the explorer, or by a second launch with
// its path. Frames are recorded from then until the tab took its file again
// (the state of its file read anew, the tab shown and unmodified, it and its
// editor holding the whole text), a session backup then ran (as the periodic
// one would) and REOPEN_TAIL_MS passed; then the window idle for as long.
async function reopen(app, box, path, length, how) {
  await app.driver.executeAsyncScript(`
    const [path, how, done] = arguments;
    ${ROW_OF}
    ${TAB_OF}
    (async () => {
      await window.__frames.flowing();
      window.__reopening = { seen: tabOf(path).lastKnownFile, t0: performance.now() };
      window.__frames.start();
      if (how === 'explorer') rowOf(path).click();
      done();
    })();`, path, how);
  if (how === 'launch') {
    const second = await launch(box, [path], box.work);
    if (second.code !== 0) throw new Error(`the second launch failed: ${second.output}`);
  }
  return app.driver.executeAsyncScript(`
    const [path, length, tail, done] = arguments;
    const { appState, collectSessionSnapshot } = window.__tornivexPage;
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    ${TAB_OF}
    const { seen, t0 } = window.__reopening;
    const back = () => {
      const tab = tabOf(path);
      return tab.lastKnownFile !== seen && tab.id === appState.activeTabId && !tab.modified
        && tab.content.length === length && appState.editorView?.state.doc.length === length;
    };
    (async () => {
      while (!back()) await frame();
      const backMs = performance.now() - t0;
      await appState.backupManager.running;
      await appState.backupManager.tick(collectSessionSnapshot);
      await new Promise((r) => setTimeout(r, tail));
      const { action, floor } = await window.__frames.stopBesideFloor();
      done({ backMs, ms: action.ms, gap: action.gap, floor: floor.gap });
    })();`, path, length, REOPEN_TAIL_MS);
}

if (part !== 'huge') await tabsPart();
if (part !== 'tabs') await hugePart();
