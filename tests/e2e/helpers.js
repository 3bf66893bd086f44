// Shared by the browser tests: starts the real daemon on a free port with a temporary
// root standing in for the USB drive, and launches Debian's Chromium.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const repo = path.resolve(__dirname, '..', '..');
const binary = process.env.BRIX_BINARY || path.join(repo, 'build', 'brix-log-viewer');
const sampleLog = path.join(repo, 'examples', 'sample', 'mnt', 'pen', 'userdata.csv');

// Everything this test process and its daemons write to a temporary folder goes into a
// private one of its own, removed at exit: a daemon's working folder is named by its port, and
// one left in the shared /tmp by another user (a daemon run as "nobody", another run of the
// suite) would refuse a later daemon that picks the same port.
const privateTmp = fs.mkdtempSync(path.join(os.tmpdir(), 'brix-e2e-run-'));
process.env.TMPDIR = privateTmp;
process.on('exit', () => fs.rmSync(privateTmp, { recursive: true, force: true }));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A folder standing in for "/": with log (text or Buffer) it holds mnt/pen/userdata.csv,
// with log === undefined and drive true only the drive folder, with drive false nothing.
function makeRoot({ log, drive = true } = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'brix-e2e-'));
  if (drive) fs.mkdirSync(path.join(root, 'mnt', 'pen'), { recursive: true });
  if (log !== undefined) fs.writeFileSync(path.join(root, 'mnt', 'pen', 'userdata.csv'), log);
  return root;
}

// Whether process pid itself listens on port (IPv4 or IPv6): a test must speak to its own
// daemon, never to whatever else took the port after it was picked.
function listensOn(pid, port) {
  const inodes = new Set();
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    let text = '';
    try { text = fs.readFileSync(table, 'utf8'); } catch { continue; }
    for (const line of text.split('\n').slice(1)) {
      const f = line.trim().split(/\s+/);
      if (f.length > 9 && f[3] === '0A' && parseInt(f[1].split(':').pop(), 16) === port) inodes.add(f[9]);
    }
  }
  if (!inodes.size) return false;
  let fds = [];
  try { fds = fs.readdirSync(`/proc/${pid}/fd`); } catch { return false; }
  return fds.some((fd) => {
    try {
      const m = /^socket:\[(\d+)\]$/.exec(fs.readlinkSync(`/proc/${pid}/fd/${fd}`));
      return !!m && inodes.has(m[1]);
    } catch { return false; }
  });
}

// Starts the daemon in the foreground; resolves once it listens. With asNobody (when this
// runs as root) the daemon runs as user "nobody", from a copy of its binary in the root
// folder, which is opened to all: so that a file's permissions hold for it as for a real
// daemon user. A picked port can be taken by another program before the daemon binds it:
// then the daemon exits, and it is started again on another.
async function startDaemon({ root, port, extraArgs = [], asNobody = false } = {}) {
  root = root || makeRoot({ log: fs.readFileSync(sampleLog) });
  for (let attempt = 1; ; attempt++) {
    const daemon = spawnDaemon(root, port || (await freePort()), extraArgs, asNobody);
    const end = Date.now() + 10000;
    while (Date.now() < end && daemon.child.exitCode === null && daemon.child.signalCode === null &&
           !listensOn(daemon.child.pid, daemon.port)) {
      await new Promise((r) => setTimeout(r, 25));
    }
    if (listensOn(daemon.child.pid, daemon.port)) return daemon;
    const exited = daemon.child.exitCode !== null || daemon.child.signalCode !== null;
    await daemon.stop();
    if (!exited || port || attempt >= 5) {
      throw new Error(`the daemon did not listen on port ${daemon.port}` + (exited ? ` (it exited: ${daemon.stderr.trim()})` : ''));
    }
  }
}

function spawnDaemon(root, port, extraArgs, asNobody) {
  let program = binary;
  const options = { stdio: ['ignore', 'pipe', 'pipe'] };
  if (asNobody && process.getuid() === 0) {
    // "nobody" can neither reach the private folder nor should share /tmp: its own, in its root.
    for (let dir = root; dir !== path.dirname(dir) && dir !== '/'; dir = path.dirname(dir)) {
      if (dir === privateTmp || dir.startsWith(privateTmp + path.sep)) fs.chmodSync(dir, 0o755);
    }
    const tmp = path.join(root, 'tmp');
    fs.mkdirSync(tmp, { recursive: true, mode: 0o700 });
    fs.chownSync(tmp, 65534, 65534);
    options.env = { ...process.env, TMPDIR: tmp };
    program = path.join(root, 'brix-log-viewer');
    fs.copyFileSync(binary, program);
    fs.chmodSync(program, 0o755);
    Object.assign(options, { uid: 65534, gid: 65534 });
  }
  const child = spawn(program, ['--foreground', '--root=' + root, '--port=' + port, ...extraArgs], options);
  const daemon = { child, port, root, stdout: '', stderr: '', url: 'http://127.0.0.1:' + port + '/' };
  child.stdout.on('data', (d) => { daemon.stdout += d; });
  child.stderr.on('data', (d) => { daemon.stderr += d; });
  daemon.exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  daemon.stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    await daemon.exited;
  };
  return daemon;
}

// A fresh profile each time; with blockCookies its settings refuse every cookie.
async function launchBrowser(options = {}, { blockCookies = false } = {}) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'brix-chromium-'));
  if (blockCookies) {
    fs.mkdirSync(path.join(userDataDir, 'Default'));
    fs.writeFileSync(path.join(userDataDir, 'Default', 'Preferences'),
      JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  }
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
    viewport: { width: 1640, height: 990 },
    acceptDownloads: true,
    ...options,
  });
  // Every failure of the page's script, in any page of this browser, for tests to check.
  context.scriptErrors = [];
  const watch = (page) => page.on('pageerror', (error) => context.scriptErrors.push(String(error)));
  context.pages().forEach(watch);
  context.on('page', watch);
  const close = context.close.bind(context);
  // A browser whose page's script failed anywhere fails the test that closes it: the script
  // names only what the wire protocol has, and a name it lacks throws.
  context.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
    if (context.scriptErrors.length) throw new Error('the page\'s script failed: ' + context.scriptErrors.join('; '));
  };
  return context;
}

// Opens the viewer and waits until the page has been built.
async function openViewer(context, daemon) {
  const page = context.pages()[0] || (await context.newPage());
  await page.goto(daemon.url);
  await page.waitForSelector('[data-name="pgLog"]');
  await page.waitForFunction(() => document.title === 'KVR Brix Data Log Viewer');
  return page;
}

async function box(page, name) {
  return page.locator('[data-name="' + name + '"]').first().boundingBox();
}

module.exports = { binary, sampleLog, freePort, makeRoot, startDaemon, launchBrowser, openViewer, box };
