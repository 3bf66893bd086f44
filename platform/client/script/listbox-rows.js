// ---- a list box's rows: those this browser holds, and those near the view in the document ---

const OVERSCAN = 12;      // rows kept in the document beyond each edge of the view
const STEP = 4;           // the window moves in steps of rows
const KEEP = 3000;        // rows held before those far from the view are let go
const MAX_HEIGHT = 15e6;  // pixels: under every browser's cap on an element's height

// The rows this browser holds, by row number, for one version (gen) of the list's content.
// Only those near the view are in the document, moved to where they stand in the list's height;
// rows not held yet are asked of the server as they come into view.
class RowWindow {
  constructor(list) {
    this.list = list;  // the ListBox: its control, elements and columns
    this.data = { gen: null, count: 0, rows: new Map() };
    this.rendered = { first: 0, last: 0 };
    this.heights = [];   // of the rows in the document, as drawn
    this.known = [];     // which of those heights were measured, not estimated
    this.sizes = window.ResizeObserver ? new ResizeObserver((entries) => this.resized(entries)) : null;
    this.rowHeight = 0;  // measured from rendered rows; stands in for the rows not drawn
    this.estimateFinal = false;  // rowHeight was taken from rows all drawn with their cells
    this.asked = null;   // { gen, first, at } of the request in flight
    this.revealing = null;  // the row to bring into view once it is drawn with its cells
    // The row elements in the document, one per rendered row in order; those let go wait in
    // spare to show other rows. A row element is built once and its cells rewritten.
    this.elements = [];
    this.spare = [];
    this.shape = '';  // the columns the elements were built for
    // Each row stands at its own place in the rows' box, kept while it stays in the
    // document: rows that come or go move no other row, so nothing else is painted again.
    // The box is moved so that the first drawn row, at origin, shows where it belongs.
    this.origin = 0;
  }

  get props() { return this.list.control.props; }
  get scroller() { return this.list.el; }

  estimatedRowHeight() { return this.rowHeight || Math.max(1, this.props.minimumRowHeight || 22); }

  // A window of rows from the server.
  take(slice) {
    if (!slice) return;
    if (slice.gen !== this.data.gen) {
      // New content: what we held is stale, and the list starts again from its top.
      const fresh = this.data.gen !== null;
      this.data = { gen: slice.gen, count: slice.count, rows: new Map() };
      this.list.columns.forgetRows();
      // The elements will show rows of the new content.
      this.spare.push(...this.elements);
      this.elements = [];
      this.rendered = { first: 0, last: 0 };
      this.heights = [];
      this.known = [];
      this.rowHeight = 0;
      this.estimateFinal = false;
      this.asked = null;
      if (fresh) this.scroller.scrollTop = 0;
    }
    this.data.count = slice.count;
    (slice.cells || []).forEach((cells, i) => this.data.rows.set(slice.first + i, cells));
    this.list.columns.fromRows(slice.cells || []);
    if (this.asked && this.asked.gen === slice.gen) this.asked = null;
  }

  // Where the rows stand. Browsers cap an element's height (Firefox near 17.9 million
  // pixels), so a longer list scrolls through a compressed height: the scroll position
  // maps linearly onto the rows (one estimated row height a row below the cap), and the rows
  // in the document are placed by their real heights around the row it maps to.
  geometry() {
    const est = this.estimatedRowHeight();
    const view = Math.max(1, this.scroller.clientHeight - this.list.body.offsetTop);  // under the sticky heading
    const total = Math.min(this.data.count * est, MAX_HEIGHT);
    return { est, view, total, maxFirst: Math.max(0, this.data.count - view / est), maxScroll: Math.max(0, total - view) };
  }
  rowAt(top, g) { return g.maxScroll > 0 ? Math.min(g.maxFirst, top * g.maxFirst / g.maxScroll) : 0; }
  scrollFor(row, g) { return g.maxFirst > 0 ? Math.min(g.maxScroll, row * g.maxScroll / g.maxFirst) : 0; }
  scrollTop(g) { return Math.min(g.maxScroll, Math.max(0, this.scroller.scrollTop)); }
  currentRow(g) { return this.rowAt(this.scrollTop(g), g); }

