/*
 * Pure functions that turn slot indices, model indices and status readings into positions,
 * colours, texts and states for a box; nothing here touches a widget. A box's position comes from
 * the scene when the scene recorded that slot, otherwise from a four-column grid. Each light
 * compares a whole-number reading with a threshold. boxStatusLook gathers the looks of all four
 * sensors of one record, while boxState and boxStateLook choose the single state mark and whether
 * the box can be used.
 */
#include "BoxRules.h"

#include <algorithm>

namespace amp {

BoxPoint gridPosition(int index, bool sceneLoaded) {
    const int firstRow = sceneLoaded ? 480 : 80;
    // For example, index 5 is column 1, row 1, which gives (350, 350), or (350, 750) when a scene
    // is loaded.
    return {20 + 330 * (index % 4), firstRow + 270 * (index / 4)};
}

BoxPoint boxPosition(int index, bool sceneLoaded, int sceneCount, BoxPoint scenePosition) {
    // Only slots below sceneCount take the scene's position; every later slot falls back to the
    // grid.
    if (sceneLoaded && index < sceneCount)
        return {std::clamp(scenePosition.x, 0, kBoxAreaLimit),
                std::clamp(scenePosition.y, 0, kBoxAreaLimit)};
    return gridPosition(index, sceneLoaded);
}

std::uint32_t modelColour(std::uint8_t modelIndex) {
    // Every index other than 1 and 2, including 0, is Gray.
    switch (modelIndex) {
    case 1:
        return colour::Aqua;
    case 2:
        return colour::Lime;
    default:
        return colour::Gray;
    }
}

bool channelShown(std::uint8_t modelIndex, int channel) {
    // Model 0 shows all four channels; every other model shows only channels 0 and 1.
    return modelIndex == 0 || channel < 2;
}

int celsiusLabelX(std::uint8_t modelIndex) {
    return modelIndex == 0 ? 212 : 140;
}

LightLook signalLook(float level) {
    return truncateReading(level) >= -44 ? kSignalOn : kLightOff;
}

LightLook limiterLook(float value) {
    return truncateReading(value) >= 2 ? kLimiterOn : kLightOff;
}

LightLook clipLook(float level) {
    const int whole = truncateReading(level);
    // Only a whole reading from 0 to 999 lights the clip light.
    return whole >= 0 && whole < 1000 ? kClipOn : kLightOff;
}

LightLook protectionLook(bool active) {
    return active ? kProtectionOn : kLightOff;
}

std::optional<std::string> temperatureText(std::uint8_t value) {
    // Both bounds are exclusive, so 5 and 150 give nothing and the label keeps its previous text.
    if (value > 5 && value < 150) return std::to_string(value);
    return std::nullopt;
}

BoxStatusLook boxStatusLook(const StatusRecord& status, bool demo, bool offline) {
    BoxStatusLook look;
    // Standby is copied before the offline test, so an offline box still shows its last standby
    // state.
    look.standby = status.standby();
    if (offline) {
        look.signal.fill(kLightOff);
        look.limiter.fill(kLightOff);
        look.protection.fill(kLightOff);
        look.temperature.fill(std::string("--"));
        return look;
    }
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<std::size_t>(k);
        look.signal[i] = signalLook(status.signalLevel(k));
        look.limiter[i] = limiterLook(status.limiterReduction(k));
        look.protection[i] = protectionLook(status.protection(k));
        // The sensors land on the labels in the table's order: sensor 0 goes to label 3, 1 to 1, 2
        // to 0 and 3 to 2.
        const auto label = static_cast<std::size_t>(kTemperatureLabelOfSensor[i]);
        look.temperature[label] =
            demo ? std::optional<std::string>("--") : temperatureText(status.temperature(k));
    }
    return look;
}

StandbyLook standbyLook(bool standby) {
    return standby ? StandbyLook{colour::DimGray, "OFF"} : StandbyLook{colour::Green, "ON"};
}

BoxState boxState(bool demo, bool present, bool statusRead, bool reading, bool offline) {
    // The order of the tests sets the priority among the states.
    if (demo) return BoxState::Live;
    if (reading) return BoxState::Reading;
    if (!present) return BoxState::NotFound;
    if (!statusRead) return BoxState::NotRead;
    return offline ? BoxState::Offline : BoxState::Live;
}

BoxStateLook boxStateLook(BoxState state) {
    constexpr std::uint32_t kFault = 0xFFFF4040, kWaiting = 0xFFC0C4CC;
    switch (state) {
    case BoxState::Live:
        // Live gets the default look: no mark, full opacity, usable.
        return {};
    case BoxState::Reading:
        return {"Reading...", kWaiting, 0.3, false};
    case BoxState::NotFound:
        return {"Not Found", kFault, 0.3, false};
    case BoxState::NotRead:
        return {"Not Read", kFault, 0.3, false};
    case BoxState::Offline:
        // Offline is the only dimmed state in which the box can still be used.
        return {"OFFLINE", colour::Orange, 0.45, true};
    }
    // This is reached only by a value outside the enumerators, which gets the Live look.
    return {};
}

} // namespace amp
