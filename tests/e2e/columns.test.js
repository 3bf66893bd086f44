'use strict';
// The column chooser: boxes that hide and show columns, remembered in cookies.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

let daemon;
test.before(async () => {
  // Punctuation, spaces and non-ASCII text, all of which must survive as part of a cookie name.
  const heading = ['Date', 'Time', 'Brix %; raw', 'Temp °C = probe 2'];
  for (let i = heading.length; i <= 20; i++) heading.push('H' + i);
  daemon = await h.startDaemon({ root: h.makeRoot({ log: heading.join(',') + '\nA,t,b,c\n' }) });
});
test.after(async () => { await daemon?.stop(); });

const box = (page, caption) => page.locator('[data-name="ccGroup"] label.fw-checkbox', { hasText: caption }).locator('input');
const headings = (page) => page.locator('[data-name="lbData"] [role="columnheader"]:visible').allTextContents();

// A box's cookie travels on a request of its own; wait for it rather than for a guessed time.
async function toggle(page, caption, on) {
  const delivered = page.waitForResponse((r) => new URL(r.url()).pathname === '/_cookie');
  await (on ? box(page, caption).check() : box(page, caption).uncheck());
  await delivered;
}

async function ready(page) {
  await page.waitForFunction(() => document.querySelectorAll('[data-name="ccGroup"] input[type="checkbox"]').length === 19);
}

test('clearing a box hides its column, across reloads, until it is ticked again', async () => {
  const context = await h.launchBrowser();
  try {
    const page = await h.openViewer(context, daemon);
    await ready(page);
    const captions = await page.locator('[data-name="ccGroup"] label.fw-checkbox').allTextContents();
    assert.equal(captions.length, 19);
    assert.deepEqual(captions.slice(0, 2), ['Brix %; raw', 'Temp °C = probe 2']);
    assert.equal((await headings(page)).length, 20);

    for (const caption of ['Brix %; raw', 'Temp °C = probe 2']) {
      await toggle(page, caption, false);
      await page.waitForFunction((c) => !Array.from(document.querySelectorAll('[data-name="lbData"] [role="columnheader"]'))
        .some((e) => e.textContent === c && e.offsetParent !== null), caption);
    }
    assert.ok(!(await headings(page)).includes('Brix %; raw'));
    const cells = await page.locator('[data-name="lbData"] .fw-lb-body [role="gridcell"]:visible').allTextContents();
    assert.ok(!cells.includes('b') && !cells.includes('c'), 'their cells are gone too');
    // The other columns share the space: the table is still filled.
    const widths = await page.locator('[data-name="lbData"] [role="columnheader"]:visible').evaluateAll(
      (c) => c.reduce((sum, e) => sum + e.getBoundingClientRect().width, 0));
    assert.ok(Math.abs(widths - 1280) < 20, 'visible columns span ' + widths);

    await page.reload();
    await ready(page);
    assert.equal(await box(page, 'Brix %; raw').isChecked(), false);
    assert.equal(await box(page, 'Temp °C = probe 2').isChecked(), false);
    assert.ok(!(await headings(page)).includes('Temp °C = probe 2'));

    await toggle(page, 'Brix %; raw', true);
    await page.reload();
    await ready(page);
    assert.equal(await box(page, 'Brix %; raw').isChecked(), true);
    assert.ok((await headings(page)).includes('Brix %; raw'));
    const cookies = await context.cookies();
    const brix = cookies.find((c) => c.name === 'ColBrix%20%25%3B%20raw');
    assert.equal(brix?.value, '*');
    const days = (brix.expires - Date.now() / 1000) / 86400;
    assert.ok(days > 89.9 && days <= 90.01, 'expires in ' + days + ' days');
  } finally {
    await context.close();
  }
});

test('a browser that refuses cookies sees every column and nothing fails', async () => {
  const context = await h.launchBrowser({}, { blockCookies: true });
  try {
    const page = await h.openViewer(context, daemon);
    await ready(page);
    await toggle(page, 'Brix %; raw', false);
    await page.reload();
    await ready(page);
    assert.equal(await box(page, 'Brix %; raw').isChecked(), true);
    assert.equal((await headings(page)).length, 20);
    assert.equal(await page.locator('.fw-error').count(), 0);
  } finally {
    await context.close();
  }
});

