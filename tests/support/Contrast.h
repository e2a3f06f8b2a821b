#pragma once
// How well two colours on screen stand apart, for the tests that check what a window draws.

#include <QColor>
#include <algorithm>
#include <cmath>

namespace amp::test {

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21; 3 is
// the least they ask of a control against its background).
inline double contrast(QColor a, QColor b) {
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace amp::test
