/*
 * Holds the group as a 32-bit set and the anchor as an optional slot. click reads the modifiers
 * and replaces, toggles or extends the set; only click, reset and clear write the anchor.
 */
#include "GroupSelection.h"

#include <algorithm>

namespace amp {

GroupSelection::Click GroupSelection::clickOf(bool control, bool shift) {
    if (shift) return control ? Click::AddRange : Click::Range;
    return control ? Click::Toggle : Click::Only;
}

std::optional<int> GroupSelection::click(int slot, Click how, std::span<const int> order) {
    if (!valid(slot)) return std::nullopt;
    if (how == Click::Range || how == Click::AddRange) {
        const auto to = std::find(order.begin(), order.end(), slot);
        // With no anchor, from is end(), which turns the click into a plain one below.
        const auto from = anchor_ ? std::find(order.begin(), order.end(), *anchor_) : order.end();
        // Without an anchor the view shows, there is no run to take: a plain click.
        if (to == order.end() || from == order.end())
            how = Click::Only;
        else {
            if (how == Click::Range) set_.reset();
            // minmax lets the run go either way along the view. For example, with order {4, 7, 2},
            // anchor 2 and a click on 4, all three slots are taken.
            const auto [first, last] = std::minmax(from, to);
            for (auto it = first; it <= last; ++it)
                if (valid(*it)) set_.set(static_cast<std::size_t>(*it));
            return std::nullopt; // the anchor stays, so the run can be changed again
        }
    }
    anchor_ = slot;
    if (how == Click::Toggle) {
        // A toggle moves the anchor but never asks for a new selected amplifier.
        set_.flip(static_cast<std::size_t>(slot));
        return std::nullopt;
    }
    reset(slot);
    return slot;
}

void GroupSelection::selectAll(std::span<const int> slots) {
    for (const int s : slots)
        if (valid(s)) set_.set(static_cast<std::size_t>(s));
}

void GroupSelection::clear() {
    set_.reset();
    anchor_.reset();
}

void GroupSelection::reset(int slot) {
    set_.reset();
    if (!valid(slot)) return;
    set_.set(static_cast<std::size_t>(slot));
    anchor_ = slot;
}

bool GroupSelection::contains(int slot) const {
    return valid(slot) && set_.test(static_cast<std::size_t>(slot));
}

std::vector<int> GroupSelection::list() const {
    std::vector<int> out;
    for (int s = 0; s < kSlots; ++s)
        if (set_.test(static_cast<std::size_t>(s))) out.push_back(s);
    return out;
}

} // namespace amp
