// The keys: which of the keyboard's keys are the program's, and the keys
// of one run, typed ahead or awaited by the program.

// The break key, Ctrl-C (or Ctrl-Break), as a key's name: it is taken at
// once, whatever the program is doing, where every other key waits its
// turn.
export const BREAK_KEY = null;
// A key that belongs to the browser: it reaches no run.
export const BROWSERS_KEY = undefined;

// The keys with a name of their own that are the program's, as on a PC:
// every other named key (Tab, the arrows, PageUp, PageDown, Home, End, the
// function keys, the keys of the browser and the system) moves the focus,
// scrolls or does what the browser does with it.
const PROGRAMS_NAMED_KEYS = new Set(['Escape', 'Enter', 'Backspace', 'Insert', 'Delete']);
// Keys that type a character on their own: one character (a space, a
// letter, a digit, any other symbol), as the key's name gives it.
const typesACharacter = (name) => [...name].length === 1;

// What a keyboard's key is for the run that is on: the name of a key of
// the program's, BREAK_KEY, or BROWSERS_KEY. key is the event's fields
// (key, code, ctrlKey, altKey, metaKey, isComposing, and altGraph: whether
// AltGr is held), onScreenKey whether the focus is on one of the page's
// own keys, whose Enter and Space are that key.
export function keyFor(key, onScreenKey) {
  if (key.isComposing) return BROWSERS_KEY;
  const name = key.key;
  if (key.ctrlKey && !key.altKey && !key.metaKey &&
      (name === 'c' || name === 'C' || name === 'Cancel' || key.code === 'Pause')) return BREAK_KEY;
  // AltGr is Ctrl and Alt together on some systems, and types characters.
  const typed = typesACharacter(name) && (key.altGraph || !(key.ctrlKey || key.altKey || key.metaKey));
  if (onScreenKey && (name === 'Enter' || name === ' ')) return BROWSERS_KEY;
  if (typed) return name;
  if (PROGRAMS_NAMED_KEYS.has(name) && !(key.ctrlKey || key.altKey || key.metaKey)) return name;
  return BROWSERS_KEY;
}

// The keys of one run: typed ahead, or awaited by the program. awaited
// hears whether the program waits for a key with none typed ahead (the
// page then shows its own keys).
export class Keys {
  constructor(awaited = () => {}) {
    this.typed = [];
    this.waiter = null;
    this.breakPressed = false;
    this.awaited = awaited;
  }
  press(name) {
    if (name === BREAK_KEY) this.breakPressed = true;
    if (this.waiter) {
      const take = this.waiter;
      this.waiter = null;
      this.awaited(false);
      if (name === BREAK_KEY) this.breakPressed = false;
      take(name);
    } else if (name !== BREAK_KEY) {
      this.typed.push(name);
    }
  }
  next() {
    if (this.breakPressed) {
      this.breakPressed = false;
      return Promise.resolve(BREAK_KEY);
    }
    if (this.typed.length > 0) return Promise.resolve(this.typed.shift());
    this.awaited(true);
    return new Promise((take) => { this.waiter = take; });
  }
  get waiting() { return this.waiter !== null; }
  drop() { this.typed = []; }
  takeBreak() {
    const pressed = this.breakPressed;
    this.breakPressed = false;
    return pressed;
  }
}
