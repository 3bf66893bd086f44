#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logview/BlockList.h"
#include "logview/ccCBGroup.h"
#include "logview/dateBlock.h"
#include "platform/runtime/ByteSource.h"
#include "platform/runtime/FolderItem.h"
#include "platform/runtime/TextInputStream.h"
#include "platform/web/WebButton.h"
#include "platform/web/WebListBox.h"
#include "platform/web/WebPage.h"

class ccColCheck;

// The log page: the dates of the log on the left, the chosen date's records in the
// table, the column check boxes on the right and the download button under them.
//
// Where each part lives:
//   pgLogLayout.cpp     the constructor: the controls, their places and settings, the wiring
//   pgLogBehaviour.cpp  Event_Open, Event_Shown, lbDates_SelectionChanged, btDownload_Action
//   DateIndex.cpp       CreateBlockArray, FindBlock, StripQuotes (the index of the log by date)
//   LogIndex.cpp        the pass over the log and the compact index that pages share
//   SharedLogIndex.cpp  one index per log, shared by the pages that open it
//   BlockList.cpp       `block`: the shared index seen as dateBlock entries
//   DateList.cpp        the date list's rows, read from the log as the list sends them
//   DateRows.cpp        the shown date's rows, read from the log as the table sends them
//   LineScan.cpp        the search of the log's bytes behind the table's find
//   pgLogFind.cpp       lbData_NotFound: a find that goes on into other dates
//   ColumnChooser.cpp   CreateColChecks (one ccColCheck per table column, from the cookies)
//   LogAccess.h         what the page reaches of the application and its session
class pgLog : public platform::WebPage {
public:
    // Builds, places and wires the controls, then raises Open (pgLogLayout.cpp).
    pgLog();
    ~pgLog() override;

    std::unique_ptr<platform::WebListBox> lbDates;
    std::unique_ptr<platform::WebListBox> lbData;
    std::unique_ptr<platform::WebButton> btDownload;
    std::unique_ptr<ccCBGroup> ccGroup;

    std::optional<platform::FolderItem> logFile;
    std::unique_ptr<platform::TextInputStream> logStream;
    // The index of the log by date, shared with every page that opened the same log.
    BlockList block;

    // Shows the selected date's records; no selection empties the table.
    virtual void lbDates_SelectionChanged(platform::WebListBox& sender);
    // A find with no further match in the shown date goes on into the later dates (earlier,
    // searching back), round to the shown one, and shows the first match it meets there.
    virtual void lbData_NotFound(platform::WebListBox& sender, const platform::FindRequest& request);
    // Sends the browser to the published log's address, or says that there is none.
    virtual void btDownload_Action(platform::WebButton& sender);
    // The first run of that date, or none.
    virtual std::optional<dateBlock> FindBlock(const std::string& date) const;
    // One check box per table column after the first, each set from its cookie.
    virtual void CreateColChecks();

    // Indexes the log: the headings from its first line, then one block per run of dates.
    // A log that another page has indexed as it is now is not read again.
    void CreateBlockArray();
    // The text without any double quote.
    static std::string StripQuotes(std::string_view s);

    // Finds the drive and the log (a message box when either is missing), indexes it, lists
    // its dates, selects the last one and publishes the log for download.
    void Event_Open();
    // Makes the column check boxes.
    void Event_Shown();

private:
    // The log file the page reads, open for the page's life; null when the page's stream
    // reads something else (a stand-in in tests).
    std::shared_ptr<platform::FileByteSource> logSource_;
    // The check boxes made by CreateColChecks, held for the page's life.
    std::vector<std::unique_ptr<ccColCheck>> colChecks_;
};
