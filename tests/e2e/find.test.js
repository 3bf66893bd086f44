'use strict';
// Ctrl+F in the table: the page holds only a window of a date's rows, so the find is the
// server's, and reaches records the page has never been sent, in this date and in others.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers');

let context;
test.before(async () => { context = await h.launchBrowser({ viewport: { width: 1024, height: 768 } }); });
test.after(async () => { await context?.close(); });

// Three dates of 2,000 records; the text is in rows 1,700 and 1,900 of the last (shown at
// opening) and row 1,200 of the first, in different cases; the middle date has none.
function log() {
  const lines = ['Date,Time,Sample,Operator'];
  const needle = { 'D1:1200': 'q. needle', 'D3:1700': 'Q. Needle', 'D3:1900': 'Q. NEEDLE' };
  for (const date of ['D1', 'D2', 'D3']) {
    for (let i = 0; i < 2000; i++) lines.push(`${date},t${i},s${i},${needle[date + ':' + i] || 'op' + (i % 7)}`);
  }
  return lines.join('\r\n') + '\r\n';
}

// The selected row of the table stands whole in view with its cells, the found text marked.
function waitForFound(page, row, status) {
  return page.waitForFunction(({ row, status }) => {
    const field = document.querySelector('.fw-find-status');
    if (!field || field.textContent !== status) return false;
    const scroller = document.querySelector('[data-name="lbData"].fw-lb-scroll');
    const el = scroller.querySelector(`.fw-lb-row[data-row="${row}"]:not(.fw-lb-pending)`);
    if (!el || el.getAttribute('aria-selected') !== 'true' || el.children[0].textContent !== 't' + row) return false;
    if (!el.querySelector('mark.fw-found')) return false;
    const view = scroller.getBoundingClientRect();
    const top = view.top + scroller.querySelector('.fw-lb-head').getBoundingClientRect().height;
    const box = el.getBoundingClientRect();
    return box.top >= top - 1 && box.bottom <= view.bottom + 1;
  }, { row, status }, { timeout: 10000 });
}

const selectedDate = (page) => page.locator('[data-name="lbDates"] [aria-selected="true"]').textContent();

test('Ctrl+F finds records the page does not hold, goes on into other dates, and Escape gives the focus back', async () => {
  const daemon = await h.startDaemon({ root: h.makeRoot({ log: log() }) });
  try {
    const page = await h.openViewer(context, daemon);
    await page.waitForSelector('[data-name="lbData"] .fw-lb-row[data-row="0"]:not(.fw-lb-pending)');
    assert.equal(await page.locator('[data-name="lbData"] .fw-lb-row[data-row="1700"]').count(), 0,
      'the record is not in the page before the find');
    await page.locator('[data-name="lbData"].fw-lb-scroll').focus();

    await page.keyboard.press('Control+f');
    const field = page.getByRole('searchbox', { name: 'Find in the table' });
    await assert.doesNotReject(field.waitFor());
    assert.ok(await field.evaluate((el) => el === document.activeElement), 'the field takes the focus');
    await field.fill('q. needle');
    await page.keyboard.press('Enter');
    await waitForFound(page, 1700, '1 of 2');
    assert.equal(await selectedDate(page), 'D3');
    assert.equal(await page.locator('mark.fw-found').textContent(), 'Q. Needle');

    await page.keyboard.press('F3');
    await waitForFound(page, 1900, '2 of 2');
    // No further match in this date, none in a later one: on from the first date.
    await page.keyboard.press('Enter');
    await waitForFound(page, 1200, '1 of 1');
    assert.equal(await selectedDate(page), 'D1');
    // Back from the first date's only match: round to the last match of the log.
    await page.keyboard.press('Shift+Enter');
    await waitForFound(page, 1900, '2 of 2');
    assert.equal(await selectedDate(page), 'D3');
    assert.equal(await page.getByRole('status').filter({ hasText: '2 of 2' }).count(), 1,
      'a screen reader hears where the match stands');

    // Every row has its date, which the table does not show: that is not a match.
    await field.fill('D2');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('.fw-find-status').textContent === 'No match');
    assert.equal(await selectedDate(page), 'D3');

    await page.keyboard.press('Escape');
    assert.equal(await field.isVisible(), false);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'lbData');
    assert.equal(await page.locator('mark.fw-found').count(), 0, 'a closed find marks nothing');
  } finally {
    await daemon.stop();
  }
});
