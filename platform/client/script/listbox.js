// ---- list boxes: a grid of rows under a heading row, chosen from by pointer or keyboard ------

function buildListBox(control) {
  const list = new ListBox(control);
  control.list = list;
  control.el = list.el;
  control.update = (changed) => list.update(changed);
}

class ListBox {
  constructor(control) {
    this.control = control;
    // The grid is itself the scrolling area: the element that takes the keyboard's focus
    // is the one that scrolls, as assistive technology expects.
    const el = document.createElement('div');
    el.className = 'fw-listbox fw-lb-scroll';
    el.setAttribute('role', 'grid');
    el.tabIndex = 0;
    this.head = document.createElement('div');
    this.head.className = 'fw-lb-head';
    this.head.setAttribute('role', 'row');
    // The body is as tall as all the rows would be; the rows near the view stand in rowsBox,
    // moved to their place by a transform, so that placing them repaints nothing.
    this.body = document.createElement('div');
    this.body.className = 'fw-lb-body';
    this.rowsBox = document.createElement('div');
    this.rowsBox.className = 'fw-lb-rows';
    this.rowsBox.setAttribute('role', 'rowgroup');
    this.body.appendChild(this.rowsBox);
    el.append(this.head, this.body);
    this.el = el;
    this.columns = new ListColumns(control, el, () => this.rows.remeasure());
    this.rows = new RowWindow(this);
    this.unannounced = null;  // the selected row, when it was announced before its values came
    this.findText = null;     // the text a find found in the selected row, marked there
    this.listen();
  }

  listen() {
    let frame = 0;
    let left = 0;
    this.el.addEventListener('scroll', () => {
      this.columns.scrolled();
      if (this.el.scrollLeft !== left) {
        left = this.el.scrollLeft;
        this.el.style.setProperty('--fw-scroll-left', left + 'px');
      }
      if (frame) return;
      frame = requestAnimationFrame(() => { frame = 0; this.rows.render(false); });
    });
    if (window.ResizeObserver) new ResizeObserver(() => this.rows.render(false)).observe(this.el);
    this.body.addEventListener('click', (e) => {
      if (!this.control.props.enabled) return;
      const row = e.target.closest('.fw-lb-row');
      if (row) this.select(Number(row.dataset.row));
    });
    this.el.addEventListener('keydown', (e) => this.onKey(e));
    // The user's own scrolling ends an owed reveal of the selected row.
    for (const kind of ['wheel', 'touchstart', 'pointerdown']) {
      this.el.addEventListener(kind, () => this.rows.stopRevealing(), { passive: true });
    }
  }

  cell(role, text, column) {
    const c = document.createElement('div');
    c.className = 'fw-lb-cell';
    c.setAttribute('role', role);
    c.style.gridColumn = String(column + 1);
    if (this.columns.hidden(column)) c.hidden = true;
    const span = document.createElement('span');
    span.textContent = text;
    c.appendChild(span);
    return c;
  }

  renderHead() {
    const props = this.control.props;
    const headings = props.headings || [];
    this.head.textContent = '';
    for (let i = 0; i < this.columns.count(); i++) this.head.appendChild(this.cell('columnheader', headings[i] || '', i));
    this.head.hidden = !props.hasHeading;
    this.columns.fromHeadings(headings, this.head);
  }

  select(index) {
    const data = this.rows.data;
    if (index < 0 || index >= data.count || index === this.control.props.listIndex) return;
    this.control.props.listIndex = index;
    this.rows.showSelection(true);
    this.announceRow(index);
    sendEvent(this.control.id, E.SelectionChanged, index);
  }

  // What a screen reader hears of a newly selected row: its values, then where it stands.
  // A row not here yet is named by its place, and by its values once they arrive.
  announceRow(index) {
    const data = this.rows.data;
    const held = data.rows.get(index);
    const cells = (held || []).filter((text, i) => text && !this.columns.hidden(i));
    announce(cells.concat([(index + 1) + ' of ' + data.count]).join(', '));
    this.unannounced = held ? null : index;
  }

  onKey(e) {
    if (!this.control.props.enabled) return;
    const rows = this.rows.data.count;
    if (!rows) return;
    const index = this.control.props.listIndex;
    const page = Math.max(1, Math.floor(this.rows.geometry().view / this.rows.estimatedRowHeight()) - 1);
    const from = (fallback) => (index < 0 ? fallback : index);
    const target = {
      ArrowDown: from(-1) + 1, ArrowUp: from(rows) - 1, PageDown: from(-1) + page, PageUp: from(rows) - page,
      Home: 0, End: rows - 1,
    }[e.key];
    if (target === undefined) return;
    this.select(Math.max(0, Math.min(target, rows - 1)));
    e.preventDefault();
  }

  update(changed) {
    const props = this.control.props;
    if (P.rows in changed) this.rows.take(props.rows);
    if (P.columnWidths in changed) {
      this.renderHead();
      this.rows.remeasure();
    } else {
      if (P.headings in changed || P.hasHeading in changed) this.renderHead();
      if (P.rows in changed || P.primaryRowColor in changed || P.alternateRowColor in changed ||
          P.minimumRowHeight in changed || P.hasHeading in changed) this.rows.render(true);
    }
    if (P.multiline in changed) {
      this.el.classList.toggle('fw-multiline', !!props.multiline);
      this.rows.estimateFinal = false;
      if (!(P.columnWidths in changed)) this.renderHead();  // the columns' least widths follow it
    }
    if (P.listIndex in changed) this.rows.showSelection(true);
    if (P.rows in changed || P.listIndex in changed) this.markFound();
    if (P.rows in changed) {
      this.rows.revealAgain();
      const index = props.listIndex;
      if (this.unannounced === index && this.rows.data.rows.has(index)) this.announceRow(index);
    }
  }
}
