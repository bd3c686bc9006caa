// The key rules: which keys are the program's, which the browser's, and
// the keys of one run, typed ahead or awaited.
import test from 'node:test';
import assert from 'node:assert/strict';
import { load } from './setup.mjs';

const { keyFor, Keys, BREAK_KEY, BROWSERS_KEY } = await load('keys');

const key = (name, more = {}) => ({ key: name, code: '', ctrlKey: false, altKey: false, metaKey: false,
  isComposing: false, altGraph: false, ...more });
const ctrl = { ctrlKey: true };

test('the keys that type a character, Escape, Enter, Backspace, Insert and Delete are the program\'s', () => {
  for (const name of ['y', 'Y', 'n', '5', ' ', '$', 'é', 'Escape', 'Enter', 'Backspace', 'Insert', 'Delete']) {
    assert.equal(keyFor(key(name), false), name, name);
  }
  assert.equal(keyFor(key('Y', { shiftKey: true }), false), 'Y');
  // AltGr types characters, though some systems give it as Ctrl and Alt.
  assert.equal(keyFor(key('@', { ctrlKey: true, altKey: true, altGraph: true }), false), '@');
});

test('Ctrl-C and Ctrl-Break are the break key', () => {
  assert.equal(keyFor(key('c', ctrl), false), BREAK_KEY);
  assert.equal(keyFor(key('C', { ...ctrl, shiftKey: true }), false), BREAK_KEY);
  assert.equal(keyFor(key('Cancel', { ...ctrl, code: 'Pause' }), false), BREAK_KEY);
  assert.equal(keyFor(key('Pause', { ...ctrl, code: 'Pause' }), true), BREAK_KEY);
});

test('the browser\'s keys reach no run: focus, scrolling, function keys and shortcuts', () => {
  const browsers = [
    key('Tab'), key('Tab', { shiftKey: true }), key('ArrowUp'), key('ArrowDown'), key('ArrowLeft'),
    key('ArrowRight'), key('PageUp'), key('PageDown'), key('Home'), key('End'), key('F1'), key('F5'), key('F12'),
    key('=', ctrl), key('-', ctrl), key('0', ctrl), key('r', ctrl), key('z', ctrl), key('ArrowLeft', { altKey: true }),
    key('c', { metaKey: true }), key('d', { altKey: true }), key('Escape', ctrl), key('Enter', { altKey: true }),
    key('Shift'), key('Control'), key('Alt'), key('Meta'), key('CapsLock'), key('Dead'), key('Unidentified'),
    key('Process'), key('ContextMenu'), key('AudioVolumeUp'), key('a', { isComposing: true }),
  ];
  for (const k of browsers) assert.equal(keyFor(k, false), BROWSERS_KEY, JSON.stringify(k));
});

test('Enter and Space on a key of the page\'s own are that key\'s, not the program\'s', () => {
  assert.equal(keyFor(key('Enter'), true), BROWSERS_KEY);
  assert.equal(keyFor(key(' '), true), BROWSERS_KEY);
  assert.equal(keyFor(key('y'), true), 'y');
  assert.equal(keyFor(key('Escape'), true), 'Escape');
});

test('keys typed ahead answer in their order; the page\'s keys show only while one is awaited', async () => {
  const heard = [];
  const keys = new Keys((shown) => heard.push(shown));
  keys.press('y');
  keys.press('n');
  assert.equal(await keys.next(), 'y');
  assert.equal(await keys.next(), 'n');
  assert.deepEqual(heard, []);
  const awaited = keys.next();
  assert.equal(keys.waiting, true);
  keys.press('q');
  assert.equal(await awaited, 'q');
  assert.deepEqual(heard, [true, false]);
});

test('the break key jumps the keys typed ahead, and is taken once', async () => {
  const keys = new Keys();
  keys.press('n');
  keys.press(BREAK_KEY);
  assert.equal(keys.takeBreak(), true);
  assert.equal(keys.takeBreak(), false);
  keys.press(BREAK_KEY);
  assert.equal(await keys.next(), BREAK_KEY);
  assert.equal(await keys.next(), 'n');
  const awaited = keys.next();
  keys.press(BREAK_KEY);
  assert.equal(await awaited, BREAK_KEY);
  assert.equal(keys.takeBreak(), false);
  keys.press('y');
  keys.drop();
  const next = keys.next();
  keys.press('z');
  assert.equal(await next, 'z');
});
