#pragma once
// Drives the command exchange with a time variable: applies its store actions to a registry
// and keeps every other action for the test to inspect. No sockets, no sleeping.

#include "AmpRegistry.h"
#include "CommandExchange.h"
#include "MemoryData.h"

#include <algorithm>
#include <string>
#include <vector>

namespace amp::test {

inline constexpr const char* kAmpIp = "127.0.0.7";
inline constexpr int kSlot = 2;

struct ExchangeHarness {
    AmpRegistry registry{','};
    CommandExchange exchange{registry};
    Millis t = 1000;
    Actions seen; // every action but the stores, in order

    ExchangeHarness() {
        registry.slot(kSlot).ipAddress = kAmpIp;
        registry.slot(kSlot).statusRead = true;
        registry.setDemo(false);
    }

    Actions take(Actions actions) {
        Actions rest;
        for (const Action& a : actions)
            if (!applyStore(registry, a)) rest.push_back(a);
        seen.insert(seen.end(), rest.begin(), rest.end());
        return rest;
    }
    // The amplifier's answer to the request in flight: a request held back for its turn
    // leaves first (time moves on to then), as it must before anything can answer it.
    Actions reply(const std::vector<std::uint8_t>& bytes, const std::string& from = kAmpIp) {
        release();
        return arrive(bytes, from);
    }
    // Lets a request held back for its turn leave (time moves on to then).
    void release() {
        while (exchange.holding()) {
            t = std::max(t, *exchange.expiry());
            take(exchange.onExpiry(t));
        }
    }
    // A datagram arriving now, whatever the exchange is doing.
    Actions arrive(const std::vector<std::uint8_t>& bytes, const std::string& from = kAmpIp) {
        return take(exchange.onDatagram(bytes, from, t));
    }
    Actions advance(Millis ms) {
        t += ms;
        return take(exchange.onExpiry(t));
    }

    template <typename T> std::vector<T> all() const {
        std::vector<T> out;
        for (const Action& a : seen)
            if (const auto* x = std::get_if<T>(&a)) out.push_back(*x);
        return out;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : all<action::ShowMessage>())
            out.push_back(m.text);
        return out;
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const auto& l : all<action::Log>())
            out.push_back(l.line);
        return out;
    }
    std::vector<bool> endings() const {
        std::vector<bool> out;
        for (const auto& e : all<action::Ended>())
            out.push_back(e.success);
        return out;
    }
};

// A reply of n bytes starting with head, zero after it.
inline std::vector<std::uint8_t> bytesN(std::size_t n, std::initializer_list<std::uint8_t> head) {
    std::vector<std::uint8_t> b(n, 0);
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}
// The replies as the amplifiers send them: identity and memory names 64 bytes, status 10,
// device name 32, acknowledge 2.
inline std::vector<std::uint8_t> bytes64(std::initializer_list<std::uint8_t> head) {
    return bytesN(64, head);
}
inline std::vector<std::uint8_t> status10(std::initializer_list<std::uint8_t> head) {
    return bytesN(10, head);
}
inline std::vector<std::uint8_t> name32(std::initializer_list<std::uint8_t> head) {
    return bytesN(32, head);
}
inline std::vector<std::uint8_t> ack2(std::uint8_t a, std::uint8_t b) {
    return {a, b};
}

inline std::vector<std::uint8_t> memoryData(const MemoryImage& image) {
    const MemoryData d = MemoryData::fromImage(image);
    return {d.bytes.begin(), d.bytes.end()};
}

inline MemoryImage patternImage(std::uint8_t seed) {
    MemoryImage image;
    for (std::size_t i = 0; i < image.bytes.size(); ++i)
        image.bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return image;
}

} // namespace amp::test