  viewRange(g) {
    const firstVisible = Math.floor(this.currentRow(g));
    const visible = Math.ceil(g.view / g.est) + 1;
    const first = Math.max(0, Math.floor((firstVisible - OVERSCAN) / STEP) * STEP);
    const last = Math.min(this.data.count, Math.ceil((firstVisible + visible + OVERSCAN) / STEP) * STEP);
    return { first, last: Math.max(first, last) };
  }

  // How far down the drawn rows stand for scroll position top: the row the position maps to starts at
  // the top of the view, by the real heights of the rows drawn before it; over the last view
  // of the list this gives way to the last row ending at the bottom of the view, so that the
  // end is reached whatever the rows' heights. The content is never taller than the total,
  // so the scroll range stays the one the mapping was made for.
  spacerFor(top, g) {
    const heights = this.heights;
    const drawn = heights.reduce((a, b) => a + b, 0);
    const row = this.rowAt(top, g);
    const whole = Math.floor(row);
    let above = 0;
    for (let r = this.rendered.first; r < Math.min(whole, this.rendered.last); r++) above += heights[r - this.rendered.first];
    if (whole >= this.rendered.first && whole < this.rendered.last) above += (row - whole) * heights[whole - this.rendered.first];
    else if (whole >= this.rendered.last) above += (row - this.rendered.last) * g.est;
    let spacer = top - above;
    if (this.rendered.last === this.data.count) {
      const fromBottom = top + g.view - drawn;
      const w = Math.min(1, Math.max(0, (top - (g.maxScroll - g.view)) / g.view));
      spacer = (1 - w) * spacer + w * fromBottom;
    }
    return Math.round(Math.min(Math.max(0, spacer), Math.max(0, g.total - drawn)));
  }

  // Places the rows for scroll position top (by default the present one): the rows' box is
  // moved, not laid out again, and the body keeps the list's whole height.
  place(g = this.geometry(), top = this.scrollTop(g)) {
    this.list.rowsBox.style.transform = 'translateY(' + (this.spacerFor(top, g) - this.origin) + 'px)';
    // Rows not measured yet may prove shorter than estimated: the content never falls short
    // of the total, or the browser would pull the scroll position back.
    this.list.body.style.minHeight = Math.round(g.total) + 'px';
    this.list.rowsBox.style.height = Math.round(g.total) + 'px';
  }

  requestMissing(range) {
    let missing = -1;
    for (let r = range.first; r < range.last; r++) if (!this.data.rows.has(r)) { missing = r; break; }
    if (missing < 0) return;
    const now = Date.now();
    const asked = this.asked;
    if (asked && asked.gen === this.data.gen && asked.first === missing && now - asked.at < 3000) return;
    this.asked = { gen: this.data.gen, first: missing, at: now };
    sendEvent(this.list.control.id, E.Rows, missing);
  }

  forgetFar(range) {
    const rows = this.data.rows;
    if (rows.size <= KEEP) return;
    for (const r of rows.keys()) if (r < range.first - KEEP / 3 || r >= range.last + KEEP / 3) rows.delete(r);
  }

  // Puts the rows near the view in the document, then asks for those not held yet. Rows
  // that stay keep their elements; rows that leave give theirs to rows that come, whose
  // cells are rewritten, so a scroll builds nothing. With force every row is written again
  // (new values, a new selection, new colours), in one pass.
  render(force) {
    // Read before the rows change: a layout forced while the old placement stands beside the
    // new rows could find the content shorter than the scroll position and clamp it.
    const g = this.geometry();
    const top = this.scrollTop(g);
    const range = this.viewRange(g);
    if (!force && range.first === this.rendered.first && range.last === this.rendered.last) {
      this.place(g, top);
      return;
    }
    this.arrange(range, force);
    this.place(g, top);
    const rowCount = String(this.data.count + this.headed());
    if (this.list.el.getAttribute('aria-rowcount') !== rowCount) this.list.el.setAttribute('aria-rowcount', rowCount);
    this.showSelection(false);
    if (this.list.findText) this.list.markFound();
    this.requestMissing(range);
    this.forgetFar(range);
  }