test('the group scrolls up and down only, its rows not at all, and nothing when empty', async () => {
  const context = await h.launchBrowser();
  try {
    const page = await h.openViewer(context, daemon);
    await ready(page);
    const extent = await page.locator('[data-name="ccGroup"]').evaluate((g) => ({
      sw: g.scrollWidth, sh: g.scrollHeight, cw: g.clientWidth, ch: g.clientHeight,
      rows: [...g.children].filter((r) => r.scrollHeight > r.clientHeight || r.scrollWidth > r.clientWidth)
        .map((r) => getComputedStyle(r).overflow),
    }));
    assert.ok(extent.sh > extent.ch, JSON.stringify(extent));
    assert.equal(extent.sh, 960);
    assert.equal(extent.sw, extent.cw, 'nothing to scroll to sideways');
    assert.deepEqual([...new Set(extent.rows)], ['hidden'], 'a row whose box overhangs clips it');
    const empty = await page.locator('[data-name="ccGroup"]').evaluate((g) => {
      g.replaceChildren();
      return { h: g.offsetWidth - g.clientWidth, v: g.offsetHeight - g.clientHeight };
    });
    assert.deepEqual(empty, { h: 0, v: 0 });
  } finally {
    await context.close();
  }
});

// A technician's finger or a mouse wheel on any row of the group scrolls the group, never a row
// and never sideways, at tablet sizes either way round; a tap still toggles its box.
test('a drag or a wheel over the check boxes scrolls their column; a tap toggles a box', async () => {
  for (const viewport of [{ width: 1024, height: 768 }, { width: 768, height: 1024 }]) {
    const context = await h.launchBrowser({ viewport, hasTouch: true });
    try {
      const page = await h.openViewer(context, daemon);
      await ready(page);
      const group = page.locator('[data-name="ccGroup"]');
      const state = () => group.evaluate((g) => ({
        top: g.scrollTop, left: g.scrollLeft, max: g.scrollHeight - g.clientHeight,
        rows: [...g.children].reduce((n, r) => n + r.scrollTop + r.scrollLeft, 0),
      }));
      const cdp = await context.newCDPSession(page);
      // A finger put on a row near the top and drawn 100 px upwards, wandering a little sideways.
      const row = await group.locator('label.fw-checkbox').nth(2).boundingBox();
      let x = Math.round(row.x + row.width / 2);
      let y = Math.round(row.y + row.height / 2) + 100;
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      for (let i = 0; i < 10; i++) {
        x -= 1;
        y -= 10;
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
        await page.waitForTimeout(16);
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.waitForTimeout(300);  // the rest of the fling
      let after = await state();
      const where = JSON.stringify(viewport) + ' ' + JSON.stringify(after);
      assert.ok(after.max > 0, where);
      assert.ok(after.top >= Math.min(60, after.max), `a drag scrolls the column: ${where}`);
      assert.equal(after.left, 0, `never sideways: ${where}`);
      assert.equal(after.rows, 0, `no row scrolls on its own: ${where}`);
      // Two wheel notches over a row, from the top: both count.
      await group.evaluate((g) => { g.scrollTop = 0; });
      await page.mouse.move(x, Math.round(row.y + row.height / 2));
      for (let i = 1; i <= 2; i++) {
        await page.mouse.wheel(0, 40);
        await page.waitForFunction((t) => document.querySelector('[data-name="ccGroup"]').scrollTop >= t,
          Math.min(40 * i, after.max) - 1);
      }
      assert.equal((await state()).rows, 0);
      // A tap still toggles a box, and its cookie goes.
      const input = group.locator('input[type="checkbox"]').nth(5);
      const was = await input.isChecked();
      const delivered = page.waitForResponse((r) => new URL(r.url()).pathname === '/_cookie');
      await input.tap();
      await delivered;
      assert.equal(await input.isChecked(), !was);
      await input.tap();
    } finally {
      await context.close();
    }
  }
});

test('scrolled sideways, the table keeps its first column at the left, heading and rows', async () => {
  const context = await h.launchBrowser({ viewport: { width: 700, height: 600 } });
  try {
    const page = await h.openViewer(context, daemon);
    await ready(page);
    await page.waitForSelector('[data-name="lbData"] .fw-lb-row [role="gridcell"]');
    const seen = await page.locator('[data-name="lbData"]').evaluate(async (grid) => {
      const firstCells = () => [grid.querySelector('.fw-lb-head [role="columnheader"]'),
        grid.querySelector('.fw-lb-row [role="gridcell"]')];
      const before = firstCells().map((c) => c.getBoundingClientRect().left);
      grid.scrollLeft = 200;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const box = grid.getBoundingClientRect();
      return {
        scrolled: grid.scrollLeft,
        before,
        after: firstCells().map((c) => c.getBoundingClientRect().left),
        // What a finger on the row's left edge touches: its first cell, not one passing under it.
        onTop: firstCells().map((c) => {
          const r = c.getBoundingClientRect();
          return c.contains(document.elementFromPoint(box.left + grid.clientLeft + 3, r.top + r.height / 2));
        }),
      };
    });
    assert.ok(seen.scrolled >= 100, `the table scrolls sideways (${seen.scrolled})`);
    assert.deepEqual(seen.after, seen.before);
    assert.deepEqual(seen.onTop, [true, true]);
  } finally {
    await context.close();
  }
});
