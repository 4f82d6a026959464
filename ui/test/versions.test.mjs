import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dateVersion, sizeText } from '../src/versions/model.js';

test('a version id reads as its date; any other id stays as it is', () => {
  assert.equal(dateVersion('20261217-071502-123'), '17/12/2026 à 07:15:02');
  assert.equal(dateVersion('20261217-071502-123', 'en'), '2026-12-17 07:15:02');
  assert.equal(dateVersion('ancienne<b>.nc'), 'ancienne<b>.nc');
});

test('sizes in octets, kilo-octets and mega-octets', () => {
  for (const [bytes, text] of [[6, '6 o'], [1023, '1023 o'], [1024, '1,0 ko'], [1536, '1,5 ko'], [3 * 1024 * 1024, '3,0 Mo']]) {
    assert.equal(sizeText(bytes), text);
  }
  for (const [bytes, text] of [[6, '6 B'], [1536, '1.5 KB'], [3 * 1024 * 1024, '3.0 MB']]) {
    assert.equal(sizeText(bytes, 'en'), text);
  }
});
