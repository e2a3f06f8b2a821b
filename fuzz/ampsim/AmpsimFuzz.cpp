// Feeds the simulated amplifier what may arrive on its ports: datagrams on the command port,
// subscriptions on the metering port from several senders, restarts between them, and TFTP
// packets to its boot loader. Checks what the tests that use the simulator rely on: its state
// stays within its bounds (64 memories, a current memory among them, the flash at its size,
// at most eight distinct subscribers), a restart forgets what it must, every reply is a whole
// datagram of bounded size, a TFTP answer is an ACK or an ERROR and a finished transfer never
// resumes, and two amplifiers fed the same datagrams answer and end alike.
//
// Input: byte 0 the model (bit 0), then steps of an opcode (low two bits: 0 a
// command, 1 a metering datagram, 2 a restart, 3 a TFTP packet) and, for a datagram, two
// length bytes and the bytes.
#include "Amplifier.h"
#include "StateDump.h"
#include "Tftp.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

using namespace ampsim;

namespace {

// The longest datagram the amplifier sends: a memory's 1024 bytes and their CRC.
constexpr std::size_t kLongestReply = 1026;

void check(const AmpState& s) {
    if (s.memories.size() != kMemoryCount || s.currentMemory >= kMemoryCount) std::abort();
    if (s.flash.size() != kFlashSize) std::abort();
    if (s.subscribers.size() > Amplifier::kMaxSubscribers) std::abort();
    const std::set<std::pair<std::uint32_t, std::uint16_t>> distinct = [&] {
        std::set<std::pair<std::uint32_t, std::uint16_t>> out;
        for (const Endpoint& e : s.subscribers)
            out.insert({e.address, e.port});
        return out;
    }();
    if (distinct.size() != s.subscribers.size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    AmpState state;
    state.address = 0x7F000002;
    state.mac = "0A.53.49.4D.00.01";
    state.modelCode = (data[0] & 1) ? 7 : 3;
    state.mcuImage.assign(3000, 0x5A);
    Amplifier a(state), b(state);
    std::unique_ptr<TftpReceiver> transfer;
    bool ended = false;

    std::span<const std::uint8_t> rest(data + 1, size - 1);
    while (!rest.empty()) {
        const std::uint8_t op = rest[0];
        rest = rest.subspan(1);
        std::span<const std::uint8_t> datagram;
        if ((op & 3) != 2) {
            if (rest.size() < 2) break;
            const std::size_t want = rest[0] | ((rest[1] & 0x07) << 8);
            rest = rest.subspan(2);
            datagram = rest.first(std::min(want, rest.size()));
            rest = rest.subspan(datagram.size());
        }
        switch (op & 3) {
        case 0: {
            const unsigned resetsBefore = a.state().resets;
            const auto x = a.onCommand(datagram), y = b.onCommand(datagram);
            if (x != y) std::abort();
            if (x && (x->empty() || x->size() > kLongestReply)) std::abort();
            if (a.state().resets < resetsBefore) std::abort();
            break;
        }
        case 1: {
            const Endpoint from{0x7F000001, static_cast<std::uint16_t>(30000 + (op >> 2))};
            a.onMeterDatagram(datagram, from);
            b.onMeterDatagram(datagram, from);
            break;
        }
        case 2: {
            const unsigned resets = a.state().resets;
            a.restart();
            b.restart();
            const AmpState& s = a.state();
            if (s.resets != resets + 1 || s.meteringOn || s.flashAccess || s.selected ||
                s.generator.on || !s.subscribers.empty())
                std::abort();
            break;
        }
        default: {
            if (!transfer) {
                const auto request = tftp::parseRequest(datagram);
                if (!request) break;
                transfer = std::make_unique<TftpReceiver>(
                    (op & 4) ? std::optional<unsigned>(op >> 3) : std::nullopt);
                const auto answer = transfer->start(*request);
                if (answer.size() < 4 || answer[0] != 0 ||
                    (answer[1] != tftp::kAck && answer[1] != tftp::kError))
                    std::abort();
                break;
            }
            const auto before = transfer->state();
            const std::size_t receivedBefore = transfer->received().size();
            const auto answer = (op & 4) ? transfer->onTimeout() : transfer->onPacket(datagram);
            if (!answer.empty() && (answer.size() < 4 || answer[0] != 0 ||
                                    (answer[1] != tftp::kAck && answer[1] != tftp::kError)))
                std::abort();
            // A finished or failed transfer neither resumes nor takes more data.
            if (before != TftpReceiver::State::Receiving &&
                (transfer->state() != before || transfer->received().size() != receivedBefore))
                std::abort();
            if (transfer->received().size() > receivedBefore + tftp::kBlockSize) std::abort();
            ended = ended || transfer->state() != TftpReceiver::State::Receiving;
            break;
        }
        }
        check(a.state());
    }
    const DumpedAmp x{1, &a.state()}, y{1, &b.state()};
    if (settingsJson(x) != settingsJson(y)) std::abort();
    (void)ended;
    return 0;
}