  // The document's rows become those of range, each element keeping its measured height
  // while it shows the same row; an element given another row keeps its last measured
  // height until the observer reports a new one (it reports only a change).
  arrange(range, force) {
    const box = this.list.rowsBox;
    const count = this.list.columns.count();
    const shape = count + ':' + Array.from({ length: count }, (_, i) => (this.list.columns.hidden(i) ? 0 : 1)).join('');
    if (shape !== this.shape) {
      // New columns: elements of the old shape are of no use.
      this.shape = shape;
      this.elements = [];
      this.spare = [];
      box.textContent = '';
      if (this.sizes) this.sizes.disconnect();
    }
    const old = this.rendered;
    const kept = new Map();
    this.elements.forEach((el, k) => {
      const r = old.first + k;
      if (r >= range.first && r < range.last && r < this.data.count) kept.set(r, { el, height: this.heights[k], known: this.known[k] });
      else this.spare.push(el);
    });
    const elements = [];
    const heights = [];
    const known = [];
    for (let r = range.first; r < range.last; r++) {
      const stays = kept.get(r);
      if (stays) {
        if (force) this.fill(stays.el, r);
        elements.push(stays.el);
        heights.push(stays.height);
        known.push(stays.known);
        continue;
      }
      const el = this.spare.pop() || this.build(count);
      this.fill(el, r);
      elements.push(el);
      const measured = el.measuredHeight > 0;
      heights.push(measured ? el.measuredHeight : this.estimatedRowHeight());
      known.push(measured);
    }
    // Leaving rows go first, so the rows that stay never stand apart from each other.
    for (const el of this.spare) if (el.parentNode) el.remove();
    let next = null;
    for (let k = elements.length - 1; k >= 0; k--) {
      const el = elements[k];
      if (el.nextSibling !== next || el.parentNode !== box) box.insertBefore(el, next);
      next = el;
    }
    for (const el of elements) {
      if (el.observed || !this.sizes) continue;
      this.sizes.observe(el);
      el.observed = true;
    }
    // The first row that stays keeps its place; the rows before it stand above it. Far from
    // zero, places are begun afresh (a repaint), before they lose precision.
    const firstKept = elements.findIndex((el, k) => kept.has(range.first + k));
    if (firstKept < 0 || Math.abs(this.origin) > 1e6) this.origin = 0;
    else {
      let above = 0;
      for (let k = 0; k < firstKept; k++) above += heights[k];
      this.origin = elements[firstKept].place - above;
    }
    // Spare elements are few: a scroll lets go as many as it takes.
    if (this.spare.length > 2 * (range.last - range.first)) this.spare.length = 2 * (range.last - range.first);
    this.elements = elements;
    this.heights = heights;
    this.known = known;
    this.rendered = { first: range.first, last: range.last };
    this.stand();
    if (!this.sizes) {
      elements.forEach((el, k) => { this.heights[k] = el.getBoundingClientRect().height; this.known[k] = true; });
      this.stand();
      this.estimate();
    }
  }

  // Puts each drawn row at its place from origin by the heights known; only rows whose
  // place changed are touched.
  stand() {
    let at = this.origin;
    this.elements.forEach((el, k) => {
      if (el.place !== at) {
        el.place = at;
        el.style.top = at + 'px';
      }
      at += this.heights[k];
    });
  }

  build(count) {
    const row = document.createElement('div');
    row.className = 'fw-lb-row';
    row.setAttribute('role', 'row');
    for (let i = 0; i < count; i++) row.appendChild(this.list.cell('gridcell', '', i));
    return row;
  }

