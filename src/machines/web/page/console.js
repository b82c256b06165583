// The PC's text console on the page: 25 rows of 80 characters with the cursor under
// its cell, and what a screen reader hears of it.
const Columns = 80;
const Rows = 25;

const consoleElement = document.getElementById('console');
const spokenElement = document.getElementById('spoken');

const rowText = [];
const rowElements = [];
let cursorColumn = 1;
let cursorRow = 1;
let cursorShown = true;

// Makes the rows, and blinks the cursor as the PC's did, about four times a second (a
// timer, not a style animation: the browser would restyle the text every frame for
// that).
export function startConsole() {
  for (let r = 0; r < Rows; ++r) {
    rowText.push(' '.repeat(Columns));
    heard.push('');
    const row = document.createElement('span');
    rowElements.push(row);
    consoleElement.appendChild(row);
    if (r + 1 < Rows) consoleElement.appendChild(document.createTextNode('\n'));
  }
  setInterval(() => {
    if (cursorShown) consoleElement.classList.toggle('blink');
  }, 266);
}

function renderRow(r) {
  const row = rowElements[r - 1];
  const text = rowText[r - 1];
  if (!cursorShown || r !== cursorRow) {
    row.textContent = text;
    return;
  }
  const cells = Array.from(text);
  const cursor = document.createElement('span');
  cursor.className = 'cursor';
  cursor.textContent = cells[cursorColumn - 1] || ' ';
  row.replaceChildren(cells.slice(0, cursorColumn - 1).join(''), cursor, cells.slice(cursorColumn).join(''));
}

// Row `r` (from 1) now reads `text`, its 80 cells.
export function setConsoleRow(r, text) {
  const before = rowText[r - 1];
  rowText[r - 1] = text;
  renderRow(r);
  // Written elsewhere, the cursor has left its row (though word of where it went may
  // come after).
  if (r !== cursorRow) hear(cursorRow);
  if (changedCells(before, text) > 1) hear(r);
}

// A screen reader reads the console as lines of text, in the order they were
// written, each once, blank rows left out (the grid itself is hidden from it): a row
// is heard when the program writes more than one cell of it at once (a line of its
// own, or one written over in place), and when the cursor leaves it; single cells
// (the echo of a typed key, a row of dots) are heard with their line. `heard`: each
// row's text as last heard, trimmed.
const heard = [];

function say(text) {
  const line = document.createElement('p');
  line.textContent = text;
  spokenElement.appendChild(line);
  while (spokenElement.childNodes.length > Rows) spokenElement.firstChild.remove();
}

// A line heard before and only grown by dots since (the dial-up's, where several come
// at once) is not heard again.
function hear(r) {
  const text = rowText[r - 1].trim();
  const before = heard[r - 1];
  const dotsOnly = before && text.startsWith(before) && /^[.\s]*$/.test(text.slice(before.length));
  if (text && text !== before && !dotsOnly) say(text);
  heard[r - 1] = text;
}

// How many cells differ between two texts of a row.
function changedCells(before, after) {
  const a = Array.from(before);
  const b = Array.from(after);
  let changed = 0;
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) ++changed;
  return changed;
}

// The cursor to `column`, `r` (from 1).
export function setCursor(column, r) {
  const before = cursorRow;
  cursorColumn = column;
  cursorRow = r;
  if (before !== r) {
    renderRow(before);
    hear(before);
  }
  renderRow(r);
}

export function hideCursor() {
  cursorShown = false;
  renderRow(cursorRow);
}
