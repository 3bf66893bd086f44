#include "logview/DateList.h"
#include "logview/DateRows.h"
#include "logview/LogAccess.h"
#include "logview/pgLog.h"
#include "platform/runtime/TextCut.h"

namespace {
// A screen reader names the table after its date; a hostile date of a megabyte is cut.
constexpr std::size_t kLongestName = 256;

}  // namespace

void pgLog::Event_Open() {
    platform::FolderItem drive("/mnt/pen");
    if (!drive.Exists()) MsgBox("USB drive not found");
    logFile = drive.Child("userdata.csv");
    // Only the drive's own regular file is read: a link (to /etc/passwd, a key, /proc) or a
    // device in its place is, to the user, no log at all.
    logSource_ = platform::FileByteSource::OpenIn(drive, "userdata.csv");
    if (!logSource_) {
        MsgBox("Cannot find the Log file.");
        return;
    }
    logStream = std::make_unique<platform::TextInputStream>(std::make_unique<platform::ByteSourceView>(logSource_));
    CreateBlockArray();
    logStream->ReleaseBuffer();
    lbDates->SetRows(std::make_unique<DateList>(block));
    lbDates->SetListIndex(lbDates->RowCount() - 1);

    // The download is the log as this page indexed it, read through this page's file.
    auto download = platform::WebFile::Open(*logFile, logSource_, block.Index()->Length());
    download->SetForceDownload(true);
    current::Application().webFile = std::move(download);
}

void pgLog::lbDates_SelectionChanged(platform::WebListBox& /*sender*/) {
    // Row k of the date list is block k: a date listed twice shows the run of its own row.
    const int row = lbDates->ListIndex();
    if (row < 0) {
        lbData->DeleteAllRows();
        lbData->SetAccessibleName("");
        return;
    }
    const dateBlock b = block.at(static_cast<std::size_t>(row));
    logStream->ReleaseBuffer();  // reading the date took a buffer an idle page need not keep
    lbData->SetAccessibleName(platform::CutText(b.logDate, kLongestName));
    // Up to the next run's first byte, so that a one-byte last line (a bare LF) is shown.
    const auto end = static_cast<std::uint64_t>(block.EndOf(static_cast<std::size_t>(row)));
    // The rows are read from the log when the table sends them, by seeking into the run.
    lbData->SetRows(std::make_unique<DateRows>(*logStream, block.Index(), static_cast<std::size_t>(row), end));
}

void pgLog::btDownload_Action(platform::WebButton& /*sender*/) {
    const auto file = current::Application().webFile.load();
    if (!file) {
        // No page has found the log since the server started.
        MsgBox("Cannot find the Log file.");
        return;
    }
    ShowURL(file->URL(), false);
}

void pgLog::Event_Shown() { CreateColChecks(); }