  // Shows row r in the element: only what differs is written.
  fill(row, r) {
    const cells = this.data.rows.get(r);
    const props = this.props;
    if (row.dataset.row !== String(r)) {
      row.dataset.row = String(r);
      row.id = this.rowId(r);
      row.setAttribute('aria-rowindex', String(r + 1 + this.headed()));
    }
    const background = r % 2 === 0 ? props.primaryRowColor : props.alternateRowColor;
    if (row.background !== background) row.style.background = row.background = background;
    const minHeight = props.minimumRowHeight + 'px';
    if (row.style.minHeight !== minHeight) row.style.minHeight = minHeight;
    const pending = !cells;
    if (row.classList.contains('fw-lb-pending') !== pending) {
      row.classList.toggle('fw-lb-pending', pending);
      if (pending) row.setAttribute('aria-busy', 'true'); else row.removeAttribute('aria-busy');
    }
    const spans = row.children;
    for (let i = 0; i < spans.length; i++) {
      const text = cells ? (cells[i] || '') : '';
      const span = spans[i].firstChild;
      if (span.textContent !== text) span.textContent = text;
    }
  }

  headed() { return this.props.hasHeading ? 1 : 0; }

  // Rows of the document took their heights: they are placed by them, and a reveal owed
  // is done again by them.
  resized(entries) {
    let changed = false;
    for (const entry of entries) {
      const k = Number(entry.target.dataset.row) - this.rendered.first;
      if (!entry.target.isConnected) entry.target.measuredHeight = 0;  // let go: measured anew when back
      if (!entry.target.isConnected || !(k >= 0 && k < this.heights.length)) continue;
      const box = entry.borderBoxSize && entry.borderBoxSize[0];
      const height = box ? box.blockSize : entry.target.getBoundingClientRect().height;
      entry.target.measuredHeight = height;
      if (this.known[k] && Math.abs(height - this.heights[k]) < 0.01) continue;
      this.heights[k] = height;
      this.known[k] = true;
      changed = true;
    }
    if (!changed) return;
    this.stand();
    this.estimate();
    this.place();
    // A reveal may draw other rows: not inside the observer's callback, where rows it
    // observed anew would be reported only after a loop error.
    if (this.revealing !== null && !this.revealFrame) {
      this.revealFrame = requestAnimationFrame(() => { this.revealFrame = 0; this.revealAgain(); });
    }
  }

  // The estimate that maps scroll positions onto rows is taken from rows drawn with their
  // cells and measured, once per content and when the columns change, so that the mapping
  // holds still while the user scrolls. A list drawn whole takes its exact height.
  estimate() {
    const { first, last } = this.rendered;
    const whole = first === 0 && last === this.data.count && last > first;
    if (!whole && (this.estimateFinal || last === first)) return;
    let ready = true;
    for (let r = first; r < last && ready; r++) ready = this.data.rows.has(r) && this.known[r - first];
    if (!ready && this.rowHeight) return;
    if (!this.known.some((k) => k)) return;
    let sum = 0;
    let n = 0;
    this.heights.forEach((h, k) => { if (this.known[k]) { sum += h; n++; } });
    const before = this.geometry();
    const row = this.currentRow(before);
    const atEnd = before.maxScroll > 0 && this.scrollTop(before) >= before.maxScroll - 1;
    this.rowHeight = Math.max(1, sum / n);
    this.estimateFinal = ready;
    // A new estimate remaps the scroll positions: the view keeps its row, or the end.
    const after = this.geometry();
    if (!whole && Math.abs(after.total - before.total) >= 1) {
      this.scroller.scrollTop = atEnd ? after.maxScroll : this.scrollFor(row, after);
    }
  }

  // The rows' heights changed with the columns: the estimate is taken again, and the view
  // keeps the selected row if it showed it, or else the row at its top.
  remeasure() {
    const index = this.props.listIndex;
    const selected = index >= 0 ? this.rowElement(index) : null;
    const keep = this.revealing !== null || (selected && this.inView(selected));
    this.estimateFinal = false;
    this.render(true);
    if (keep) {
      this.revealing = index;
      this.reveal();
    }
  }

  // The view's edges in the window's pixels: under the sticky heading, inside the borders.
  viewEdges() {
    const scroller = this.scroller;
    const box = scroller.getBoundingClientRect();
    const head = this.list.head;
    return {
      top: head.hidden ? box.top + scroller.clientTop : head.getBoundingClientRect().bottom,
      bottom: box.top + scroller.clientTop + scroller.clientHeight,
    };
  }
  inView(row) {
    const view = this.viewEdges();
    const { top, bottom } = row.getBoundingClientRect();
    return top >= view.top - 0.5 && bottom <= view.bottom + 0.5;
  }

