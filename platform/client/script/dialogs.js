// ---- dialogs: message boxes one at a time, and the error dialog ---------------------------

function modal(className, role) {
  const overlay = document.createElement('div');
  overlay.className = 'fw-overlay';
  const box = document.createElement('div');
  box.className = 'fw-dialog ' + className;
  box.setAttribute('role', role);
  box.setAttribute('aria-modal', 'true');
  overlay.appendChild(box);
  document.body.appendChild(overlay);
  return { overlay: overlay, box: box };
}

function button(className, text, onClick) {
  const b = document.createElement('button');
  b.type = 'button';
  b.className = 'fw-button ' + className;
  b.textContent = text;
  b.addEventListener('click', onClick);
  return b;
}

// Message boxes, one at a time, in the order the server asked for them.
const messages = [];
let messageOpen = false;
function queueMessage(text) {
  messages.push(text);
  if (!messageOpen) nextMessage();
}
function nextMessage() {
  const text = messages.shift();
  if (text === undefined) { messageOpen = false; return; }
  messageOpen = true;
  const dialog = modal('fw-msgbox', 'alertdialog');
  const body = document.createElement('p');
  body.className = 'fw-msgbox-text';
  body.textContent = text;
  const ok = button('fw-msgbox-ok', 'OK', () => { dialog.overlay.remove(); nextMessage(); });
  dialog.box.append(body, ok);
  ok.focus();
}

// texts: the message, the question above the report's field, the send and cancel captions.
function showErrorDialog(texts) {
  if (document.querySelector('.fw-error')) return;
  const dialog = modal('fw-error', 'alertdialog');
  const message = document.createElement('p');
  message.className = 'fw-error-message';
  message.textContent = texts[0] || '';
  const question = document.createElement('label');
  question.className = 'fw-error-question';
  question.textContent = texts[1] || '';
  const field = document.createElement('textarea');
  field.className = 'fw-error-text';
  field.rows = 4;
  question.appendChild(field);
  const buttons = document.createElement('div');
  buttons.className = 'fw-error-buttons';
  const cancel = button('fw-error-cancel', texts[3] || '', () => dialog.overlay.remove());
  const submit = button('fw-error-submit', texts[2] || '', () => {
    send({ t: M.report, text: field.value });
    dialog.overlay.remove();
  });
  buttons.append(cancel, submit);
  dialog.box.append(message, question, buttons);
  field.focus();
}
