// The updater's side: DSP flash pages, the reset request and the boot loader's TFTP write.

#include "RawFrames.h"
#include "common/ScrambleKey.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

const std::string kAmp = "127.0.0.2";
// 69 is the standard TFTP port; the reset request and the uploads both go to it.
constexpr std::uint16_t kBootPort = 69;

// Builds a 262-byte frame with the 24-bit address low byte first in bytes 3–5 and the page in
// bytes 6–261 (6 + 256 = 262). For example, 0x01FF00 becomes 00 FF 01.
Bytes flashFrame(std::uint8_t kind, std::uint32_t address, const Bytes& page = {}) {
    Bytes f = frame(kind,
                    {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
                     static_cast<std::uint8_t>(address >> 16), 0},
                    262);
    std::copy(page.begin(), page.end(), f.begin() + 6);
    return f;
}

// The same seed always gives the same bytes, so expected contents can be rebuilt.
Bytes pattern(unsigned seed, std::size_t size) {
    std::mt19937 gen(seed);
    Bytes b(size);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(gen());
    return b;
}

// XOR with the repeating key. Doing it twice gives back the original, so the test uploads the
// scrambled form and expects the plain image to be stored.
Bytes scrambled(Bytes image) {
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] ^= static_cast<std::uint8_t>(amp::kScrambleKey[i % amp::kScrambleKey.size()]);
    return image;
}

// at + n must not exceed b.size().
Bytes slice(const Bytes& b, std::size_t at, std::size_t n) {
    return Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

bool answersCommands(UdpPeer& peer, const std::string& amp = kAmp) {
    // The short 150 ms wait keeps the polling loops responsive.
    return peer.ask(amp, kCommandPort, command(6), 150ms).has_value();
}

// Each attempt takes up to 150 ms; this returns true at the first status reply, or false once
// `limit` has passed.
bool waitUntilAnswering(UdpPeer& peer, std::chrono::milliseconds limit,
                        const std::string& amp = kAmp) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
        if (answersCommands(peer, amp)) return true;
    return false;
}

// tftp-hpa's client as an independent peer; true when it ran and said nothing.
bool tftpPut(const std::string& file) {
    // Binary-mode put of `file` as "firmware.bin" to port 69, with stderr merged so that any
    // complaint shows up as output.
    const std::string cmd = "tftp -m binary " + kAmp + " " + std::to_string(kBootPort) +
                            " -c put " + file + " firmware.bin 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    std::string output;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        output += buf;
    const int status = pclose(p);
    // Any output at all counts as failure, even when the exit code is 0.
    EXPECT_EQ(output, "") << "tftp said: " << output;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && output.empty();
}

// A TFTP DATA packet: opcode 3 and the block number, both big-endian, then the data. Block 1
// starts 00 03 00 01.
Bytes tftpData(std::uint16_t block, const Bytes& data) {
    Bytes p(4 + data.size());
    p[1] = 3;
    p[2] = static_cast<std::uint8_t>(block >> 8);
    p[3] = static_cast<std::uint8_t>(block);
    std::copy(data.begin(), data.end(), p.begin() + 4);
    return p;
}

// A TFTP write request: opcode 2, a zero-length file name, then the mode "octet" ending in a zero.
const Bytes kWriteRequest{0, 2, 0, 'o', 'c', 't', 'e', 't', 0}; // empty file name

} // namespace

