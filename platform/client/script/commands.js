// ---- commands: what the server asks for after a batch of changes, in order -----------------

function runCommands(commands) {
  commands.forEach((command) => {
    const args = command.args || [];
    switch (command.kind) {
      case C.msgbox: queueMessage(args[0] || ''); break;
      case C.url: showURL(args[0] || '', args[1] === '1'); break;
      case C.cookie: fetch(args[0], { credentials: 'same-origin', cache: 'no-store' }).catch(() => {}); break;
      case C.error: showErrorDialog(args); break;
      case C.thanks: showThanks(args); break;
      case C.found: showFound(args); break;
    }
  });
}

function showURL(url, newWindow) {
  if (newWindow) { window.open(url, '_blank', 'noopener'); return; }
  if (url.startsWith('/_files/')) {
    // A download: the page and its channel stay as they are.
    const a = document.createElement('a');
    a.href = url;
    a.download = '';
    document.body.appendChild(a);
    a.click();
    a.remove();
    return;
  }
  location.assign(url);
}

// The page the browser shows once a report has gone: the server's thank-you texts.
function showThanks(texts) {
  root.textContent = '';
  const page = document.createElement('div');
  page.className = 'fw-thanks';
  const heading = document.createElement('h1');
  heading.textContent = texts[0] || '';
  const message = document.createElement('p');
  message.textContent = texts[1] || '';
  page.append(heading, message);
  root.appendChild(page);
  document.title = texts[0] || '';
}
