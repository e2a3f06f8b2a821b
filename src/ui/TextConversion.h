#pragma once
// Byte texts shown in the windows, each conversion named after the encoding it reads. Texts the
// program writes itself are UTF-8; 8-bit texts read from files or amplifiers, byte for byte,
// are Latin-1.

#include <QString>
#include <string_view>

namespace amp::ui {

inline QString fromUtf8Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString fromLatin1Text(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace amp::ui
