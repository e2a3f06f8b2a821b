// Feeds arbitrary text to the typed-number parsers, the updater's command-line parser and the
// TFTP packet reader and builder. Checks: a parsed decimal is finite and reads back from its
// own formatting, an integer reads back from its decimal text, a command line either names
// its error or gives a boot port in range, and a TFTP packet never grows past its buffer and
// builds requests and blocks with the fields it was given.
#include "CTFTPClient.h"
#include "FlashCommandLine.h"
#include "NumberText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace amp;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void numbers(std::string_view text, char sep) {
    if (const auto d = parseDecimal(text, sep)) {
        check(std::isfinite(*d));
        // Four decimals round-trip within half of the last place (for magnitudes where
        // doubles still hold that place).
        if (std::fabs(*d) < 1e12) {
            const std::string shown = formatNumber(*d, "0.0000", sep);
            const auto back = parseDecimal(shown, sep);
            check(back.has_value());
            check(std::fabs(*back - *d) <= 0.00005 + std::fabs(*d) * 1e-15);
        }
    }
    if (const auto n = parseInteger(text)) check(parseInteger(std::to_string(*n)) == n);
}

void commandLine(std::string_view text) {
    std::vector<std::string> args;
    std::string word;
    for (const char c : text) {
        if (c == '\0') {
            args.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    args.push_back(word);
    const FlashOptions o = parseFlashCommandLine(args);
    if (o.error.empty()) check(o.bootPort >= 1 && o.bootPort <= 65535);
}

void tftpPacket(std::span<const std::uint8_t> bytes) {
    CTFTPClient::CPacket p;
    const auto buffer = p.buffer();
    const std::size_t n = std::min(bytes.size(), buffer.size());
    std::memcpy(buffer.data(), bytes.data(), n);
    p.setReceived(static_cast<int>(n));
    char text[1024];
    if (p.IsError() && p.FormatError(text, sizeof text)) {
        check(text[0] == '#');
        check(std::strlen(text) < sizeof text);
    }
    for (std::int32_t block : {0, 1, 65535, 65536})
        if (p.IsAck(block)) check(n == 4 && block <= 65535);

    // Building: a request names the file; a block carries the given bytes after its header.
    const std::string name(reinterpret_cast<const char*>(bytes.data()),
                           std::min<std::size_t>(bytes.size(), 600));
    const std::string cname(name.c_str());
    CTFTPClient::CPacket request;
    if (request.MakeWriteRequest(cname.c_str())) {
        check(cname.size() <= 512);
        check(request.length() == static_cast<int>(2 + cname.size() + 1 + 5 + 1));
        check(request.GetWord(0) == 2);
    } else {
        check(cname.size() > 512);
    }
    CTFTPClient::CPacket block;
    const auto payload = bytes.first(std::min<std::size_t>(bytes.size(), 512));
    const std::int32_t number = bytes.empty() ? 0 : bytes[0] * 300;
    check(block.MakeData(number, payload));
    check(block.length() == static_cast<int>(4 + payload.size()));
    check(block.GetWord(0) == 3 && block.GetWord(2) == (number & 0xFFFF));
    check(std::equal(payload.begin(), payload.end(), block.bytes().begin() + 4));
    check(block.length() <= CTFTPClient::CPacket::kCapacity);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    switch (data[0] % 3) {
    case 0:
        numbers(text, (data[0] & 4) ? ',' : '.');
        break;
    case 1:
        commandLine(text);
        break;
    default:
        tftpPacket(rest);
        break;
    }
    return 0;
}
