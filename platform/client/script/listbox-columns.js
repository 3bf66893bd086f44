// ---- a list box's columns: their tracks, and the least width whole words need ------------

// "*" and "2*" share what fixed columns leave; "0" takes nothing; "100" is pixels. No column
// gets narrower than least pixels; the second value is what the column needs at least.
function track(width, least) {
  const w = String(width).trim();
  let m;
  if (w === '0') return ['0px', 0];
  if ((m = /^(\d+(?:\.\d+)?)%$/.exec(w))) return ['max(' + m[1] + '%,' + least + 'px)', least];
  if ((m = /^(\d+(?:\.\d+)?)(px)?$/.exec(w))) {
    const px = Math.max(Number(m[1]), least);
    return [px + 'px', px];
  }
  m = /^(\d+(?:\.\d+)?)?\*$/.exec(w);
  return ['minmax(' + least + 'px,' + ((m && m[1]) || '1') + 'fr)', least];
}

// The width of a text's longest word in a font, measured once per font and word, and at
// most WIDEST_WORD: a longer token (a corrupt or hostile log's) breaks as a last resort
// rather than pushing every other column out of sight.
const WIDEST_WORD = 320;
const measurer = document.createElement('canvas').getContext('2d');
const measured = new Map();
function longestWord(text, font) {
  let widths = measured.get(font);
  if (!widths) measured.set(font, (widths = new Map()));
  let widest = 0;
  for (const word of String(text).split(/\s+/)) {
    if (!word) continue;
    let w = word.length > 200 ? WIDEST_WORD : widths.get(word);
    if (w === undefined) {
      measurer.font = font;
      w = Math.min(WIDEST_WORD, measurer.measureText(word).width);
      if (widths.size < 50000) widths.set(word, w);
    }
    widest = Math.max(widest, w);
  }
  return widest;
}

// Whole words in a list whose cells wrap: no column is narrower than the longest word of its
// heading or of the rows it has shown, nor than a few characters. When the columns need more
// than the list box has, the list scrolls sideways, heading and all.
const CELL_EXTRA = 10;  // the cell's padding and border, and a pixel to spare

// While the user scrolls, no column moves: rows that arrive then with a longer word wait, and
// the columns widen for them once the list has stood still this long.
const STILL_MS = 250;

class ListColumns {
  constructor(control, el, onReflow) {
    this.control = control;
    this.el = el;
    this.onReflow = onReflow;  // the columns changed after the rows were drawn
    this.headLeast = [];  // px per column, from the headings
    this.rowLeast = [];   // px per column, from the rows of the content shown
    this.lastScroll = -Infinity;
    this.waiting = 0;     // the timer of a widening that waits for the list to stand still
  }

  scrolled() { this.lastScroll = performance.now(); }

  count() { return (this.control.props.columnWidths || []).length; }
  hidden(i) { return String(this.control.props.columnWidths[i]).trim() === '0'; }

  // The headings were drawn in head: the columns follow their words.
  fromHeadings(headings, head) {
    this.headLeast = [];
    if (this.control.props.hasHeading) this.widen(this.headLeast, [headings], head);
    this.apply();
  }
  // New content: the rows' words so far no longer count, and its columns are set at once.
  forgetRows() {
    this.rowLeast = [];
    this.lastScroll = -Infinity;
  }
  fromRows(rows) {
    if (!this.widen(this.rowLeast, rows, this.el)) return;
    if (performance.now() - this.lastScroll >= STILL_MS) {
      clearTimeout(this.waiting);
      this.waiting = 0;
      this.apply();
    } else if (!this.waiting) {
      this.waiting = setTimeout(() => this.whenStill(), STILL_MS);
    }
  }
  // Still: no scroll for STILL_MS, and none in two frames after that either, so that one slow
  // frame (a tablet's CPU) is not taken for the end of a scroll.
  whenStill() {
    const still = performance.now() - this.lastScroll;
    if (still < STILL_MS) {
      this.waiting = setTimeout(() => this.whenStill(), STILL_MS - still);
      return;
    }
    const mark = this.lastScroll;
    requestAnimationFrame(() => requestAnimationFrame(() => {
      if (this.lastScroll !== mark) {
        this.waiting = setTimeout(() => this.whenStill(), STILL_MS);
        return;
      }
      this.waiting = 0;
      this.apply();
      this.onReflow();
    }));
  }

  // Raises least to the words of the rows' cells, in fontOf's font; true when it grew.
  widen(least, rows, fontOf) {
    if (!this.control.props.multiline) return false;
    const font = getComputedStyle(fontOf).font;
    if (!font) return false;
    let changed = false;
    for (const cells of rows) {
      for (let i = 0; i < Math.min(cells.length, this.count()); i++) {
        if (!cells[i]) continue;
        const need = Math.ceil(longestWord(cells[i], font) + CELL_EXTRA);
        if (need > (least[i] || 0)) { least[i] = need; changed = true; }
      }
    }
    return changed;
  }

  // The grid's tracks, and the width the rows need at least.
  apply() {
    const props = this.control.props;
    const few = props.multiline ? Math.ceil(longestWord('0000', getComputedStyle(this.el).font || '') + CELL_EXTRA) : 0;
    let total = 0;
    const template = (props.columnWidths || []).map((width, i) => {
      const least = this.hidden(i) ? 0 : Math.max(few, this.headLeast[i] || 0, this.rowLeast[i] || 0);
      const [text, px] = track(width, least);
      total += px;
      return text;
    }).join(' ');
    this.el.style.setProperty('--fw-columns', template);
    this.el.style.setProperty('--fw-least-width', total + 'px');
  }
}
