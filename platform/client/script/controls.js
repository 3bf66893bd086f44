// ---- controls: the page painted whole, changes applied, the properties every control has ---

const CURSORS = ['inherit', 'default', 'pointer', 'text', 'wait', 'move', 'crosshair', 'help', 'not-allowed'];

function paint(message) {
  controls.clear();
  root.textContent = '';
  let styles = document.getElementById('fw-styles');
  if (!styles) {
    styles = document.createElement('style');
    styles.id = 'fw-styles';
    document.head.appendChild(styles);
  }
  styles.textContent = message.styles || '';
  (message.controls || []).forEach(applyControl);
  if (launch) launch.hidden = true;
  runCommands(message.commands || []);
}

function applyControl(props) {
  const existing = controls.get(props.id);
  if (existing) {
    Object.assign(existing.props, props);
    update(existing, props);
    return;
  }
  const builder = BUILDERS[props.kind] || buildContainer;
  const control = { id: props.id, kind: props.kind, props: Object.assign({}, props) };
  builder(control);
  control.el.dataset.name = props.name || '';
  control.el.classList.add('fw-control');
  controls.set(props.id, control);
  const parent = controls.get(props.parent);
  insertInDrawingOrder(parent ? (parent.content || parent.el) : root, control);
  update(control, control.props);
}

// Siblings stand in the document as they are drawn, top to bottom, then left to right, so
// that Tab and a screen reader go through the page as a person reads it.
function insertInDrawingOrder(parentEl, control) {
  const key = (p) => [p.top || 0, p.left || 0];
  const [top, left] = key(control.props);
  const next = Array.prototype.find.call(parentEl.children, (el) => {
    const other = el.dataset.id && controls.get(el.dataset.id);
    if (!other) return false;
    const [t, l] = key(other.props);
    return t > top || (t === top && l > left);
  });
  control.el.dataset.id = control.id;
  parentEl.insertBefore(control.el, next || null);
}

function removeControl(id) {
  const control = controls.get(id);
  if (!control) return;
  control.el.remove();
  controls.delete(id);
}

// What a screen reader says when the selection moves: one polite live region for the page.
function announce(text) {
  let region = document.getElementById('fw-announce');
  if (!region) {
    region = document.createElement('div');
    region.id = 'fw-announce';
    region.className = 'fw-visually-hidden';
    region.setAttribute('aria-live', 'polite');
    region.setAttribute('aria-atomic', 'true');
    document.body.appendChild(region);
  }
  region.textContent = text;
}

// Anchors: a control keeps its design distance to each edge it is locked to.
function layout(control) {
  const p = control.props;
  const s = control.el.style;
  if (p.kind === K.page) {
    s.minWidth = p.minWidth + 'px';
    s.minHeight = p.minHeight + 'px';
    return;
  }
  const parent = controls.get(p.parent);
  const pw = parent ? parent.props.width : p.left + p.width;
  const ph = parent ? parent.props.height : p.top + p.height;
  // Inside a container, a control anchored to both its sides follows its size and never
  // reaches beyond it: such an overhang is no content, and would only let the container
  // scroll onto empty space (a list of rows sliding sideways under a finger).
  const inside = parent && parent.props.kind === K.container;
  const slack = (lockStart, lockEnd, end) => (inside && lockStart && lockEnd ? Math.max(0, end) : end);
  [s.left, s.right, s.width] = anchor(p.lockLeft, p.lockRight, p.left, p.width,
    slack(p.lockLeft, p.lockRight, pw - (p.left + p.width)));
  [s.top, s.bottom, s.height] = anchor(p.lockTop, p.lockBottom, p.top, p.height,
    slack(p.lockTop, p.lockBottom, ph - (p.top + p.height)));
}

// One axis of a control's anchors: its start, end and size styles, locked to its start, its
// end, or both (then it stretches with its parent).
function anchor(lockStart, lockEnd, start, size, end) {
  if (lockStart && lockEnd) return [start + 'px', end + 'px', ''];
  if (lockEnd) return ['', end + 'px', size + 'px'];
  return [start + 'px', '', size + 'px'];
}

