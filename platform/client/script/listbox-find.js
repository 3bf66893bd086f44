// ---- find: a field over a findable list that searches its rows on the server ---------------
// The page holds only a window of rows, so the browser's own find cannot see the others.
// Ctrl+F opens the field over the list; Enter and F3 go to the next row holding the text,
// Shift+Enter and Shift+F3 to the one before; Escape closes it and gives the focus back.

class FindField {
  constructor() {
    this.list = null;       // the ListBox searched
    this.returnTo = null;   // what had the focus before the field opened
    this.text = '';         // the text of the last search sent
    const el = document.createElement('div');
    el.className = 'fw-find';
    el.setAttribute('role', 'search');
    el.hidden = true;
    this.input = document.createElement('input');
    this.input.type = 'search';
    this.input.setAttribute('aria-label', 'Find in the table');
    this.input.placeholder = 'Find';
    this.input.enterKeyHint = 'search';
    this.input.autocomplete = 'off';
    this.input.spellcheck = false;
    this.status = document.createElement('span');
    this.status.className = 'fw-find-status';
    this.status.setAttribute('role', 'status');
    const button = (label, symbol, action) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = symbol;
      b.setAttribute('aria-label', label);
      b.addEventListener('click', action);
      return b;
    };
    el.append(this.input, this.status,
      button('Previous match', '\u2191', () => this.search(true)),
      button('Next match', '\u2193', () => this.search(false)),
      button('Close find', '\u2715', () => this.close()));
    this.el = el;
    this.input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') { e.preventDefault(); this.search(e.shiftKey); }
    });
    this.input.addEventListener('input', () => { this.status.textContent = ''; this.mark(null); });
    el.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') { e.preventDefault(); this.close(); }
    });
    window.addEventListener('resize', () => this.place());
  }

  get open() { return !this.el.hidden; }

  // The page's findable list, if it shows.
  static target() {
    for (const control of controls.values()) {
      if (control.kind === K.listbox && control.props.findable && control.list && control.el.isConnected &&
          control.el.offsetParent !== null) return control.list;
    }
    return null;
  }

  show(list) {
    if (!this.open) this.returnTo = document.activeElement;
    this.list = list;
    if (!this.el.isConnected) document.body.appendChild(this.el);
    this.el.hidden = false;
    this.place();
    this.input.focus();
    this.input.select();
  }

  // Over the list's top right corner, clear of its scroll bar.
  place() {
    if (!this.open || !this.list) return;
    const box = this.list.el.getBoundingClientRect();
    const bar = this.list.el.offsetWidth - this.list.el.clientWidth;
    this.el.style.top = Math.max(0, box.top + 4) + 'px';
    this.el.style.right = Math.max(0, document.documentElement.clientWidth - box.right + bar + 4) + 'px';
  }

  search(backward) {
    const text = this.input.value;
    // A page painted whole again (a reconnect) has a new list.
    if (!this.list || !this.list.el.isConnected) this.list = FindField.target();
    if (!this.list || !text) return;
    this.text = text;
    sendEvent(this.list.control.id, E.Find, { text: text, back: !!backward });
  }

  // The server's answer: "3 of 17", or that nothing holds the text.
  found(list, status) {
    if (list !== this.list || !this.open) return;
    this.status.textContent = status;
    this.mark(/^\d/.test(status) ? this.text : null);
  }

  mark(text) {
    if (!this.list) return;
    this.list.findText = text;
    this.list.markFound();
  }

  close() {
    if (!this.open) return;
    this.el.hidden = true;
    this.mark(null);
    const back = this.returnTo && this.returnTo.isConnected ? this.returnTo : this.list && this.list.el;
    if (back && back.focus) back.focus();
    this.returnTo = null;
  }
}

let findField = null;

document.addEventListener('keydown', (e) => {
  const findKey = (e.ctrlKey || e.metaKey) && !e.altKey && (e.key === 'f' || e.key === 'F');
  if (!findKey && e.key !== 'F3') return;
  const list = FindField.target();
  if (!list) return;  // no list to search: the browser's own find
  e.preventDefault();
  findField = findField || new FindField();
  if (e.key === 'F3' && findField.open && findField.input.value) findField.search(e.shiftKey);
  else findField.show(list);
});

function showFound(args) {
  const control = controls.get(args[0]);
  if (findField && control && control.list) findField.found(control.list, args[1] || '');
}

// ASCII letters folded, as the server folds them: the text keeps its length.
function foldAscii(text) { return text.replace(/[A-Z]/g, (c) => c.toLowerCase()); }

// Marks where the found text stands in the selected row's cells.
ListBox.prototype.markFound = function markFound() {
  for (const mark of this.body.querySelectorAll('mark.fw-found')) {
    const span = mark.parentNode;
    if (span) span.textContent = span.textContent;
  }
  const text = this.findText;
  const row = text ? this.rows.rowElement(this.control.props.listIndex) : null;
  if (!row) return;
  const needle = foldAscii(text);
  for (const span of row.querySelectorAll('.fw-lb-cell > span')) {
    const value = span.textContent;
    const at = foldAscii(value).indexOf(needle);
    if (at < 0) continue;
    const mark = document.createElement('mark');
    mark.className = 'fw-found';
    mark.textContent = value.slice(at, at + needle.length);
    span.textContent = '';
    span.append(value.slice(0, at), mark, value.slice(at + needle.length));
  }
};
