// The wire protocol's one table (platform/protocol/Wire.def) against both of its users: what
// the server writes, and what the browser script reads and sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/protocol/Inbound.h"
#include "platform/protocol/Outbound.h"
#include "platform/protocol/Wire.h"
#include "platform/testing/SinglePageApp.h"
#include "platform/testing/TestHarness.h"
#include "platform/web/ClientFiles.h"
#include "platform/web/WebButton.h"
#include "platform/web/WebCheckbox.h"
#include "platform/web/WebContainer.h"
#include "platform/web/WebListBox.h"
#include "platform/web/WebPage.h"

using nlohmann::json;
using namespace platform::protocol;

namespace {

// Splits text on whitespace into a set, so that repeats and order in the table's fields column do
// not matter.
std::set<std::string> Words(std::string_view text) {
    std::set<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.insert(word);
    return words;
}

// The properties the table gives a control of this kind.
std::set<std::string> TableProperties(std::string_view kind) {
    // A property belongs to a kind when its fields column names that kind, or names control, which
    // stands for every kind.
    std::set<std::string> names;
    for (const Property p : All<Property>()) {
        const auto kinds = Words(Describe(p).fields);
        if (kinds.count("control") || kinds.count(std::string(kind))) names.insert(std::string(Name(p)));
    }
    return names;
}

// One control of each kind, so that the first paint carries every kind and can be compared with
// the table as a whole.
class EveryKindPage : public platform::WebPage {
public:
    EveryKindPage() : WebPage("page") {
        // The members are built before this body runs, so they can be added here; they are added
        // in this order.
        for (platform::WebControl* c : std::initializer_list<platform::WebControl*>{&list, &button, &box, &group})
            AddControl(*c);
    }
    platform::WebListBox list{"list"};
    platform::WebButton button{"button"};
    platform::WebCheckbox box{"box"};
    platform::WebContainer group{"group"};
};

using EveryKindApp = platform::testing::SinglePageApp<EveryKindPage>;

// Whether the script names the wire's name as group.name (as M.page, P.caption), or reads a
// property as props.name or p.name: whole words only.
bool ScriptNames(const std::string& script, const std::vector<std::string>& prefixes, std::string_view name) {
    // Each prefix is tried in turn; the first whole-word hit returns true.
    for (const auto& prefix : prefixes) {
        const std::string word = prefix + std::string(name);
        // Every occurrence is checked, moving one byte on each time, because an early hit may be
        // part of a longer name, as M.page inside M.pages.
        for (auto at = script.find(word); at != std::string::npos; at = script.find(word, at + 1)) {
            // A letter, digit or underscore before the hit means it belongs to another identifier,
            // as in XM.page; the cast keeps negative char values away from isalnum.
            const bool startsWord = at == 0 || !(std::isalnum(static_cast<unsigned char>(script[at - 1])) || script[at - 1] == '_');
            const auto end = at + word.size();
            // The same test after the name; an end equal to the script's size means that the name
            // ends the script.
            const bool endsWord = end == script.size() || !(std::isalnum(static_cast<unsigned char>(script[end])) || script[end] == '_');
            if (startsWord && endsWord) return true;
        }
    }
    return false;
}

}  // namespace

TEST(Wire, AFirstPaintCarriesEachKindsPropertiesOfTheTableAndNoOthers) {
    EveryKindApp app;
    platform::testing::TestHarness harness(app);
    auto session = harness.NewSession();
    auto channel = harness.Connect(*session);
    // The first message on a new channel is the first paint, which lists every control of the
    // page.
    const json paint = json::parse(channel->Messages().at(0));
    std::set<std::string> kindsSeen;
    for (const auto& control : paint["controls"]) {
        const std::string kind = control["kind"];
        kindsSeen.insert(kind);
        std::set<std::string> keys;
        // id is left out because the table does not list it as a property.
        for (const auto& [key, value] : control.items())
            if (key != "id") keys.insert(key);
        EXPECT_EQ(keys, TableProperties(kind)) << kind;
    }
    std::set<std::string> tableKinds;
    for (const ControlKind k : All<ControlKind>()) tableKinds.insert(std::string(Name(k)));
    // Every kind in the table appeared, so the page covered them all.
    EXPECT_EQ(kindsSeen, tableKinds);
}