  rowId(index) { return 'fw-' + this.list.control.id + '-r' + index; }
  rowElement(index) { return document.getElementById(this.rowId(index)); }

  // Marks the selected row; with reveal, brings it into view, and keeps doing so as rows
  // arrive and take their real heights, until it stands whole in view with its cells.
  showSelection(reveal) {
    const index = this.props.listIndex;
    // Only what changed is written: any write makes the row's style be worked out again.
    Array.prototype.forEach.call(this.list.rowsBox.children, (row) => {
      const selected = Number(row.dataset.row) === index;
      if (row.selected === selected) return;
      row.selected = selected;
      row.classList.toggle('fw-selected', selected);
      row.setAttribute('aria-selected', selected ? 'true' : 'false');
    });
    // The grid keeps the focus; a screen reader follows the selected row as its active one.
    const active = index >= 0 ? this.rowElement(index) : null;
    const activeId = active ? active.id : null;
    if (this.scroller.getAttribute('aria-activedescendant') !== activeId) {
      if (activeId) this.scroller.setAttribute('aria-activedescendant', activeId);
      else this.scroller.removeAttribute('aria-activedescendant');
    }
    if (!reveal || index < 0 || index >= this.data.count) return;
    this.revealing = index;
    this.reveal();
  }

  // A reveal still owed (its row's cells not here yet) is done again when rows arrive; one
  // the user scrolled away from is dropped.
  revealAgain() { if (this.revealing !== null) this.reveal(); }

  measureNow() {
    this.elements.forEach((el, k) => {
      const height = el.getBoundingClientRect().height;
      el.measuredHeight = height;
      this.heights[k] = height;
      this.known[k] = true;
    });
    this.stand();
  }
  stopRevealing() { this.revealing = null; }

  // First through the row mapping, as the row may not be in the document yet; then to the
  // scroll position where the row stands whole in view, found from the rows' measured
  // heights (the placement is a function of the scroll position, rising as it grows). A
  // position that changes which rows are drawn is measured again.
  reveal() {
    const index = this.revealing;
    if (index === null || index !== this.props.listIndex || index >= this.data.count) {
      this.revealing = null;
      return;
    }
    const scroller = this.scroller;
    for (let pass = 0; pass < 4; pass++) {
      const g = this.geometry();
      if (index < this.rendered.first || index >= this.rendered.last) {
        const above = index < this.currentRow(g);
        scroller.scrollTop = this.scrollFor(above ? index : index + 1 - g.view / g.est, g);
        this.render(true);
        continue;
      }
      // Not a scroll frame: the rows' heights are read from the layout now, as an element
      // given another row's cells may have changed height since the observer last reported.
      this.measureNow();
      this.place(g);
      const k = index - this.rendered.first;
      let before = 0;
      for (let i = 0; i < k; i++) before += this.heights[i];
      const height = this.heights[k];
      const top = (at) => this.spacerFor(at, g) + before - at;  // the row's top in the view
      const now = this.scrollTop(g);
      if (top(now) >= -0.5 && top(now) + height <= g.view + 0.5) {
        // Done once the row stands there with its cells and measured, not by an estimate.
        if (this.known[k] && !this.rowElement(index).classList.contains('fw-lb-pending')) this.revealing = null;
        return;
      }
      let low = 0;
      let high = Math.floor(g.maxScroll);
      let target;
      if (top(now) < 0 || height > g.view) {
        // The furthest position that still shows the row's top.
        high = Math.min(high, Math.ceil(now));
        while (low < high) {
          const mid = Math.ceil((low + high) / 2);
          if (top(mid) >= 0) low = mid; else high = mid - 1;
        }
        target = low;
      } else {
        // The nearest position that shows the row's bottom.
        low = Math.max(0, Math.floor(now));
        while (low < high) {
          const mid = Math.floor((low + high) / 2);
          if (top(mid) + height <= g.view) high = mid; else low = mid + 1;
        }
        target = high;
      }
      scroller.scrollTop = target;
      this.render(false);
    }
  }
}
