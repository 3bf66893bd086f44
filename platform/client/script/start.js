// The browser side of the framework: keeps the page's channel to its server session,
// builds the controls the server sends, applies each batch of changes, and reports the
// user's actions back as events. Every text from the server is set as text, never as HTML.
// The build joins these files, in the order CMake lists them, into one script.

const root = document.getElementById('fw-root');
if (!root) return;  // not the framework's start page
const sessionId = root.dataset.session;
const disconnectText = root.dataset.disconnect || '';
const launch = document.getElementById('fw-launch');

const controls = new Map(); // id -> control record: { id, kind, props, el, update, content }
