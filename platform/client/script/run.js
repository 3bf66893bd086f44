// A failure of this script is a failure of the application: the server answers with
// its error dialog, in the session's texts.
window.addEventListener('error', () => send({ t: M.scripterror }));

connect();
