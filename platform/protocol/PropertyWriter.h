#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/protocol/Wire.h"

namespace platform::protocol {

// A slice of a long list for the wire: how many rows there are, which version of their
// content this is, and the texts of the rows from `first` on.
struct RowWindow {
    long long count = 0;
    long long generation = 0;
    long long first = 0;
    std::vector<std::vector<std::string>> cells;
};

// One control's record for the wire: its id and its properties, all of them for a control
// new to the browser, or only those pending for one it has. The one path for both keeps the
// first paint and the deltas from drifting apart.
class PropertyWriter {
public:
    PropertyWriter(const std::string& controlId, bool everything, const PropertySet& pending);
    ~PropertyWriter();
    PropertyWriter(PropertyWriter&&) noexcept;
    PropertyWriter& operator=(PropertyWriter&&) noexcept;

    // Each writes the property if this record wants it.
    void Write(Property property, int value);
    void Write(Property property, bool value);
    void Write(Property property, const std::string& value);
    // A literal would otherwise be taken for a bool.
    void Write(Property property, const char* value) = delete;
    void Write(Property property, const std::vector<std::string>& value);
    void Write(Property property, const RowWindow& value);
    // The kind and parent: written for a control new to the browser only.
    void WriteNew(ControlKind kind, const std::string& parentId);

    // True when the property goes into this record; lets a control skip assembling a
    // costly value that is not wanted.
    bool Wants(Property property) const { return everything_ || pending_.test(static_cast<std::size_t>(property)); }
    struct Record;
    // The record, for the message builders of this room.
    Record& Take() { return *record_; }

private:
    bool everything_;
    PropertySet pending_;
    std::unique_ptr<Record> record_;
};

}  // namespace platform::protocol
