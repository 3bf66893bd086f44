#pragma once
#include "logview/BlockList.h"
#include "platform/web/RowSource.h"

// The date list's rows: row k is the date of index entry k, read from the log when the
// list sends it, so a log of millions of dates costs a page nothing per date.
class DateList final : public platform::RowSource {
public:
    explicit DateList(BlockList blocks) : blocks_(std::move(blocks)) {}
    std::size_t RowCount() const override { return blocks_.size(); }
    void ReadRows(std::size_t first, std::size_t columns, const Take& take) override;

private:
    BlockList blocks_;
};