const GEOMETRY = [P.left, P.top, P.width, P.height, P.lockLeft, P.lockTop, P.lockRight, P.lockBottom,
  P.minWidth, P.minHeight, P.parent];

function update(control, changed) {
  if (GEOMETRY.some((k) => k in changed)) {
    layout(control);
    // Children anchor to this control's design size.
    if (P.width in changed || P.height in changed) {
      controls.forEach((c) => { if (c.props.parent === control.id) layout(c); });
    }
  }
  updateLook(control, changed);
  if (control.update) control.update(changed);
}

// The properties every kind shows the same way.
function updateLook(control, changed) {
  const p = control.props;
  const el = control.el;
  if (P.visible in changed) el.hidden = !p.visible;
  if (P.enabled in changed) {
    el.classList.toggle('fw-disabled', !p.enabled);
    el.setAttribute('aria-disabled', p.enabled ? 'false' : 'true');
  }
  if (P.cursor in changed) el.style.cursor = CURSORS[p.cursor] || 'inherit';
  if (P.helpTag in changed) {
    if (p.helpTag) el.title = p.helpTag; else el.removeAttribute('title');
  }
  if (P.accessibleName in changed) {
    if (p.accessibleName) el.setAttribute('aria-label', p.accessibleName); else el.removeAttribute('aria-label');
  }
  if (P.zIndex in changed) el.style.zIndex = String(p.zIndex);
  if (P.style in changed) {
    // The server names the style's class in its style sheet.
    if (control.styleClass) el.classList.remove(control.styleClass);
    control.styleClass = p.style;
    if (p.style) el.classList.add(p.style);
  }
  if (P.name in changed) el.dataset.name = p.name || '';
}

// ---- the kinds of control -------------------------------------------------------------------

const BUILDERS = {
  [K.page]: buildPage,
  [K.listbox]: buildListBox,
  [K.button]: buildButton,
  [K.checkbox]: buildCheckbox,
  [K.container]: buildContainer,
};

function buildPage(control) {
  control.el = document.createElement('div');
  control.el.className = 'fw-page';
  control.update = (changed) => {
    if (P.title in changed) document.title = control.props.title;
  };
}

function buildContainer(control) {
  control.el = document.createElement('div');
  control.el.className = 'fw-container';
  control.update = (changed) => {
    if (P.scrollbarsVisible in changed) {
      const mode = control.props.scrollbarsVisible;
      control.el.style.overflow = mode === 0 ? 'auto' : mode === 1 ? 'scroll' : 'hidden';
    }
    // A named container is a group of controls to assistive technology; a name on a plain
    // box would be ignored.
    if (P.accessibleName in changed) {
      if (control.props.accessibleName) control.el.setAttribute('role', 'group');
      else control.el.removeAttribute('role');
    }
  };
}

function buildButton(control) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'fw-button';
  control.el = button;
  button.addEventListener('click', () => {
    if (!control.props.enabled) return;
    if (control.props.autoDisable) button.disabled = true;
    sendEvent(control.id, E.Action);
  });
  control.update = (changed) => {
    if (P.caption in changed) button.textContent = control.props.caption;
    if (P.enabled in changed) button.disabled = !control.props.enabled;
  };
}

function buildCheckbox(control) {
  const label = document.createElement('label');
  label.className = 'fw-checkbox';
  const input = document.createElement('input');
  input.type = 'checkbox';
  const caption = document.createElement('span');
  label.append(input, caption);
  control.el = label;
  input.addEventListener('change', () => sendEvent(control.id, E.ValueChanged, input.checked));
  control.update = (changed) => {
    if (P.caption in changed) caption.textContent = control.props.caption;
    if (P.value in changed) input.checked = !!control.props.value;
    if (P.enabled in changed) input.disabled = !control.props.enabled;
  };
}
