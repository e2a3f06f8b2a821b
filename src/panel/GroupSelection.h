#pragma once
// Which amplifiers a group action works on, apart from the one amplifier the editors follow
// (the registry's selected slot). A plain click makes the clicked amplifier the only one in the
// group and asks for it to become the selected amplifier; Ctrl-click adds or removes one,
// Shift-click takes the run between the last clicked amplifier (the anchor) and the clicked one
// in the order the view shows them, Ctrl+A takes every amplifier and Esc empties the group.
// Neither the group nor the anchor ever names a slot outside 0..31.

#include <bitset>
#include <optional>
#include <span>
#include <vector>

namespace amp {

class GroupSelection {
public:
    static constexpr int kSlots = 32;

    // How a click on an amplifier's box or row is meant, from its keyboard modifiers.
    enum class Click {
        Only,     // no modifier: this amplifier alone, and it becomes the selected one
        Toggle,   // Ctrl: in or out of the group
        Range,    // Shift: the run from the anchor to it, instead of the group
        AddRange, // Ctrl+Shift: the run from the anchor to it, added to the group
    };
    static Click clickOf(bool control, bool shift);

    // Applies a click on `slot`; `order` lists the slots as the view shows them (a range runs
    // along it). Returns the slot that becomes the selected amplifier (only for Click::Only, or a
    // range with no usable anchor, which acts as Only); nothing when the selected one stays.
    // A slot outside 0..31 changes nothing.
    std::optional<int> click(int slot, Click how, std::span<const int> order);
    // Ctrl+A: every slot of `slots` (the anchor stays).
    void selectAll(std::span<const int> slots);
    // Esc: an empty group and no anchor.
    void clear();
    // Makes `slot` the only one, as a plain click does, without asking for a selection (the
    // start-up has selected it already).
    void reset(int slot);

    bool contains(int slot) const;
    // The slots of the group, in ascending order.
    std::vector<int> list() const;
    std::optional<int> anchor() const { return anchor_; }

private:
    static bool valid(int slot) { return slot >= 0 && slot < kSlots; }
    std::bitset<kSlots> set_;
    std::optional<int> anchor_;
};

} // namespace amp
