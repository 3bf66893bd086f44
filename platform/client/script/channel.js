// ---- the channel to the session: messages both ways, the heartbeat, reconnection ----------

let socket = null;
let everConnected = false;
let retryDelay = 1000;

// Long messages come deflated, each on its own, when the browser can inflate them.
const canInflate = typeof DecompressionStream === 'function';

function inflate(blob) {
  return new Response(blob.stream().pipeThrough(new DecompressionStream('deflate'))).text();
}

function connect() {
  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  const ws = new WebSocket(scheme + location.host + '/_ws?s=' + encodeURIComponent(sessionId) + (canInflate ? '&z=1' : ''));
  socket = ws;
  // Messages are handled in the order they came: a short one waits for a long one before
  // it that is still being inflated.
  let inbox = Promise.resolve();
  let inflating = 0;
  ws.onmessage = (e) => {
    heard();
    if (typeof e.data === 'string' && inflating === 0) return receive(e.data);
    inflating++;
    const text = typeof e.data === 'string' ? e.data : inflate(e.data);
    // A failure is reported as any script error is, and the messages after it still go.
    inbox = inbox
      .then(() => text)
      .then(receive)
      .catch((error) => setTimeout(() => { throw error; }))
      .finally(() => { inflating--; });
  };
  ws.onclose = () => {
    if (socket !== ws) return;
    socket = null;
    heard();
    if (everConnected) showDisconnected(true);
    setTimeout(connect, retryDelay);
    retryDelay = Math.min(retryDelay * 2, 5000);
  };
}

function receive(text) {
  let message;
  try { message = JSON.parse(text); } catch (_) { return; }
  handle(message);
}

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}

function sendEvent(id, name, value) {
  const message = { t: M.event, id: id, name: name };
  if (value !== undefined) message.value = value;
  send(message);
  // An event into a silently lost network must not vanish unnoticed: the beat that follows
  // it goes unanswered, and the page says it is off-line and reconnects, to be painted whole.
  if (!answerTimer) beat();
}

// A silent loss (a lid shut, Wi-Fi gone) closes no socket. The page asks for a beat every
// few seconds and takes the channel for lost when nothing at all comes back in time.
const BEAT_EVERY_MS = 5000;
const BEAT_WAIT_MS = 8000;
let answerTimer = null;
function beat() {
  if (!socket || socket.readyState !== WebSocket.OPEN) return;
  socket.send(JSON.stringify({ t: M.beat }));
  if (!answerTimer) answerTimer = setTimeout(lost, BEAT_WAIT_MS);
}
function heard() {
  clearTimeout(answerTimer);
  answerTimer = null;
}
function lost() {
  answerTimer = null;
  const ws = socket;
  if (!ws) return;
  ws.onclose();  // off-line now, and reconnecting; the old socket's own close comes when it may
  ws.close();
}
setInterval(beat, BEAT_EVERY_MS);

function handle(message) {
  switch (message.t) {
    case M.page:
      everConnected = true;
      retryDelay = 1000;
      showDisconnected(false);
      paint(message);
      break;
    case M.update:
      (message.removed || []).forEach(removeControl);
      (message.controls || []).forEach(applyControl);
      runCommands(message.commands || []);
      break;
    case M.gone:
      // The server no longer has this session (it restarted, or we were away too long).
      location.reload();
      break;
    case M.nopage:
      if (launch) launch.hidden = true;
      break;
    case M.progress:
      showProgress(Number(message.done) || 0, Number(message.total) || 0);
      break;
  }
}

// A big log takes a while to read on a small device: the launch notice shows how far.
let progress = null;
function showProgress(done, total) {
  if (!launch || launch.hidden || total <= 0) return;
  if (!progress) {
    launch.classList.add('fw-reading');
    const bar = document.createElement('progress');
    bar.max = 100;
    const percent = document.createElement('span');
    percent.className = 'fw-progress-percent';
    const box = document.createElement('div');
    box.className = 'fw-progress';
    box.append(bar, percent);
    launch.appendChild(box);
    progress = { bar, percent };
  }
  const value = Math.min(100, Math.floor((done * 100) / total));
  progress.bar.value = value;
  progress.bar.setAttribute('aria-valuetext', value + '%');
  progress.percent.textContent = value + '%';
}

let notice = null;
function showDisconnected(show) {
  if (show && !notice) {
    notice = document.createElement('div');
    notice.className = 'fw-disconnected';
    notice.setAttribute('role', 'alert');
    const text = document.createElement('div');
    text.className = 'fw-disconnected-text';
    text.textContent = disconnectText;
    notice.appendChild(text);
    document.body.appendChild(notice);
  } else if (!show && notice) {
    notice.remove();
    notice = null;
  }
}