TEST(Wire, EachMessageTheServerWritesHasTheTablesFieldsExactly) {
    // One message of each type the server writes, each built by its own writer function.
    const std::vector<std::pair<MessageType, std::string>> written{
        {MessageType::Page, PageMessage("c1", "", {}, {{CommandType::MsgBox, {"hi"}}})},
        {MessageType::Update, UpdateMessage({}, {"c2"}, {})},
        {MessageType::Progress, ProgressMessage(1, 2)},
        {MessageType::NoPage, NoPageMessage()},
        {MessageType::Gone, GoneMessage()},
        {MessageType::Beat, BeatMessage()},
    };
    for (const auto& [type, text] : written) {
        const json message = json::parse(text);
        // The type is under t; every other key must be among the table's fields for that type, no
        // more and no fewer.
        EXPECT_EQ(message["t"], Name(type));
        std::set<std::string> fields;
        for (const auto& [key, value] : message.items())
            if (key != "t") fields.insert(key);
        EXPECT_EQ(fields, Words(Describe(type).fields)) << text;
    }
    // The reverse check: every type not marked ToServer must be in the list above, so a server
    // message added to the table cannot go untested.
    for (const MessageType type : All<MessageType>()) {
        const bool fromServer = Describe(type).direction != Direction::ToServer;
        EXPECT_EQ(fromServer, std::any_of(written.begin(), written.end(), [&](const auto& w) { return w.first == type; }))
            << Name(type);
    }
}

TEST(Wire, ABrowsersMessagesAreKnownByTheTableAndNothingElse) {
    // A round trip through EventMessage: the text "7" comes back parsed as the number 7.
    const auto event = ParseInbound(EventMessage("c4", "SelectionChanged", "7"));
    EXPECT_EQ(event.type, MessageType::Event);
    EXPECT_EQ(event.controlId, "c4");
    EXPECT_EQ(event.event.type, EventType::SelectionChanged);
    EXPECT_EQ(event.event.number, 7);
    // An event name that is not in the table gives no event type.
    EXPECT_EQ(ParseInbound(EventMessage("c4", "Explode", "")).event.type, std::nullopt);
    EXPECT_EQ(ParseInbound(R"({"t":"report","text":"it broke"})").text, "it broke");
    EXPECT_EQ(ParseInbound(R"({"t":"scripterror"})").type, MessageType::ScriptError);
    // What only the server sends is not taken from a browser.
    EXPECT_EQ(ParseInbound(R"({"t":"page","root":"c1"})").type, std::nullopt);
    // A type name that is not in the table gives no type at all.
    EXPECT_EQ(ParseInbound(R"({"t":"mystery"})").type, std::nullopt);
}

TEST(Wire, TheBrowserScriptUsesEveryNameOfTheTable) {
    // Read from the files embedded in the server, the same bytes a browser is sent.
    const auto files = platform::EmbeddedClientFiles();
    const std::string script(files.at("framework.js").bytes);
    // Each group of the table has its own prefix in the script: M. for messages, C. commands, E.
    // events, K. kinds.
    for (const MessageType t : All<MessageType>()) EXPECT_TRUE(ScriptNames(script, {"M."}, Name(t))) << Name(t);
    for (const CommandType t : All<CommandType>()) EXPECT_TRUE(ScriptNames(script, {"C."}, Name(t))) << Name(t);
    for (const EventType t : All<EventType>()) EXPECT_TRUE(ScriptNames(script, {"E."}, Name(t))) << Name(t);
    for (const ControlKind k : All<ControlKind>()) EXPECT_TRUE(ScriptNames(script, {"K."}, Name(k))) << Name(k);
    // A property is sent only if the script reads it: by its name in the table, or from the props.
    for (const Property p : All<Property>())
        EXPECT_TRUE(ScriptNames(script, {"P.", "props.", "p."}, Name(p))) << Name(p);
}
