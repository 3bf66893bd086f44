'use strict';
// Scrolling the table as a tablet does: Chromium with its CPU slowed 4 times, a date of
// 2,000 wrapped rows (the sample's record, every column shown), scrolled a fixed number of
// pixels each frame. Printed for each speed and size: frames per second, the worst frame,
// and how many frames showed a row still waiting for its cells; beside them, in the same
// run, the same rows as one plain page with every row in it (the browser's own floor for
// scrolling that much text).
//
//   node bench/bench_scroll.js [daemon binary]   (playwright-core from tests/e2e: scripts/setup --test)
const path = require('node:path');
process.env.BRIX_BINARY = process.env.BRIX_BINARY || process.argv[2] || path.resolve(__dirname, '..', 'build', 'brix-log-viewer');
const h = require('../tests/e2e/helpers');
const fs = require('node:fs');

const ROWS = 2000;
const FRAMES = 180;
const THROTTLE = 4;

function wrappedLog() {
  const sample = fs.readFileSync(h.sampleLog, 'utf8').split(/\r?\n/);
  const record = sample[1].split(',');
  const lines = [sample[0]];
  for (let i = 0; i < ROWS; i++) lines.push(['2026-12-02', 'T' + i, ...record.slice(2)].join(','));
  return { heading: sample[0].split(','), record, text: lines.join('\n') + '\n' };
}

// Scrolls element (a selector) by step px a frame for FRAMES frames inside the page and
// times each frame; counts the frames in which a row in view still waited for its cells.
async function scrollRun(page, selector, step) {
  await page.bringToFront();  // a page behind another gets one frame a second
  return page.evaluate(async ({ selector, step, frames }) => {
    const el = document.querySelector(selector);
    el.scrollTop = 0;
    await new Promise((r) => setTimeout(r, 300));
    const times = [];
    let blank = 0;
    await new Promise((resolve) => {
      let n = 0;
      const frame = (t) => {
        times.push(t);
        const view = el.getBoundingClientRect();
        for (const row of el.querySelectorAll('.fw-lb-pending')) {
          const r = row.getBoundingClientRect();
          if (r.bottom > view.top && r.top < view.bottom) { blank++; break; }
        }
        if (++n > frames) return resolve();
        if (el.scrollTop + el.clientHeight >= el.scrollHeight - 1) el.scrollTop = 0;
        el.scrollTop += step;
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    const gaps = times.slice(1).map((t, i) => t - times[i]);
    const total = times[times.length - 1] - times[0];
    return { fps: (gaps.length * 1000) / total, worst: Math.max(...gaps), blank };
  }, { selector, step, frames: FRAMES });
}

// The same rows, all in one page, styled as the table's.
function plainPage(page, log) {
  const cells = (values) => values.map((v) => `<div class="c"><span>${v}</span></div>`).join('');
  const rows = [];
  for (let i = 0; i < ROWS; i++) rows.push(`<div class="r">${cells(['T' + i, ...log.record.slice(2)])}</div>`);
  const columns = log.heading.length - 1;
  return page.setContent(`<!doctype html><style>
    body { margin: 0; font: 13px system-ui, sans-serif; }
    #t { position: absolute; left: 146px; top: 20px; right: 212px; bottom: 20px; overflow: auto; border: 1px solid #b8c2cf; }
    .r { display: grid; grid-template-columns: repeat(${columns}, minmax(40px, 1fr)); }
    .c > span { display: block; padding: 2px 4px; overflow-wrap: break-word; border-right: 1px solid #e1e6ec; }
  </style><div id="t">${rows.join('')}</div>`);
}

(async () => {
  const log = wrappedLog();
  const daemon = await h.startDaemon({ root: h.makeRoot({ log: log.text }) });
  try {
    for (const viewport of [{ width: 1024, height: 768 }, { width: 1920, height: 1080 }]) {
      const context = await h.launchBrowser({ viewport });
      try {
        const page = await h.openViewer(context, daemon);
        await page.waitForSelector('[data-name="lbData"] .fw-lb-body [role="row"]:not(.fw-lb-pending)');
        const cdp = await context.newCDPSession(page);
        const reference = await context.newPage();
        await plainPage(reference, log);
        const refCdp = await context.newCDPSession(reference);
        for (const rate of [1, THROTTLE]) {
          await cdp.send('Emulation.setCPUThrottlingRate', { rate });
          await refCdp.send('Emulation.setCPUThrottlingRate', { rate });
          for (const step of [30, 150]) {
            const viewer = await scrollRun(page, '[data-name="lbData"]', step);
            const plain = await scrollRun(reference, '#t', step);
            console.log(`${viewport.width}x${viewport.height}, CPU /${rate}, ${step} px a frame: ` +
              `viewer ${viewer.fps.toFixed(1)} fps, worst frame ${viewer.worst.toFixed(0)} ms, ` +
              `${viewer.blank} of ${FRAMES} frames with a row waiting; ` +
              `plain page of the same rows ${plain.fps.toFixed(1)} fps, worst ${plain.worst.toFixed(0)} ms`);
          }
        }
      } finally {
        await context.close();
      }
    }
  } finally {
    await daemon.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
