// A failure of this script is a failure of the application: the server answers with
// its error dialog, in the session's texts. A ResizeObserver that had more to report than one frame allows says so as an error event,
// though nothing failed: it reports the rest in the next frame.
window.addEventListener('error', (e) => {
  if (!e.error && /^ResizeObserver loop/.test(e.message || '')) return;
  send({ t: M.scripterror });
});

connect();
