/*
 * Builds the column chooser: one check box for each table column from 1 to the last, stacked in
 * ccGroup. Each box is ticked and its column shown, unless the session's cookie for its caption
 * reads "0", which hides the column by setting its width to 0.
 */
#include "logview/ccColCheck.h"
#include "logview/pgLog.h"
#include "platform/web/WebSession.h"

void pgLog::CreateColChecks() {
    platform::WebSession& session = platform::WebSession::CurrentOrFail();
    for (int i = 1; i <= lbData->ColumnCount() - 1; ++i) {
        colChecks_.push_back(std::make_unique<ccColCheck>());
        ccColCheck& check = *colChecks_.back();
        // Boxes stack 50 apart: column 1 at y 20, column 2 at 70.
        check.EmbedWithin(*ccGroup, 10, 50 * i - 30, 200, 40);
        check.cbCol->SetCaption(lbData->Heading(i));
        check.SetLockRight(true);
        check.col = i;
        // Caption and column are set first: the value below may run the handler, which reads both.
        const std::string value = session.Cookies().Value("Col" + check.cbCol->Caption());
        if (value == "0") {
            check.cbCol->SetValue(false);
            lbData->SetColumnWidth(i, "0");
        } else {
            check.cbCol->SetValue(true);
            lbData->SetColumnWidth(i, "*");
        }
    }
}