TEST(Flash, ErasesAndWritesPagesOnlyWhileAccessIsOn) {
    TempDir dir;
    SimProcess sim({"--amps", "1", "--announce-interval", "0", "--state-dir", dir.path().string()});
    ASSERT_TRUE(sim.ready());
    UdpPeer peer;
    auto ack = [&](const Bytes& f) {
        const auto d = peer.ask(kAmp, kCommandPort, f);
        return d ? d->bytes : Bytes{};
    };
    // 0xEE 0x04 is the refusal for a flash frame while access is off or the address is out of
    // range.
    const Bytes ok{0, 0}, refused{0xEE, 0x04};
    const Bytes p1 = pattern(1, 256), p2 = pattern(2, 256), p3 = pattern(3, 256);

    // Kind 17 switches access (1 means on), 18 programs a 256-byte page and 19 erases.
    EXPECT_EQ(ack(flashFrame(18, 0x000200, p1)), refused) << "access is off at first";
    EXPECT_EQ(ack(flashFrame(17, 1)), ok);
    EXPECT_EQ(ack(flashFrame(18, 0x000100, p1)), ok); // erased again just below
    // This erase clears the page just written at 0x100, which is why 0x100 reads back as all 0xFF.
    EXPECT_EQ(ack(flashFrame(19, 0x000000)), ok);
    EXPECT_EQ(ack(flashFrame(18, 0x000200, p1)), ok);
    EXPECT_EQ(ack(flashFrame(18, 0x000300, p2)), ok);
    // Programming over a written page without an erase ANDs the bits, so the expected bytes are p2
    // & p3.
    EXPECT_EQ(ack(flashFrame(18, 0x000300, p3)), ok); // no erase in between
    EXPECT_EQ(ack(flashFrame(19, 0x010000)), ok);
    EXPECT_EQ(ack(flashFrame(18, 0x01FF00, p3)), ok);
    // 0x020000 = 131072 is the first address past the image. 0x01FF00 is the last page that fits:
    // 0x01FF00 + 256 = 0x020000.
    EXPECT_EQ(ack(flashFrame(18, 0x020000, p3)), refused) << "past the 128 KiB image";
    EXPECT_EQ(ack(frame(17, {0})), ok); // "off" travels as 64 bytes
    EXPECT_EQ(ack(flashFrame(19, 0x000000)), refused);

    ASSERT_TRUE(sim.dumpState());
    const Bytes flash = readFile(dir.file("amp01.flash.bin"));
    // 131072 bytes is 128 KiB.
    ASSERT_EQ(flash.size(), 131072u);
    EXPECT_EQ(slice(flash, 0x100, 256), Bytes(256, 0xFF));
    EXPECT_EQ(slice(flash, 0x200, 256), p1);
    Bytes both(256);
    for (int i = 0; i < 256; ++i)
        both[i] = p2[i] & p3[i]; // programming only clears bits
    EXPECT_EQ(slice(flash, 0x300, 256), both);
    // After the erase at 0, the rest of the first 64 KiB is still 0xFF; only 0x200 and 0x300 were
    // programmed.
    EXPECT_EQ(slice(flash, 0x400, 0x10000 - 0x400), Bytes(0x10000 - 0x400, 0xFF));
    // The erase at 0x10000 leaves the second 64 KiB at 0xFF, except for the last page.
    EXPECT_EQ(slice(flash, 0x10000, 0xFF00), Bytes(0xFF00, 0xFF));
    EXPECT_EQ(slice(flash, 0x1FF00, 256), p3);
}

TEST(Flash, ALostAcknowledgementIsTheNumberedOneAndItsFrameIsCarriedOut) {
    TempDir dir;
    SimProcess sim({"--amps", "1", "--announce-interval", "0", "--state-dir", dir.path().string(),
                    "--fault", "1:lose-flash-ack=3,lose-flash-ack=5"});
    ASSERT_TRUE(sim.ready());
    UdpPeer peer;
    auto answered = [&](const Bytes& f) {
        // A lost acknowledgement shows up as no reply within 300 ms.
        return peer.ask(kAmp, kCommandPort, f, 300ms).has_value();
    };
    const Bytes p1 = pattern(1, 256), p2 = pattern(2, 256);
    EXPECT_TRUE(answered(flashFrame(17, 1)));             // 1
    EXPECT_TRUE(answered(flashFrame(19, 0x000000)));      // 2
    EXPECT_FALSE(answered(flashFrame(18, 0x000100, p1))); // 3: lost, but written
    EXPECT_TRUE(answered(flashFrame(18, 0x000200, p2)));  // 4
    // Rewriting p1 over p1 leaves p1 (p1 & p1 = p1), so the lost fifth acknowledgement does not
    // change the result.
    EXPECT_FALSE(answered(flashFrame(18, 0x000100, p1))); // 5: the same page again
    EXPECT_TRUE(answered(flashFrame(18, 0x000300, p1)));  // 6
    EXPECT_TRUE(answered(command(6))) << "other replies are not counted";

    ASSERT_TRUE(sim.dumpState());
    const Bytes flash = readFile(dir.file("amp01.flash.bin"));
    EXPECT_EQ(slice(flash, 0x100, 256), p1);
    EXPECT_EQ(slice(flash, 0x200, 256), p2);
}

TEST(Boot, ResetThenTftpUploadKeepsTheUnscrambledImage) {
    TempDir dir;
    SimProcess sim({"--amps", "1", "--announce-interval", "0", "--state-dir", dir.path().string(),
                    "--boot-window", "4000", "--startup-time", "300", "--amp",
                    "1:upload-firmware=25"});
    ASSERT_TRUE(sim.ready());
    UdpPeer peer;
    // Sizes: several blocks with a short last one, an exact multiple of 512 (an empty last
    // block follows), and an empty image.
    for (std::size_t size : {1300u, 1024u, 0u}) {
        SCOPED_TRACE(size);
        const Bytes image = pattern(static_cast<unsigned>(size), size);
        const std::string file = dir.file("mcu.scrambled");
        writeFile(file, scrambled(image));

        // Taking the record count first means waitForRecord only looks at datagrams received after
        // this point.
        const std::size_t recorded = sim.received().size();
        peer.send(kAmp, kBootPort, {'R'});
        // Waits until the record shows the 'R' arriving on port 69, so the following checks run
        // after the reset has been received.
        ASSERT_TRUE(sim.waitForRecord(recorded, [](const amp::test::Recorded& r) {
            return r.localPort == kBootPort && r.bytes == Bytes{'R'};
        }));
        // While it restarts, the amplifier does not answer a status request within 150 ms.
        EXPECT_FALSE(answersCommands(peer)) << "restarting amplifiers do not answer";
        ASSERT_TRUE(tftpPut(file));
        EXPECT_TRUE(waitUntilAnswering(peer, 3s));

        ASSERT_TRUE(sim.dumpState());
        // The stored image must equal the unscrambled bytes.
        EXPECT_EQ(readFile(dir.file("amp01.mcu.bin")), image);
    }
    // Byte 1 of the identity reply is the firmware.
    EXPECT_EQ(peer.ask(kAmp, kCommandPort, command(12))->bytes[1], 25);
}

