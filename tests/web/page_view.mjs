// What the driver reads of the page: functions that run in the page, each
// whole in itself (the browser is given its text). The screen and the
// run's state come from the page's interface (window.page); the words,
// boxes and focus from its elements, as a player sees them.

// The screen: its rows without their trailing blanks, the cursor (from 1),
// and whether the page's keys for the program show.
export function screenOf() {
  const screen = window.page.screen();
  return { rows: screen.rows.map((row) => row.replace(/ +$/, '')), row: screen.row + 1, column: screen.column + 1,
    keys: screen.keys };
}

// Whether each element of these ids (or selectors) lies wholly in the
// viewport as the page stands, allowing for a fraction of a pixel.
export function inView(selectors) {
  return selectors.map((selector) => {
    const element = document.getElementById(selector) || document.querySelector(selector);
    if (!element || element.closest('[hidden]') || element.getClientRects().length === 0) return false;
    const box = element.getBoundingClientRect();
    const slack = 1;
    return box.top >= -slack && box.left >= -slack && box.bottom <= innerHeight + slack &&
      box.right <= innerWidth + slack;
  });
}

// The boxes of every element each selector finds, in CSS pixels, and the
// viewport's size.
export function boxes(selectors) {
  const found = {};
  for (const selector of selectors) {
    found[selector] = [...document.querySelectorAll(selector)].filter((e) => e.getClientRects().length > 0)
      .map((e) => {
        const box = e.getBoundingClientRect();
        return { left: box.left, top: box.top, width: box.width, height: box.height };
      });
  }
  return { boxes: found, viewWidth: innerWidth, viewHeight: innerHeight };
}

// The page's width and the extent of the screen's rows' text.
export function layout() {
  const range = document.createRange();
  let left = Infinity;
  let right = -Infinity;
  for (const row of document.querySelectorAll('#screen div')) {
    range.selectNodeContents(row);
    const box = range.getBoundingClientRect();
    left = Math.min(left, box.left);
    right = Math.max(right, box.right);
  }
  return { pageWidth: document.documentElement.scrollWidth, viewWidth: innerWidth, left, right };
}

// The copy of the screen's words: its lines, whether it shows, the size of
// its text, and whether any line is cut (wider than the copy, or the copy
// wider than the view).
export function copyOf() {
  const copy = document.getElementById('copy');
  const lines = [...copy.querySelectorAll('p')];
  const box = copy.getBoundingClientRect();
  const shows = box.width > 1 && box.height > 1 && getComputedStyle(copy).clipPath === 'none';
  const cut = lines.some((p) => p.scrollWidth > p.clientWidth + 1) || box.right > innerWidth + 1;
  return { lines: lines.map((p) => p.textContent), shows, fontSize: parseFloat(getComputedStyle(lines[0] || copy).fontSize),
    cut, role: copy.getAttribute('role'), relevant: copy.getAttribute('aria-relevant') };
}

// The element that has the focus: its id, or for a radio its value, and
// its tag.
export function focused() {
  const e = document.activeElement;
  if (!e || e === document.body) return { id: '', tag: 'body' };
  return { id: e.id || (e.type === 'radio' ? 'game-' + e.value : ''), tag: e.tagName.toLowerCase() };
}

// The colours of the page's text and its background, as computed, for the
// body, a label and the screen.
export function colors() {
  const of = (element) => {
    const style = getComputedStyle(element);
    return { color: style.color, background: style.backgroundColor };
  };
  return { body: of(document.body), label: of(document.querySelector('label')) };
}
