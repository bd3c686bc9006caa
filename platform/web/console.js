// The console: the screen, 25 rows of text and the cursor as the program
// leaves them; the keys, from the keyboard or from the on-screen keys that
// show while the program waits for one; and the bell.
const screen = $('screen');
const rows = [];
for (let i = 0; i < 25; i++) rows.push(screen.appendChild(document.createElement('div')));

function show(cells, rowCount, columns, cursorRow, cursorColumn) {
  for (let r = 0; r < rowCount; r++) {
    const text = String.fromCharCode(...cells.subarray(r * columns, (r + 1) * columns));
    if (r !== cursorRow) {
      rows[r].textContent = text;
      continue;
    }
    const cursor = document.createElement('span');
    cursor.className = 'cursor';
    cursor.textContent = text[cursorColumn] || ' ';
    rows[r].replaceChildren(text.slice(0, cursorColumn), cursor, text.slice(cursorColumn + 1));
  }
}

let audio = null;
function bell() {
  page.bells++;
  try {
    audio = audio || new AudioContext();
    const tone = audio.createOscillator();
    tone.connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.1);
  } catch (error) {
    // No sound here; the count still tells.
  }
}

// The break key, Ctrl-C, as a key's name: it is taken at once, whatever
// the program is doing, where every other key waits its turn.
const BREAK_KEY = null;

// The keys of one run: typed ahead, or awaited by the program. The
// on-screen keys show while a key is awaited and none is typed ahead.
class Keys {
  constructor() {
    this.typed = [];
    this.waiter = null;
    this.breakPressed = false;
  }
  press(name) {
    if (name === BREAK_KEY) this.breakPressed = true;
    if (this.waiter) {
      const take = this.waiter;
      this.waiter = null;
      showOnScreenKeys(false);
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
    showOnScreenKeys(true);
    return new Promise((take) => { this.waiter = take; });
  }
  drop() { this.typed = []; }
  takeBreak() {
    const pressed = this.breakPressed;
    this.breakPressed = false;
    return pressed;
  }
}

function showOnScreenKeys(shown) {
  $('keys').hidden = !shown;
  if (shown) $('keys').scrollIntoView({ block: 'nearest' });
}

// The page's console calls, as the module imports them, for one run.
function consoleCalls(run) {
  return {
    // A name longer than the module's room is no key of the PC's: it
    // goes as an empty name, which the program passes over.
    key: async (at, size) => {
      const name = await run.keys.next();
      return name === BREAK_KEY ? -1 : Math.max(run.put(at, size, name), 0);
    },
    drop_keys: () => run.keys.drop(),
    break_pressed: () => (run.keys.takeBreak() ? 1 : 0),
    show: (at, rowCount, columns, row, column) =>
      show(new Uint16Array(run.memory().buffer, at, rowCount * columns), rowCount, columns, row, column),
    bell,
    command_tail: (at, size) => run.put(at, size, run.tail),
  };
}

// Keys go to a run that is on; Ctrl-C is its break key, and Ctrl with
// another letter the control character, as on the PC.
const KEYS_OF_THEIR_OWN = /^(Shift|Control|Alt|Meta|AltGraph|CapsLock|NumLock|ScrollLock|Dead|Unidentified)$/;
window.addEventListener('keydown', (event) => {
  if (!page.run || KEYS_OF_THEIR_OWN.test(event.key)) return;
  event.preventDefault();
  if (event.ctrlKey && (event.key === 'c' || event.key === 'C')) {
    page.run.keys.press(BREAK_KEY);
  } else if (event.ctrlKey && /^[a-zA-Z]$/.test(event.key)) {
    page.run.keys.press(String.fromCharCode(event.key.toUpperCase().charCodeAt(0) - 64));
  } else {
    page.run.keys.press(event.key);
  }
});

// The on-screen keys, for a touch screen: each gives the run the key the
// keyboard would.
for (const button of document.querySelectorAll('#keys button')) {
  button.addEventListener('click', () => {
    if (page.run) page.run.keys.press(button.dataset.key === 'break' ? BREAK_KEY : button.dataset.key);
  });
}
