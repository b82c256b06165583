// The program's clock on the page: the visitor's local time, or from `?at=` on, local
// time running from the moment given; and the names and links made from it.

// The moment `text` (YYYY-MM-DDTHH:MM:SS, or YYYY-MM-DDTHH:MM for :00) as a local
// Date, or null where it is no such moment.
function parseAt(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?$/.exec(text);
  if (!m) return null;
  const [year, month, day, hour, minute, second] = m.slice(1).map((field) => Number(field || 0));
  const date = new Date(2000, 0, 1);
  date.setFullYear(year, month - 1, day);
  date.setHours(hour, minute, second, 0);
  // Out-of-range fields (a 30 February, 24:00) and local times the clocks skip
  // come back changed.
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day ||
      date.getHours() !== hour || date.getMinutes() !== minute || date.getSeconds() !== second) {
    return null;
  }
  return date;
}

// The Christmas Eve show of this year, half a minute before the target comes.
export const eveAt = new Date().getFullYear() + '-12-24T17:59:30';

// The program's clock against the computer's, in milliseconds.
let offsetMs = 0;

// The program's clock now, in milliseconds since 1970 as Date.now() counts them.
export function programNow() {
  return Date.now() + offsetMs;
}

// Sets the program's clock from the page's `?at=`: { offsetMs } of the program's
// clock from the computer's, or { error } saying what is wrong with it and what form
// is wanted (the clock then stays the computer's).
export function readClock() {
  const at = new URLSearchParams(location.search).get('at');
  if (at === null) return { offsetMs };
  const start = parseAt(at);
  if (start === null) {
    const quoted = Array.from(at);
    return {
      error: 'Malformed at=' + (quoted.length > 40 ? quoted.slice(0, 40).join('') + '…' : at) +
             ': expected a local time as YYYY-MM-DDTHH:MM:SS or YYYY-MM-DDTHH:MM, for example ?at=' + eveAt +
             '. Start runs on this computer\'s clock.',
    };
  }
  offsetMs = start.getTime() - Date.now();
  return { offsetMs };
}

// The moment `ms` (of the program's clock) as local time: year, month, day, hour,
// minute, second, each of two digits but the year's four.
function localFields(ms) {
  const d = new Date(ms);
  const two = (n) => String(n).padStart(2, '0');
  return [String(d.getFullYear()).padStart(4, '0'), two(d.getMonth() + 1), two(d.getDate()),
          two(d.getHours()), two(d.getMinutes()), two(d.getSeconds())];
}

// A saved file's name: radarscope-YYYY-MM-DD-HHMMSS.EXTENSION at `ms`.
export function fileName(ms, extension) {
  const [year, month, day, hour, minute, second] = localFields(ms);
  return `radarscope-${year}-${month}-${day}-${hour}${minute}${second}.${extension}`;
}

// A link to the moment `ms`: this page with `?at=` then, its other parameters kept.
export function momentLink(ms) {
  const [year, month, day, hour, minute, second] = localFields(ms);
  const page = withoutAt();
  return page + (page.includes('?') ? '&' : '?') + `at=${year}-${month}-${day}T${hour}:${minute}:${second}`;
}

// This page without `?at=`, its other parameters kept: the program on the computer's
// clock.
export function withoutAt() {
  const params = new URLSearchParams(location.search);
  params.delete('at');
  const others = params.toString();
  return location.href.split(/[?#]/)[0] + (others ? '?' + others : '');
}
