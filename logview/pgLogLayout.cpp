/*
 * Builds the log page in code: it sets the page's own size and title, then creates the date list,
 * the data table, the download button and the check-box group. Each control is placed through
 * PlaceControl, and both lists share ConfigureList, differing only in style, bounds, column
 * layout, wrapping and z-order. Once every control is added, the handlers are connected and each
 * control raises its open event, the page last. Then every control's pending changes are cleared,
 * again with the page last.
 */
#include "logview/pgLog.h"

#include "logview/ccColCheck.h"
#include "logview/csCentreText.h"

using platform::WebListBox;
using platform::WebStyle;

namespace {

// Position and size in pixels, plus which of the control's four edges are locked.
struct Bounds {
    int left, top, width, height;
    bool lockLeft, lockTop, lockRight, lockBottom;
};

// The settings every control of the page starts with, in the order the page sets them.
void PlaceControl(platform::WebControl& control, std::shared_ptr<WebStyle> style, const Bounds& b) {
    control.SetStyle(std::move(style));
    control.SetBounds(b.left, b.top, b.width, b.height);
    control.SetLockLeft(b.lockLeft);
    control.SetLockTop(b.lockTop);
    control.SetLockRight(b.lockRight);
    control.SetLockBottom(b.lockBottom);
    control.SetLockHorizontal(false);
    control.SetLockVertical(false);
    control.SetVisible(true);
    control.SetEnabled(true);
    control.SetCursor(platform::cursor::Inherit);
    control.SetHelpTag("");
}

// The only settings in which the two lists differ; columnWidths is passed through unchanged, as in
// "100,*".
struct ListSettings {
    int columnCount;
    const char* columnWidths;
    bool multiline;
    int zIndex;
};

// Every list gets a heading, no selection (index -1), a 22-pixel minimum row height and rows
// alternating between 0xFFFFFF and 0xEDF3FE.
void ConfigureList(WebListBox& list, std::shared_ptr<WebStyle> style, const Bounds& bounds, const ListSettings& s) {
    PlaceControl(list, std::move(style), bounds);
    list.SetAlternateRowColor(0xEDF3FE);
    list.SetColumnCount(s.columnCount);
    list.SetColumnWidths(s.columnWidths);
    list.SetHasHeading(true);
    list.SetListIndex(-1);
    list.SetMinimumRowHeight(22);
    list.SetMultiline(s.multiline);
    list.SetPrimaryRowColor(0xFFFFFF);
    list.SetZIndex(s.zIndex);
    list.SetHeaderStyle(WebStyle::Default());
    list.SetSelectionStyle(WebStyle::Default());
}

}  // namespace

// Open and Shown are routed to this page's handlers before any setting is made.
pgLog::pgLog() : WebPage("pgLog") {
    Open.Connect([this] { Event_Open(); });
    Shown.Connect([this] { Event_Shown(); });

    SetName("pgLog");
    SetStyle(WebStyle::Default());
    SetWidth(1640);
    SetHeight(990);
    SetMinWidth(600);
    SetMinHeight(400);
    SetTitle("KVR Brix Data Log Viewer");
    SetCursor(platform::cursor::Inherit);
    SetEnabled(true);
    SetHelpTag("");
    SetLockHorizontal(false);
    SetLockVertical(false);
    SetVisible(true);
    SetZIndex(1);

    // A single column filling its width, locked left, top and bottom but not right, so only its
    // height follows the page.
    lbDates = std::make_unique<WebListBox>("lbDates");
    ConfigureList(*lbDates, WebStyle::Default(), {20, 20, 114, 950, true, true, false, true}, {1, "*", false, 1});
    lbDates->SetAccessibleName("Dates");
    AddControl(*lbDates);

    lbData = std::make_unique<WebListBox>("lbData");
    // Twenty columns, the first 100 wide, multiline, locked on all four sides; its style object is
    // a csCentreText.
    ConfigureList(*lbData, std::make_shared<csCentreText>(), {146, 20, 1282, 950, true, true, true, true},
                  {20, "100,*", true, 2});
    // Generic headings, one for each of the 20 columns set just above.
    for (int i = 0; i < 20; ++i) lbData->SetHeading(i, "Column " + std::to_string(i));
    lbData->SetFindable(true);  // Ctrl+F finds a record the page does not hold
    AddControl(*lbData);

    btDownload = std::make_unique<platform::WebButton>("btDownload");
    // Locked right and bottom only, so the button keeps its place at the page's lower-right
    // corner.
    PlaceControl(*btDownload, WebStyle::Default(), {1469, 948, 100, 22, false, false, true, true});
    btDownload->SetAutoDisable(false);
    btDownload->SetCaption("Download Log");
    btDownload->SetZIndex(3);
    AddControl(*btDownload);

    ccGroup = std::make_unique<ccCBGroup>("ccGroup");
    // Starts at x=1440, just right of lbData, which runs from 146 to 1428.
    PlaceControl(*ccGroup, WebStyle::Default(), {1440, 55, 180, 851, false, true, true, true});
    ccGroup->SetScrollbarsVisible(0);
    ccGroup->SetZIndex(4);
    ccGroup->SetAccessibleName("Columns shown");  // what the group of check boxes does
    AddControl(*ccGroup);

    // Each handler is connected before that control's RaiseOpen.
    lbDates->SelectionChanged.Connect([this](WebListBox& sender) { lbDates_SelectionChanged(sender); });
    lbDates->RaiseOpen();
    lbData->NotFound.Connect(
        [this](WebListBox& sender, const platform::FindRequest& request) { lbData_NotFound(sender, request); });
    lbData->RaiseOpen();
    btDownload->Action.Connect([this](platform::WebButton& sender) { btDownload_Action(sender); });
    btDownload->RaiseOpen();
    ccGroup->RaiseOpen();
    RaiseOpen();

    // Runs after every control and the page have raised their open events.
    lbDates->ClearPendingChanges();
    lbData->ClearPendingChanges();
    btDownload->ClearPendingChanges();
    ccGroup->ClearPendingChanges();
    ClearPendingChanges();
}

// Out of line, where ccColCheck is complete.
pgLog::~pgLog() = default;
