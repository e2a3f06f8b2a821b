/*
 * Turns one amplifier's slot, memory name and box state into the row's cells of text, lights, ARGB
 * colour and sort key. The identity columns, State and Test are filled for every state. When the
 * state is neither Live nor Offline, the memory, lock, power, light and temperature columns get
 * "--" with sort key -1. Otherwise those columns are built from the BoxRules looks for the slot's
 * status. Light columns go through lightsCell, which makes one light per output channel of the
 * model.
 */
#include "OverviewRows.h"

#include "AmpModel.h"
#include "AmpSlot.h"

#include <algorithm>
#include <charconv>

namespace amp {

namespace {

// Indexed by the OverviewColumn value, so this order must follow the enum's.
constexpr std::array<const char*, kOverviewColumns> kHeaders{
    "#",     "Name",   "IP",   "MAC",   "Model",   "Firmware", "Memory", "Lock", "Power",
    "Mutes", "Signal", "Clip", "Limit", "Protect", "Temp °C",  "State",  "Test"};

constexpr LightLook kMuted{colour::Red, colour::Maroon};
constexpr const char* kUnknown = "--";

OverviewCell& at(OverviewCells& cells, OverviewColumn column) {
    return cells[static_cast<std::size_t>(column)];
}

// One light per output the model has, with the lit channels listed as text ("1 3"; "-": none).
OverviewCell lightsCell(const std::array<LightLook, 4>& looks, int channels) {
    OverviewCell cell;
    int lit = 0;
    for (int k = 0; k < channels; ++k) {
        const LightLook look = looks[static_cast<std::size_t>(k)];
        cell.lights.push_back(look);
        // Only lights that are not off count toward the text and the sort key: looks off, on, off,
        // on give "2 4" and key 2.
        if (look == kLightOff) continue;
        ++lit;
        if (!cell.text.empty()) cell.text += ' ';
        cell.text += std::to_string(k + 1);
    }
    if (lit == 0) cell.text = "-";
    cell.sortKey = lit;
    return cell;
}

} // namespace

const char* overviewHeader(OverviewColumn column) {
    return kHeaders[static_cast<std::size_t>(column)];
}

OverviewCells overviewCells(int slot, const AmpSlot& amp, std::string_view memoryName,
                            BoxState state, bool demo, std::string_view expectedFirmware) {
    OverviewCells cells;
    const AmpModel& model = modelFor(amp.modelIndex);
    const int channels = model.outputChannels;
    // Any state other than Live and Offline counts as unknown, and the slot's status is then not
    // read.
    const bool known = state == BoxState::Live || state == BoxState::Offline;

    // The sort key slot + 1 sorts numerically, so slot 9 (shown "10") comes after slot 1 rather
    // than between "1" and "2" as text would.
    at(cells, OverviewColumn::Slot) = {std::to_string(slot + 1), {}, 0, slot + 1};
    at(cells, OverviewColumn::Name) = {amp.deviceName, {}, 0, {}};
    at(cells, OverviewColumn::Address) = {amp.ipAddress, {}, 0, {}};
    at(cells, OverviewColumn::Mac) = {amp.macAddress, {}, 0, {}};
    at(cells,
       OverviewColumn::Model) = {std::string(model.name), {}, modelColour(amp.modelIndex), {}};
    at(cells, OverviewColumn::Firmware) = {
        amp.firmwareText, {}, amp.firmwareText == expectedFirmware ? 0 : colour::Red, {}};

    const BoxStateLook stateLook = boxStateLook(state);
    // A state look without a mark is shown as "online". The state's enum value is the sort key, so
    // sorting groups the rows by state.
    at(cells, OverviewColumn::State) = {stateLook.mark.empty() ? "online" : stateLook.mark,
                                        {},
                                        stateLook.markColour,
                                        static_cast<double>(state)};
    at(cells, OverviewColumn::TestSignal) = {amp.generatorOn ? "TEST SIGNAL" : "",
                                             {},
                                             amp.generatorOn ? colour::Red : 0,
                                             amp.generatorOn ? 1.0 : 0.0};

    if (!known) {
        for (const OverviewColumn c :
             {OverviewColumn::Memory, OverviewColumn::Lock, OverviewColumn::Power,
              OverviewColumn::Mutes, OverviewColumn::Signal, OverviewColumn::Clip,
              OverviewColumn::Limiter, OverviewColumn::Protection, OverviewColumn::Temperature})
            at(cells, c) = {kUnknown, {}, 0, -1.0};
        return cells;
    }

    const int memory = amp.currentMemory;
    // Memory numbers are shown from 1 and padded to two digits: memory 0 gives "01 …" and memory 9
    // gives "10 …".
    std::string memoryText = memory < 9 ? "0" : "";
    memoryText += std::to_string(memory + 1) + ' ' + std::string(memoryName);
    at(cells, OverviewColumn::Memory) = {memoryText, {}, 0, memory + 1};
    at(cells, OverviewColumn::Lock) = {amp.locked() ? "Locked" : "Unlocked",
                                       {},
                                       amp.locked() ? colour::Red : 0,
                                       amp.locked() ? 1.0 : 0.0};

    const BoxStatusLook look = boxStatusLook(amp.status, demo, state == BoxState::Offline);
    const StandbyLook standby = standbyLook(look.standby);
    at(cells, OverviewColumn::Power) = {
        standby.text, {}, look.standby ? colour::Gray : colour::Lime, look.standby ? 0.0 : 1.0};
    std::array<LightLook, 4> mutes{};
    for (std::size_t k = 0; k < 4; ++k)
        mutes[k] = amp.mutes[k] ? kMuted : kLightOff;
    at(cells, OverviewColumn::Mutes) = lightsCell(mutes, channels);
    at(cells, OverviewColumn::Signal) = lightsCell(look.signal, channels);
    std::array<LightLook, 4> clips{};
    // Offline rows skip the signal levels and leave clips default-constructed.
    if (state != BoxState::Offline)
        for (std::size_t k = 0; k < 4; ++k)
            clips[k] = clipLook(amp.status.signalLevel(static_cast<int>(k)));
    at(cells, OverviewColumn::Clip) = lightsCell(clips, channels);
    at(cells, OverviewColumn::Limiter) = lightsCell(look.limiter, channels);
    at(cells, OverviewColumn::Protection) = lightsCell(look.protection, channels);

    // The temperatures in the order the box's labels show them; a sensor without a reading
    // shows "--" (the box keeps its label's last text, a row has none to keep).
    OverviewCell& temperature = at(cells, OverviewColumn::Temperature);
    double hottest = -1;
    for (int k = 0; k < channels; ++k) {
        const auto& text = look.temperature[static_cast<std::size_t>(k)];
        if (!temperature.text.empty()) temperature.text += "  ";
        temperature.text += text ? *text : kUnknown;
        int degrees = 0;
        // Only readings that begin with an integer count toward the hottest ("45.5" counts as 45).
        // A row with no parsed reading keeps sort key -1, below every reading of 0 or more.
        if (text &&
            std::from_chars(text->data(), text->data() + text->size(), degrees).ec == std::errc())
            hottest = std::max(hottest, static_cast<double>(degrees));
    }
    temperature.sortKey = hottest;
    return cells;
}

} // namespace amp
