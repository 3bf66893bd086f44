/*
 * Keeps the controls with pending changes and the ids of painted controls removed since the last
 * message, and turns them into page and update messages. Note and Forget fill those lists between
 * messages; Paint sends a whole tree and resets both, while Collect drains them into one delta.
 * Every control that PaintSubtree writes becomes painted and clean, which is how Collect tells
 * controls the browser already holds from new ones.
 */
#include "platform/web/Renderer.h"

#include <algorithm>

#include "platform/protocol/Outbound.h"
#include "platform/web/WebControl.h"

namespace platform {
namespace {

int Depth(const WebControl& control) {
    int depth = 0;
    // Counts ancestors, so the root is at depth 0.
    for (const WebControl* p = control.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

protocol::PropertyWriter Properties(const WebControl& control, bool everything) {
    protocol::PropertyWriter writer(control.ControlID(), everything, control.PendingChanges());
    control.WriteProperties(writer);
    return writer;
}

// The control and everything under it, parents first; all of it painted and clean after.
void PaintSubtree(WebControl& control, std::vector<protocol::PropertyWriter>& out) {
    out.push_back(Properties(control, true));
    control.SetPainted(true);
    control.ClearPendingChanges();
    for (WebControl* child : control.Children()) PaintSubtree(*child, out);
}

}  // namespace

void Renderer::Note(WebControl& control) {
    // The linear search keeps each control once, in the order first noted.
    if (std::find(noted_.begin(), noted_.end(), &control) == noted_.end()) noted_.push_back(&control);
}

void Renderer::Forget(WebControl& control) {
    std::erase(noted_, &control);
    // A control never painted was never sent, so the browser has nothing to remove.
    if (control.IsPainted()) removed_.push_back(control.ControlID());
}

std::string Renderer::Paint(WebControl& root, const std::string& styleSheet,
                            const std::vector<protocol::Command>& commands) {
    std::vector<protocol::PropertyWriter> controls;
    PaintSubtree(root, controls);
    // Controls still pending here lie outside the painted tree; they stay noted for the next
    // Collect.
    std::erase_if(noted_, [](WebControl* c) { return c->PendingChanges().none(); });
    removed_.clear();
    return protocol::PageMessage(root.ControlID(), styleSheet, std::move(controls), commands);
}

std::optional<Renderer::Delta> Renderer::Collect(const std::vector<protocol::Command>& commands) {
    std::vector<WebControl*> noted;
    // The swap leaves noted_ empty for the next round.
    noted.swap(noted_);
    // Parents come before children; controls of equal depth keep the order they were noted in,
    // e.g. a depth-2 control noted before a depth-1 one still goes second.
    std::stable_sort(noted.begin(), noted.end(),
                     [](const WebControl* a, const WebControl* b) { return Depth(*a) < Depth(*b); });
    std::vector<protocol::PropertyWriter> controls;
    std::string rowsOf;
    protocol::PropertySet rowsOnly;
    rowsOnly.set(static_cast<std::size_t>(protocol::Property::Rows));
    for (WebControl* control : noted) {
        if (control->IsPainted()) {
            if (control->PendingChanges().any()) {
                // Remembered only when the Rows property is its sole change.
                if (control->PendingChanges() == rowsOnly) rowsOf = control->ControlID();
                controls.push_back(Properties(*control, false));
            }
            control->ClearPendingChanges();
        } else if (control->Parent() && control->Parent()->IsPainted()) {
            PaintSubtree(*control, controls);
        }
        // Otherwise it is not in the browser's tree yet: it goes whole when it joins.
    }
    if (controls.empty() && removed_.empty() && commands.empty()) return std::nullopt;
    // The rows shortcut holds only when the message is that one control's rows: two changed
    // controls, a removal or any command clears it.
    if (controls.size() != 1 || !removed_.empty() || !commands.empty()) rowsOf.clear();
    std::vector<std::string> removed;
    removed.swap(removed_);
    return Delta{protocol::UpdateMessage(std::move(controls), removed, commands), std::move(rowsOf)};
}

}  // namespace platform
