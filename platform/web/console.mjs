// The console: the screen, 25 rows of text and the cursor as the program
// leaves them, with a copy of its words that a phone can read and a
// screen reader reads; the bell; and the page's console calls, as the
// module imports them.
import { BREAK_KEY } from './keys.mjs';

// The screen in the page: its rows as text, the cursor as a cell of its
// own; and the copy, a log of the screen's lines without their blanks at
// either end, which follows every change of the screen: a line the
// program adds to the screen is a new entry (a screen reader says it
// once), a line that only grows (the progress dots) stays the entry it was.
export class PageScreen {
  constructor(screen, copy) {
    this.copy = copy;
    this.rows = [];
    for (let i = 0; i < 25; i++) this.rows.push(screen.appendChild(document.createElement('div')));
    this.texts = this.rows.map(() => '');
    this.lines = [];
    this.cursor = { row: 0, column: 0 };
    this.bells = 0;
    this.audio = null;
  }

  clear() {
    for (const row of this.rows) row.textContent = '';
    this.texts = this.rows.map(() => '');
    this.cursor = { row: 0, column: 0 };
    this.follow();
  }

  show(cells, rowCount, columns, cursorRow, cursorColumn) {
    for (let r = 0; r < rowCount; r++) {
      const text = String.fromCharCode(...cells.subarray(r * columns, (r + 1) * columns));
      this.texts[r] = text;
      if (r !== cursorRow) {
        this.rows[r].textContent = text;
        continue;
      }
      const cursor = document.createElement('span');
      cursor.className = 'cursor';
      cursor.textContent = text[cursorColumn] || ' ';
      this.rows[r].replaceChildren(text.slice(0, cursorColumn), cursor, text.slice(cursorColumn + 1));
    }
    this.cursor = { row: cursorRow, column: cursorColumn };
    this.follow();
  }

  follow() {
    const words = this.texts.map((text) => text.trim());
    let count = words.length;
    while (count > 0 && words[count - 1] === '') count--;
    for (let r = 0; r < count; r++) {
      const line = this.lines[r];
      if (line && line.textContent === words[r]) continue;
      if (line && line.textContent !== '' && words[r].startsWith(line.textContent)) {
        line.textContent = words[r];
        continue;
      }
      const fresh = document.createElement('p');
      fresh.textContent = words[r];
      if (line) {
        line.replaceWith(fresh);
      } else {
        this.copy.append(fresh);
      }
      this.lines[r] = fresh;
    }
    for (const line of this.lines.splice(count)) line.remove();
  }

  bell() {
    this.bells++;
    try {
      this.audio = this.audio || new AudioContext();
      const tone = this.audio.createOscillator();
      tone.connect(this.audio.destination);
      tone.start();
      tone.stop(this.audio.currentTime + 0.1);
    } catch (error) {
      // No sound here; the count still tells.
    }
  }
}

// The page's console calls, as the module imports them, for one run: its
// keys (run.keys) and its screen (run.screen).
export function consoleCalls(run) {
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
      run.screen.show(new Uint16Array(run.memory().buffer, at, rowCount * columns), rowCount, columns, row, column),
    bell: () => run.screen.bell(),
    command_tail: (at, size) => run.put(at, size, run.tail),
  };
}
