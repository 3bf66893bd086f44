/*
 * Builds a viewer over an empty temporary root and checks the log page against fixed design
 * values: the page's size and style, each control's position, anchoring, stacking order and style,
 * and the columns and colours of both lists. A second test makes opening the log throw and checks
 * that the page is still complete, with nothing left waiting to be sent to the browser. The last
 * test checks the group control's defaults and that such a control cannot be built outside a
 * session.
 */
#include <gtest/gtest.h>

#include "tests/TestSupport.h"

namespace {

// One control's expected design settings, compared field by field against the live control found
// by its name.
struct Placement {
    const char* name;
    int left, top, width, height;
    bool lockLeft, lockTop, lockRight, lockBottom;
    int zIndex;
    const char* style;
};

}  // namespace

// No log is written into the root, so the lists keep the layout's placeholder headings and have no
// selection.
TEST(LogPageLayout, ControlsHaveTheirDesignSettings) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    auto browser = viewer.Open();
    pgLog& page = browser.page();
    EXPECT_EQ(page.Name(), "pgLog");
    EXPECT_EQ(page.Title(), "KVR Brix Data Log Viewer");
    EXPECT_EQ(std::make_tuple(page.Width(), page.Height(), page.MinWidth(), page.MinHeight()),
              std::make_tuple(1640, 990, 600, 400));
    EXPECT_EQ(page.Style()->Name(), "_DefaultStyle");

    // The z-index runs from 1 to 4 in this order, so each control is stacked above the ones listed
    // before it.
    const std::vector<Placement> placements = {
        {"lbDates", 20, 20, 114, 950, true, true, false, true, 1, "_DefaultStyle"},
        {"lbData", 146, 20, 1282, 950, true, true, true, true, 2, "csCentreText"},
        {"btDownload", 1469, 948, 100, 22, false, false, true, true, 3, "_DefaultStyle"},
        {"ccGroup", 1440, 55, 180, 851, false, true, true, true, 4, "_DefaultStyle"},
    };
    for (const auto& p : placements) {
        // A missing control fails the ASSERT, which ends the whole test rather than only this pass
        // of the loop.
        const platform::WebControl* c = platform::testing::TestHarness::Find(*browser.session, p.name);
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(c->Parent(), &page) << p.name;
        EXPECT_EQ(std::make_tuple(c->Left(), c->Top(), c->Width(), c->Height()),
                  std::make_tuple(p.left, p.top, p.width, p.height))
            << p.name;
        EXPECT_EQ(std::make_tuple(c->LockLeft(), c->LockTop(), c->LockRight(), c->LockBottom()),
                  std::make_tuple(p.lockLeft, p.lockTop, p.lockRight, p.lockBottom))
            << p.name;
        EXPECT_EQ(c->ZIndex(), p.zIndex) << p.name;
        EXPECT_EQ(c->Style()->Name(), p.style) << p.name;
        EXPECT_TRUE(c->Visible() && c->Enabled() && !c->LockHorizontal() && !c->LockVertical()) << p.name;
        EXPECT_EQ(c->Cursor(), platform::cursor::Inherit) << p.name;
        EXPECT_EQ(c->HelpTag(), "") << p.name;
    }
    // The table's style has the same name as an application style but must be a distinct object.
    EXPECT_NE(page.lbData->Style(), viewer.app._Styles()[2]) << "the table has a style object of its own";

    const auto& dates = *page.lbDates;
    const auto& data = *page.lbData;
    EXPECT_EQ(dates.ColumnCount(), 1);
    EXPECT_EQ(dates.ColumnWidths(), "*");
    // With no log read, the layout's 20 columns keep their headings "Column 0" to "Column 19", and
    // only the first column has a fixed width.
    EXPECT_EQ(data.ColumnCount(), 20);
    EXPECT_EQ(data.ColumnWidth(0), "100");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(data.Heading(i), "Column " + std::to_string(i));
    for (int i = 1; i < 20; ++i) EXPECT_EQ(data.ColumnWidth(i), "*");
    for (const auto* list : {&dates, &data}) {
        EXPECT_TRUE(list->HasHeading());
        EXPECT_EQ(list->PrimaryRowColor(), 0xFFFFFF);
        EXPECT_EQ(list->AlternateRowColor(), 0xEDF3FE);
        EXPECT_EQ(list->MinimumRowHeight(), 22);
        // -1 means nothing is selected, as expected when there are no dates to choose.
        EXPECT_EQ(list->ListIndex(), -1);
        EXPECT_EQ(list->HeaderStyle()->Name(), "_DefaultStyle");
    }
    EXPECT_FALSE(dates.Multiline());
    EXPECT_TRUE(data.Multiline());
    EXPECT_EQ(page.btDownload->Caption(), "Download Log");
    EXPECT_FALSE(page.btDownload->AutoDisable());
    EXPECT_EQ(page.ccGroup->ScrollbarsVisible(), 0);
}

// UnreadableLog makes the open handler throw. The session catches the exception and only prints
// "Unhandled Exception", so the page built before the failure must still be whole.
TEST(LogPageLayout, AFailingOpenHandlerStillYieldsABuiltPageWithNothingPending) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    brixtest::UnreadableLog unreadable(root);
    auto session = viewer.NewSession();
    // Capture starts before the page is reached in the session, so the handler's report is what
    // the check inside Within reads.
    testing::internal::CaptureStdout();
    viewer.harness.Within(*session, [&] {
        pgLog& page = session->pgLog();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unhandled Exception\n");
        ASSERT_TRUE(page.lbDates && page.lbData && page.btDownload && page.ccGroup);
        // Exactly the four designed controls are present, with nothing added or lost by the failed
        // open.
        EXPECT_EQ(page.Children().size(), 4u);
        for (const platform::WebControl* c : std::vector<const platform::WebControl*>{
                 &page, page.lbDates.get(), page.lbData.get(), page.btDownload.get(), page.ccGroup.get()}) {
            // none() on each change set means no property change is still queued for the browser.
            EXPECT_TRUE(c->PendingChanges().none()) << c->Name();
        }
    });
}

TEST(LogPageLayout, TheGroupClassHasItsDefaults) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    auto session = viewer.NewSession();
    viewer.harness.Within(*session, [&] {
        // Built inside Within, so it is made in the session's context, unlike the construction at
        // the end that must throw.
        ccCBGroup group;
        EXPECT_EQ(group.Name(), "ccCBGroup");
        EXPECT_EQ(std::make_tuple(group.Width(), group.Height(), group.ZIndex()), std::make_tuple(166, 702, 1));
        EXPECT_TRUE(group.LockLeft() && group.LockTop() && !group.LockRight() && !group.LockBottom());
        EXPECT_TRUE(group.PendingChanges().none());
        EXPECT_TRUE(group.Children().empty());
    });
    // Controls belong to sessions: none can be made outside one.
    EXPECT_THROW(ccCBGroup(), platform::UnsupportedOperationException);
}
