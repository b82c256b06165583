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
  rowText[r - 1] = text;
  renderRow(r);
}

// A screen reader hears the console a line at a time: the row the cursor leaves,
// complete.
function say(text) {
  const line = document.createElement('p');
  line.textContent = text;
  spokenElement.appendChild(line);
  while (spokenElement.childNodes.length > Rows) spokenElement.firstChild.remove();
}

// The cursor to `column`, `r` (from 1).
export function setCursor(column, r) {
  const before = cursorRow;
  cursorColumn = column;
  cursorRow = r;
  if (before !== r) {
    renderRow(before);
    const left = rowText[before - 1].trim();
    if (left) say(left);
  }
  renderRow(r);
}

export function hideCursor() {
  cursorShown = false;
  renderRow(cursorRow);
}
