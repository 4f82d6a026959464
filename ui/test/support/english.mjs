// Imported first by a test file so the page modules load in English mode.
globalThis.localStorage.setItem('tornivex_langue', 'en');
