#pragma once
// 10 log10(x) for the response sum's products, written out so that the compiler can work on
// many points at a time and no library call sits in the loop. Exact to about one unit in the
// last place for positive normal numbers, the only ones the sum passes here (zero,
// subnormals, infinities and NaN go through std::log10 instead).

#include <bit>
#include <cstdint>
#include <initializer_list>

namespace amp {

inline double powerRatioDb(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    // Split x = m 2^e with m in [sqrt(1/2), sqrt(2)): offsetting the bits by the mantissa of
    // sqrt(2) makes the exponent field round instead of truncate.
    const std::uint64_t e = (bits + (0x3FF0000000000000ull - 0x3FE6A09E667F3BCDull)) >> 52;
    const double m = std::bit_cast<double>(bits - ((e - 1023) << 52));
    // e as a double without an integer conversion: 2^52 + e, less 2^52 and the bias.
    const double exponent =
        std::bit_cast<double>(0x4330000000000000ull | e) - (4503599627370496.0 + 1023.0);
    // ln m = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...), s = (m - 1)/(m + 1), |s| < 0.172.
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = 1.0 / 21;
    for (const double c : {1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7,
                           1.0 / 5, 1.0 / 3, 1.0})
        p = p * z + c;
    const double ln = exponent * 0.6931471805599453 + 2.0 * s * p;
    return 4.342944819032518 * ln; // 10 / ln 10
}

} // namespace amp
