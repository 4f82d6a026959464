import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as shell from './support/fake-shell.mjs';
import { CONTACT, lienAvis } from '../src/log/feedback.js';
import { setCurrentDialect } from '../src/editor/dialect.js';

function decode(link) {
  const [, address, subject, body] = /^mailto:([^?]+)\?subject=([^&]*)&body=(.*)$/.exec(link);
  return { address, subject: decodeURIComponent(subject), body: decodeURIComponent(body) };
}

test('the mail link names the version and the control', async () => {
  shell.reset();
  shell.answerWith(async (name) => (name === 'getVersion' ? '0.14.4' : null));
  setCurrentDialect('fanuc');
  assert.deepEqual(decode(await lienAvis()), {
    address: CONTACT,
    subject: 'Tornivex 0.14.4 — mon avis',
    body: 'Version : Tornivex 0.14.4\nCommande numérique : Fanuc\n\nCe qui m\'a servi :\n\n\nCe qui m\'a gêné ou manqué :\n\n',
  });
});

test('without a version the link says "?"; the control defaults to Siemens 840D', async () => {
  shell.answerWith(async () => { throw new Error('no version'); });
  setCurrentDialect('siemens840d');
  const { subject, body } = decode(await lienAvis());
  assert.equal(subject, 'Tornivex ? — mon avis');
  assert.match(body, /^Version : Tornivex \?\nCommande numérique : Siemens 840D\n/);
});