TEST(Boot, TftpFaultsAndRequestsOutsideTheBootLoader) {
    // Amplifier 1 sends an error at once, amplifier 2 loses one ACK, and amplifier 3 sends its
    // error at block 2.
    SimProcess sim({"--amps", "3", "--announce-interval", "0", "--boot-window", "3000",
                    "--startup-time", "200", "--fault", "1:tftp-error", "--fault",
                    "2:tftp-lose-acks=1", "--fault", "3:tftp-error=2"});
    ASSERT_TRUE(sim.ready());
    UdpPeer tftp;

    // A write request to a running amplifier goes unanswered.
    tftp.send("127.0.0.3", kBootPort, kWriteRequest);
    EXPECT_FALSE(tftp.receive(300ms));

    // Amplifier 1 answers the write request with an ERROR packet, then starts again.
    tftp.send("127.0.0.2", kBootPort, {'R'});
    tftp.send("127.0.0.2", kBootPort, kWriteRequest);
    auto error = tftp.receive(1000ms);
    ASSERT_TRUE(error);
    // Opcode 5 is a TFTP ERROR; the final zero ends its message text.
    EXPECT_EQ(slice(error->bytes, 0, 2), (Bytes{0, 5}));
    EXPECT_EQ(error->bytes.back(), 0);
    UdpPeer peer;
    // Waits for amplifier 1 (kAmp) to answer commands again after the failed transfer.
    EXPECT_TRUE(waitUntilAnswering(peer, 2s));

    // Amplifier 2 loses its first ACK: the repeated request gets it, from the transfer's port.
    tftp.send("127.0.0.3", kBootPort, {'R'});
    tftp.send("127.0.0.3", kBootPort, kWriteRequest);
    EXPECT_FALSE(tftp.receive(300ms));
    tftp.send("127.0.0.3", kBootPort, kWriteRequest);
    auto ack0 = tftp.receive(1000ms);
    ASSERT_TRUE(ack0);
    EXPECT_EQ(ack0->bytes, (Bytes{0, 4, 0, 0}));
    // The ACK comes from a new transfer port, not 69, and data must be sent to that port.
    EXPECT_NE(ack0->fromPort, kBootPort);
    const auto ack1 = tftp.ask("127.0.0.3", ack0->fromPort, tftpData(1, pattern(9, 100)));
    ASSERT_TRUE(ack1);
    EXPECT_EQ(ack1->bytes, (Bytes{0, 4, 0, 1}));

    // Amplifier 3 takes block 1 and refuses block 2.
    tftp.send("127.0.0.4", kBootPort, {'R'});
    const auto start = tftp.ask("127.0.0.4", kBootPort, kWriteRequest);
    ASSERT_TRUE(start);
    // A full 512-byte block keeps the transfer open, so block 2 is expected next and is refused.
    EXPECT_EQ(tftp.ask("127.0.0.4", start->fromPort, tftpData(1, Bytes(512, 1)))->bytes,
              (Bytes{0, 4, 0, 1}));
    EXPECT_EQ(slice(tftp.ask("127.0.0.4", start->fromPort, tftpData(2, Bytes(10, 2)))->bytes, 0, 2),
              (Bytes{0, 5}));
}

TEST(Boot, SwitchedOnAmplifierWaitsInItsBootLoaderFirst) {
    TempDir dir;
    SimProcess sim({"--amps", "2", "--announce-interval", "0", "--state-dir", dir.path().string(),
                    "--boot-window", "1000", "--startup-time", "200", "--amp",
                    "all:boot-loader=1"});
    ASSERT_TRUE(sim.ready());
    UdpPeer tftp, peer;
    // Amplifier 2 does not answer commands while it waits in its boot loader.
    EXPECT_FALSE(peer.ask("127.0.0.3", kCommandPort, command(6), 200ms));

    // Amplifier 1 takes an upload without any reset request.
    const Bytes image = pattern(4, 100);
    const auto ack0 = tftp.ask(kAmp, kBootPort, kWriteRequest);
    ASSERT_TRUE(ack0);
    // A 100-byte block is shorter than 512, so it ends the transfer.
    EXPECT_EQ(tftp.ask(kAmp, ack0->fromPort, tftpData(1, scrambled(image)))->bytes,
              (Bytes{0, 4, 0, 1}));
    EXPECT_TRUE(waitUntilAnswering(peer, 2s));
    ASSERT_TRUE(sim.dumpState());
    EXPECT_EQ(readFile(dir.file("amp01.mcu.bin")), image);

    // Amplifier 2 got nothing and starts once its boot loader has waited long enough.
    EXPECT_TRUE(waitUntilAnswering(peer, 2s, "127.0.0.3"));
}
