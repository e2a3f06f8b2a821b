#pragma once
// Record texts are 8-bit (Windows-1252); the windows show Unicode. These convert at the edge.

#include "Text8.h"

#include <QString>
#include <string>
#include <string_view>

namespace amp {

inline QString fromRecordText(std::string_view text8) {
    return QString::fromStdString(fromText8(text8));
}

inline std::string toRecordText(const QString& text) {
    return toText8(text.toStdString());
}

} // namespace amp
