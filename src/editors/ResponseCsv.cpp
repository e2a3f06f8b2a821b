/*
 * Builds CSV text from a grid and a curve: each point becomes one line, with appendFixed writing
 * the frequency and the gain through std::to_chars, so the user's locale never changes the decimal
 * point.
 */
#include "ResponseCsv.h"

#include <charconv>
#include <cmath>

namespace amp {

namespace {

void appendFixed(std::string& out, double v, int decimals) {
    // A value that rounds to zero is written as zero, never as "-0.0000".
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0.0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

} // namespace

std::string responseCsv(const FrequencyGrid& grid, const ResponseCurve& curve) {
    std::string out = "frequency_hz,gain_db\n";
    // About 24 characters per line are reserved, so most curves fill the string without
    // reallocating.
    out.reserve(out.size() + FrequencyGrid::kPoints * 24);
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i) {
        appendFixed(out, grid.frequency[i], 3);
        out += ',';
        appendFixed(out, curve[i], 4);
        out += '\n';
    }
    return out;
}

} // namespace amp
