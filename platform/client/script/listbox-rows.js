// ---- a list box's rows: those this browser holds, and those near the view in the document ---

const OVERSCAN = 60;      // rows kept in the document beyond each edge of the view
const STEP = 20;          // the window moves in steps, so small scrolls rebuild nothing
const KEEP = 3000;        // rows held before those far from the view are let go
const MAX_HEIGHT = 15e6;  // pixels: under every browser's cap on an element's height

function spacer() {
  const el = document.createElement('div');
  el.className = 'fw-lb-spacer';
  el.setAttribute('aria-hidden', 'true');
  return el;
}

// The rows this browser holds, by row number, for one version (gen) of the list's content.
// Only those near the view are in the document, between two spacers that stand for the rest;
// rows not held yet are asked of the server as they come into view.
class RowWindow {
  constructor(list) {
    this.list = list;  // the ListBox: its control, elements and columns
    this.data = { gen: null, count: 0, rows: new Map() };
    this.rendered = { first: 0, last: 0 };
    this.rowHeight = 0;  // measured from rendered rows; the spacers stand in for the rest
    this.asked = null;   // { gen, first, at } of the request in flight
    this.topSpacer = spacer();
    this.bottomSpacer = spacer();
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
      this.rendered = { first: 0, last: 0 };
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
  // maps linearly onto the rows, and the rows in the document are placed where that
  // mapping puts them. Below the cap the mapping is exact: one row per row height.
  geometry() {
    const est = this.estimatedRowHeight();
    const view = Math.max(1, this.scroller.clientHeight - this.list.body.offsetTop);  // under the sticky heading
    const total = Math.min(this.data.count * est, MAX_HEIGHT);
    return { est, view, total, maxFirst: Math.max(0, this.data.count - view / est), maxScroll: Math.max(0, total - view) };
  }
  rowAt(top, g) { return g.maxScroll > 0 ? Math.min(g.maxFirst, top * g.maxFirst / g.maxScroll) : 0; }
  scrollFor(row, g) { return g.maxFirst > 0 ? Math.min(g.maxScroll, row * g.maxScroll / g.maxFirst) : 0; }

  // Scrolled to the very bottom shows the last rows, whatever the rows' real heights did to the total.
  atBottom() {
    const s = this.scroller;
    return s.scrollTop > 0 && s.scrollTop + s.clientHeight >= s.scrollHeight - 1;
  }
  currentRow(g) { return this.atBottom() ? g.maxFirst : this.rowAt(Math.max(0, this.scroller.scrollTop), g); }

  viewRange() {
    const g = this.geometry();
    const firstVisible = Math.floor(this.currentRow(g));
    const visible = Math.ceil(g.view / g.est) + 1;
    const first = Math.max(0, Math.floor((firstVisible - OVERSCAN) / STEP) * STEP);
    const last = Math.min(this.data.count, Math.ceil((firstVisible + visible + OVERSCAN) / STEP) * STEP);
    return { first, last: Math.max(first, last) };
  }

  // The spacers put the row that the scroll position maps to at the top of the view.
  place() {
    const g = this.geometry();
    const bottom = this.atBottom();
    const top = Math.max(0, this.scroller.scrollTop);
    const before = Math.round(Math.max(0, top - (this.currentRow(g) - this.rendered.first) * g.est));
    const rows = this.rendered.last - this.rendered.first;
    this.topSpacer.style.height = before + 'px';
    this.bottomSpacer.style.height = Math.round(Math.max(0, g.total - before - rows * g.est)) + 'px';
    if (bottom) this.scroller.scrollTop = this.scroller.scrollHeight;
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

  // Puts the rows near the view in the document (all of them again when force), then asks
  // for those not held yet.
  render(force) {
    const range = this.viewRange();
    if (!force && range.first === this.rendered.first && range.last === this.rendered.last) {
      this.place();
      return;
    }
    const body = this.list.body;
    body.textContent = '';
    body.append(this.topSpacer, this.rowsOf(range), this.bottomSpacer);
    const rows = range.last - range.first;
    if (rows > 0) {
      // Rows may wrap (multiline), so the spacers use the height the rows really take.
      const top = this.topSpacer;
      const height = (this.bottomSpacer.offsetTop - top.offsetTop - top.offsetHeight) / rows;
      if (height > 0) this.rowHeight = height;
    }
    this.rendered = { first: range.first, last: range.last };
    this.place();
    this.list.el.setAttribute('aria-rowcount', String(this.data.count + this.headed()));
    this.showSelection(false);
    this.requestMissing(range);
    this.forgetFar(range);
  }

  headed() { return this.props.hasHeading ? 1 : 0; }

  // The document's rows for range; a row not held yet stands empty and busy.
  rowsOf(range) {
    const fragment = document.createDocumentFragment();
    const count = this.list.columns.count();
    const props = this.props;
    for (let r = range.first; r < range.last; r++) {
      const cells = this.data.rows.get(r);
      const row = document.createElement('div');
      row.className = 'fw-lb-row';
      row.setAttribute('role', 'row');
      row.setAttribute('aria-rowindex', String(r + 1 + this.headed()));
      row.dataset.row = String(r);
      row.id = this.rowId(r);
      row.style.background = r % 2 === 0 ? props.primaryRowColor : props.alternateRowColor;
      row.style.minHeight = props.minimumRowHeight + 'px';
      if (!cells) { row.classList.add('fw-lb-pending'); row.setAttribute('aria-busy', 'true'); }
      for (let i = 0; i < count; i++) row.appendChild(this.list.cell('gridcell', cells ? (cells[i] || '') : '', i));
      fragment.appendChild(row);
    }
    return fragment;
  }

  rowId(index) { return 'fw-' + this.list.control.id + '-r' + index; }
  rowElement(index) { return document.getElementById(this.rowId(index)); }

  // Marks the selected row; with reveal, scrolls it into view if it is not.
  showSelection(reveal) {
    const index = this.props.listIndex;
    Array.prototype.forEach.call(this.list.body.children, (row) => {
      if (!row.dataset.row) return;
      const selected = Number(row.dataset.row) === index;
      row.classList.toggle('fw-selected', selected);
      row.setAttribute('aria-selected', selected ? 'true' : 'false');
    });
    // The grid keeps the focus; a screen reader follows the selected row as its active one.
    const active = index >= 0 ? this.rowElement(index) : null;
    if (active) this.scroller.setAttribute('aria-activedescendant', active.id);
    else this.scroller.removeAttribute('aria-activedescendant');
    if (!reveal || index < 0 || index >= this.data.count) return;
    // Scrolled through the row mapping, so that a compressed list reveals the right row too.
    const scroller = this.scroller;
    const row = this.rowElement(index);
    const viewTop = scroller.scrollTop + this.list.body.offsetTop;
    const viewBottom = scroller.scrollTop + scroller.clientHeight;
    if (row && row.offsetTop >= viewTop && row.offsetTop + row.offsetHeight <= viewBottom) return;
    const g = this.geometry();
    const above = row ? row.offsetTop < viewTop : index < this.rowAt(scroller.scrollTop, g);
    scroller.scrollTop = this.scrollFor(above ? index : index + 1 - g.view / g.est, g);
    this.render(true);
  }
}
