/*
 * A row of the column list: a check box that shows or hides one column of the session's log page
 * table and keeps that choice in a cookie for the next visit.
 */
#include "logview/ccColCheck.h"

#include "logview/LogAccess.h"
#include "logview/pgLog.h"
#include "platform/runtime/Date.h"
#include "platform/web/WebSession.h"

ccColCheck::ccColCheck() : WebContainer("ccColCheck") {
    SetStyle(platform::WebStyle::Default());
    SetWidth(180);
    SetHeight(50);
    SetLockHorizontal(false);
    SetLockVertical(false);
    SetVisible(true);
    SetEnabled(true);
    SetCursor(platform::cursor::Inherit);
    SetHelpTag("");
    SetZIndex(1);
    // A row of the column list never scrolls by itself: its check box reaches 5 px below it,
    // and a row that scrolls would take a finger's drag from the list.
    SetScrollbarsVisible(2);

    cbCol = std::make_unique<platform::WebCheckbox>("cbCol");
    cbCol->SetStyle(platform::WebStyle::Default());
    cbCol->SetBounds(8, 5, 160, 40);
    cbCol->SetLockLeft(true);
    cbCol->SetLockTop(true);
    cbCol->SetLockRight(false);
    cbCol->SetLockBottom(false);
    cbCol->SetLockHorizontal(false);
    cbCol->SetLockVertical(false);
    cbCol->SetVisible(true);
    cbCol->SetEnabled(true);
    cbCol->SetCursor(platform::cursor::Arrow);
    cbCol->SetHelpTag("");
    cbCol->SetCaption("Untitled");
    cbCol->SetValue(false);
    cbCol->SetZIndex(1);

    AddControl(*cbCol);
    // The lambda captures this, so the box must not outlive the row that owns it.
    cbCol->ValueChanged.Connect([this](platform::WebCheckbox& sender) { cbCol_ValueChanged(sender); });
}

void ccColCheck::cbCol_ValueChanged(platform::WebCheckbox& sender) {
    platform::Date expiry;
    expiry.SetTotalSeconds(expiry.TotalSeconds() + 7776000);  // 90 days
    // The same string goes to the table and into the cookie, so the two always agree.
    const std::string width = sender.Value() ? "*" : "0";
    // Throws NilObjectException outside a session, and col must name a column of the table.
    current::pgLog().lbData->SetColumnWidth(col, width);
    // The cookie is named after the caption, so a row still captioned "Untitled" writes
    // "ColUntitled", and rows with the same caption share one cookie.
    platform::WebSession::CurrentOrFail().Cookies().Set("Col" + sender.Caption(), width, expiry, "", "", false, false);
}
