/*
 * Collects one control's properties into a JSON object keyed by the properties' wire names,
 * starting with "id". Every Write overload asks Wants first: a writer made with everything set
 * records each property, and one for a known control records only those whose bit is set in the
 * pending set copied at construction. The record sits behind a unique_ptr, so the header can leave
 * Record incomplete, and the message builders reach the finished object through Take.
 */
#include "platform/protocol/PropertyWriter.h"

#include "platform/protocol/Json.h"

namespace platform::protocol {

PropertyWriter::PropertyWriter(const std::string& controlId, bool everything, const PropertySet& pending)
    : everything_(everything), pending_(pending), record_(std::make_unique<Record>()) {
    record_->object["id"] = controlId;
}
PropertyWriter::~PropertyWriter() = default;
PropertyWriter::PropertyWriter(PropertyWriter&&) noexcept = default;
PropertyWriter& PropertyWriter::operator=(PropertyWriter&&) noexcept = default;

namespace {
template <class T>
void Put(PropertyWriter::Record& record, Property property, T&& value) {
    // Assignment replaces the key, so a property written twice keeps the later value.
    record.object[std::string(Name(property))] = std::forward<T>(value);
}
}  // namespace

void PropertyWriter::Write(Property property, int value) {
    if (Wants(property)) Put(*record_, property, value);
}
void PropertyWriter::Write(Property property, bool value) {
    if (Wants(property)) Put(*record_, property, value);
}
void PropertyWriter::Write(Property property, const std::string& value) {
    if (Wants(property)) Put(*record_, property, value);
}
void PropertyWriter::Write(Property property, const std::vector<std::string>& value) {
    if (Wants(property)) Put(*record_, property, value);
}
void PropertyWriter::Write(Property property, const RowWindow& value) {
    if (!Wants(property)) return;
    // The window becomes a nested object with the keys count, gen, first and cells.
    Put(*record_, property,
        Json{{"count", value.count}, {"gen", value.generation}, {"first", value.first}, {"cells", value.cells}});
}

void PropertyWriter::WriteNew(ControlKind kind, const std::string& parentId) {
    // Kind and parent depend only on everything_, not on the pending bits.
    if (!everything_) return;
    Put(*record_, Property::Kind, std::string(Name(kind)));
    Put(*record_, Property::Parent, parentId);
}

}  // namespace platform::protocol
