/*
 * Implements the I/O-free link machine: each start method builds its frame, copies it into the
 * request and passes it to begin(), which either sends it now or holds it until quietUntil_.
 * onDatagram() and onExpiry() then drive the running wait through transmit(), again(),
 * memoryFailed() and finally end(), which stops the timer, emits Ended and pushes quietUntil_
 * forward for the next request. onAnnouncement() fixes the one amplifier address that onDatagram()
 * and onStatusDatagram() accept. frame_ and flash_ are reused buffers, so every request is copied
 * out before it is returned.
 */
#include "UpdaterLink.h"

#include "Announcement.h"
#include "Commands.h"
#include "MemoryData.h"
#include "Replies.h"

#include <algorithm>
#include <cstdio>

namespace amp {

namespace fa = flashaction;

namespace {

// onAnnouncement() ignores datagrams shorter than this.
constexpr std::size_t kMinAnnouncement = 9;
// The serial is the 8 characters of the MAC text from index 9: a 17-character MAC gives its
// characters 9 to 16.
constexpr std::size_t kSerialStart = 9;
constexpr std::size_t kSerialLength = 8;
// Name replies are cut to this many bytes before decoding, so a name has at most 23 characters
// whatever the amplifier sends.
constexpr std::size_t kNameTerminator = 23;

// Send actions own their bytes: frame_ and flash_ are rebuilt by the next request, so a span into
// them would change under the shell.
std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

// Two uppercase digits, e.g. 0x0A gives "0A"; the third byte holds the terminator.
std::string hex2(std::uint8_t b) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

// At least six digits, e.g. 0x1000 gives "0x001000"; 16 bytes fit the prefix, eight digits and the
// terminator.
std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(address));
    return text;
}

} // namespace

// ---- discovery

std::optional<UpdaterLink::Heard>
UpdaterLink::onAnnouncement(std::span<const std::uint8_t> datagram, std::string_view sender) {
    // Only one announcement is taken per startListening(): listening ends here, so later ones are
    // ignored.
    if (!listening_ || datagram.size() < kMinAnnouncement) return std::nullopt;
    listening_ = false;
    const Announcement a = Announcement::parse(datagram);
    Heard heard;
    heard.taken.mac = a.mac;
    // Clamping the start keeps substr from throwing on a MAC text shorter than 9 characters; such
    // a MAC gives an empty serial.
    heard.taken.serial = a.mac.substr(std::min(kSerialStart, a.mac.size()), kSerialLength);
    heard.taken.ipText = a.ip;
    heard.taken.address = std::string(sender);
    heard.log = {fa::Log{"MAC:" + a.mac}, fa::Log{"IP:" + a.ip}};
    address_ = heard.taken.address;
    found_ = true;
    // What an amplifier reported belongs to it: a new Discover reads it again.
    reportedLock_.reset();
    reportedName_.reset();
    return heard;
}

// ---- commands without a wait

FlashActions UpdaterLink::sendCommand(FrameKind kind) {
    // Only the kind byte is set: the rest of the frame is whatever the window built in frame()
    // before.
    frame_.setByte(CommandFrame::kKind, static_cast<std::uint8_t>(kind));
    return {fa::Send{Channel::Command, copyOf(frame_.span())}};
}

FlashActions UpdaterLink::subscribeMetering() const {
    // The frame size in zeros, with no kind byte and no wait.
    return {fa::Send{Channel::Metering, std::vector<std::uint8_t>(CommandFrame::kSize, 0)}};
}

FlashActions UpdaterLink::requestReset() const {
    return {fa::Send{Channel::Reset, {'R'}}};
}

// ---- waits

std::optional<Millis> UpdaterLink::deadline() const {
    return waiting() ? std::optional(deadline_) : std::nullopt;
}

// Resets the per-request counters, so sends_ and answered_ describe only this request when end()
// computes the quiet time.
FlashActions UpdaterLink::begin(Wait wait, ExpectedReply expected, int timeoutMs, int transmissions,
                                Datagrams request, Millis now) {
    wait_ = wait;
    expected_ = expected;
    timeoutMs_ = timeoutMs;
    transmissions_ = transmissions;
    request_ = std::move(request);
    sends_ = 0;
    answered_ = 0;
    FlashActions out;
    if (now < quietUntil_) {
        // An earlier request may still be answered: this one leaves when that can no longer
        // happen, so that answer cannot be taken for this one's.
        holding_ = true;
        // The deadline becomes the end of the quiet time; onExpiry() sees holding_ and sends the
        // first copy then.
        deadline_ = quietUntil_;
        out.push_back(fa::StartTimer{deadline_});
        return out;
    }
    transmit(out, now);
    return out;
}

void UpdaterLink::transmit(FlashActions& out, Millis now) {
    holding_ = false;
    // firstSent_ is set only for the first copy, so end() measures latency from it even after
    // resends.
    if (sends_ == 0) firstSent_ = now;
    lastSent_ = now;
    ++sends_;
    deadline_ = now + timeoutMs_;
    out.push_back(fa::StartTimer{deadline_});
    // DropPending comes before the sends, so replies to earlier requests still queued are gone
    // before this one's answer can arrive. A memory request sends two datagrams in this order:
    // header, then record.
    out.push_back(fa::DropPending{});
    for (const auto& bytes : request_)
        out.push_back(fa::Send{Channel::Command, bytes});
}

bool UpdaterLink::again(FlashActions& out, Millis now, const std::string& why) {
    // With kReplyTransmissions = 2 the first transmit makes sends_ 1, one again() makes it 2, and
    // the next again() returns false.
    if (sends_ >= transmissions_) return false;
    out.push_back(fa::Log{why + ", sent again"});
    transmit(out, now);
    return true;
}

void UpdaterLink::end(FlashActions& out, Outcome outcome, Millis now) {
    // Copies of the request that got no answer of their own may still be answered: as late as
    // the answer that came (it may answer the first copy), counted from the last copy. A
    // request that got no answer at all may still get one within two of its time-outs.
    Millis until = answered_ > 0 ? now + kSettle : 0;
    // Example: first copy at 0, second at 1000, answer at 1300: latency 1300, so until = 1000 +
    // 1300 + max(250, 325) = 2625. A single copy answered at 1300 gives only 1300 + kSettle =
    // 1310.
    if (answered_ > 0 && sends_ > answered_) {
        const Millis latency = now - firstSent_;
        until = lastSent_ + latency + std::max<Millis>(kQuietMargin, latency / 4);
    } else if (answered_ == 0 && sends_ > 0) {
        // Example: last copy at 1000 with a 1000 ms time-out and no answer gives 3000.
        until = lastSent_ + 2 * static_cast<Millis>(timeoutMs_);
    }
    // quietUntil_ only grows, so a short quiet time never cuts an earlier, longer one.
    quietUntil_ = std::max(quietUntil_, until);
    wait_ = Wait::None;
    holding_ = false;
    expected_ = ExpectedReply::None;
    out.push_back(fa::StopTimer{});
    out.push_back(fa::Ended{outcome});
}

FlashActions UpdaterLink::startRequest(ExpectedReply which, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    switch (which) {
    case ExpectedReply::Identity:
        buildCommand(frame_, CommandCode::RequestIdentity);
        break;
    case ExpectedReply::LockStatus:
        buildCommand(frame_, CommandCode::RequestStatus);
        break;
    case ExpectedReply::Name:
        buildCommand(frame_, CommandCode::RequestDeviceName);
        break;
    case ExpectedReply::SensorDetect:
        buildRequestSensors(frame_);
        break;
    default:
        // The acknowledge kinds and None have their own start methods or none, and are refused
        // here without sending.
        return {fa::Ended{Outcome::Busy}}; // only these requests wait this way
    }
    frame_.setByte(CommandFrame::kKind, static_cast<std::uint8_t>(FrameKind::Command));
    return begin(Wait::Reply, which, kReplyWait, kReplyTransmissions, {copyOf(frame_.span())}, now);
}

FlashActions UpdaterLink::startCheck(Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    buildCommand(frame_, CommandCode::RequestIdentity);
    frame_.setByte(CommandFrame::kKind, static_cast<std::uint8_t>(FrameKind::Command));
    return begin(Wait::Check, ExpectedReply::Identity, kCheckTimeout, 1, {copyOf(frame_.span())},
                 now);
}

FlashActions UpdaterLink::startFlashAccess(bool on, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    buildSetFlashAccess(flash_, on);
    // The send length chosen here stays for later erase frames until flash access is switched
    // again.
    sendLength_ = on ? FlashFrame::kSize : FlashFrame::kShortSize;
    flashWhat_ = on ? "flash access on" : "flash access off";
    return begin(Wait::Flash, ExpectedReply::FlashAccess, kFlashTimeout, kFlashTransmissions,
                 {copyOf(flash_.first(sendLength_))}, now);
}

FlashActions UpdaterLink::startEraseSector(std::uint32_t address, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    // The erase frame travels with the length the last startFlashAccess() set.
    buildEraseFlashSector(flash_, address);
    flashWhat_ = "erase of sector " + hexAddress(address);
    return begin(Wait::Flash, ExpectedReply::FlashErase, kEraseTimeout, kFlashTransmissions,
                 {copyOf(flash_.first(sendLength_))}, now);
}

FlashActions UpdaterLink::startWriteFlashPage(
    std::uint32_t address, std::span<const std::uint8_t, FlashFrame::kPageSize> page, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    buildWriteFlashPage(flash_, address, page);
    flashAddress_ = address;
    flashWhat_ = "page " + hexAddress(address);
    // A page always travels whole, whatever the send length.
    return begin(Wait::Flash, ExpectedReply::FlashPage, kFlashTimeout, kFlashTransmissions,
                 {copyOf(flash_.first(FlashFrame::kSize))}, now);
}

FlashActions UpdaterLink::startSendMemory(int index, const MemoryImage& record, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    // A memory that used up its transmissions leaves memoryRetries_ at the limit, so every later
    // memory ends here; only a correct CRC (in onDatagram) sets it back to 0.
    if (memoryRetries_ >= kMaxMemoryTransmissions) return {fa::Ended{Outcome::Skipped}};
    // Out-of-range indexes are clamped, e.g. 70 becomes 63, rather than refused.
    memoryIndex_ = std::clamp(index, 0, 63);
    memory_ = record;
    frame_.setHeader(FrameKind::WriteMemory, static_cast<std::uint8_t>(memoryIndex_));
    FlashActions out =
        begin(Wait::Memory, ExpectedReply::MemoryCrc, kMemoryTimeout, kMaxMemoryTransmissions,
              {copyOf(frame_.span()), copyOf(MemoryData::fromImage(memory_).span())}, now);
    const int n = memoryIndex_ + 1; // 1..64
    // Zero-padded to two digits: index 4 gives "05", index 63 gives "64".
    const std::string text = (n < 10 ? "0" : "") + std::to_string(n);
    out.push_back(
        fa::ShowMemoryProgress{std::string("Sending Memory: ") + text + " to IP: " + address_});
    return out;
}

void UpdaterLink::memoryFailed(FlashActions& out, Millis now) {
    // The retries count over the run: once a memory used them up, no later one is sent.
    ++memoryRetries_;
    // memoryRetries_ counts failures, not sends_: the fourth failure in a row ends the wait with
    // Failed, after four transmissions.
    if (memoryRetries_ < kMaxMemoryTransmissions) {
        transmit(out, now);
        return;
    }
    out.push_back(fa::Log{"memory " + std::to_string(memoryIndex_ + 1) + " not written after " +
                          std::to_string(kMaxMemoryTransmissions) + " transmissions"});
    end(out, Outcome::Failed, now);
}

std::size_t UpdaterLink::replyLength(ExpectedReply which) {
    switch (which) {
    case ExpectedReply::Identity:
        return kIdentityLength;
    case ExpectedReply::LockStatus:
        return kStatusLength;
    case ExpectedReply::Name:
        return kNameLength;
    case ExpectedReply::SensorDetect:
        return kSensorLength;
    case ExpectedReply::MemoryCrc:
    case ExpectedReply::FlashAccess:
    case ExpectedReply::FlashPage:
    case ExpectedReply::FlashErase:
        return kAcknowledgeLength;
    case ExpectedReply::None:
        break;
    }
    // Longer than any clipped datagram, so the length check in onDatagram() rejects everything
    // when no reply is awaited.
    return kMaxDatagram + 1; // nothing is awaited: nothing fits
}

FlashActions UpdaterLink::onDatagram(std::span<const std::uint8_t> datagram,
                                     std::string_view sender, Millis now) {
    FlashActions out;
    // A held request has not been sent yet, so anything arriving then can only answer an earlier
    // request.
    if (!found_ || sender != address_ || !waiting() || holding_) return out;
    datagram = clipDatagram(datagram);
    if (datagram.size() < replyLength(expected_)) return out;
    // answered_ grows before the reply is judged, so a refused flash frame or a bad CRC also
    // counts as an answer when end() computes the quiet time.
    ++answered_;
    switch (expected_) {
    case ExpectedReply::None:
        return out;
    case ExpectedReply::Identity:
        out.push_back(fa::ShowIdentity{identityView(datagram, separator_)});
        end(out, Outcome::Ok, now);
        return out;
    case ExpectedReply::LockStatus: {
        const StatusReply status = StatusReply::decode(datagram);
        const std::string password = status.passwordText();
        // The password text is cut at its first NUL; with none, all of it is kept.
        reportedLock_ = ReportedLock{status.locked(), password.substr(0, password.find('\0'))};
        out.push_back(fa::ShowLock{lockView(datagram)});
        end(out, Outcome::Ok, now);
        return out;
    }
    case ExpectedReply::Name: {
        // Byte 23 is forced to zero: at most 23 characters.
        const auto name = DeviceNameReply::decode(datagram.first(kNameTerminator));
        reportedName_ = name.name;
        out.push_back(fa::ShowName{name.name});
        end(out, Outcome::Ok, now);
        return out;
    }
    case ExpectedReply::SensorDetect:
        out.push_back(fa::ShowSensors{sensorView(datagram)});
        end(out, Outcome::Ok, now);
        return out;
    case ExpectedReply::MemoryCrc: {
        const Acknowledge ack = Acknowledge::decode(datagram);
        out.push_back(fa::Log{"crc response: " + hex2(ack.result0) + "-" + hex2(ack.result1)});
        // Only an acknowledge of two zero bytes accepts the memory; any other value is handled
        // like a missing answer.
        if (ack.bothZero()) {
            memoryRetries_ = 0;
            end(out, Outcome::Ok, now);
        } else {
            memoryFailed(out, now);
        }
        return out;
    }
    case ExpectedReply::FlashPage:
    case ExpectedReply::FlashAccess:
    case ExpectedReply::FlashErase: {
        const Acknowledge ack = Acknowledge::decode(datagram);
        if (!ack.bothZero()) {
            // A refusal uses up one of the kFlashTransmissions like a time-out; after the last one
            // the wait fails instead of timing out.
            if (!again(out, now,
                       flashWhat_ + " refused (" + hex2(ack.result0) + "-" + hex2(ack.result1) +
                           ")")) {
                out.push_back(fa::Log{flashWhat_ + " refused " +
                                      std::to_string(kFlashTransmissions) + " times"});
                end(out, Outcome::Failed, now);
            }
            return out;
        }
        // Only a page reports its address, which moves the progress display.
        if (expected_ == ExpectedReply::FlashPage)
            out.push_back(fa::ShowFlashAddress{flashAddress_});
        end(out, Outcome::Ok, now);
        return out;
    }
    }
    return out;
}

FlashActions UpdaterLink::onExpiry(Millis now) {
    FlashActions out;
    // A timer that fires early or after the wait ended does nothing, so a stale expiry cannot end
    // or resend a newer request.
    if (!waiting() || now < deadline_) return out;
    if (holding_) {
        transmit(out, now); // the quiet time is over
        return out;
    }
    // Memory time-outs share the retry count with CRC errors.
    if (wait_ == Wait::Memory) {
        out.push_back(fa::Log{"no response to memory " + std::to_string(memoryIndex_ + 1)});
        memoryFailed(out, now);
        return out;
    }
    const std::string what = wait_ == Wait::Flash ? flashWhat_ : "request";
    if (again(out, now, "no answer to the " + what)) return out;
    // Only when no transmissions are left does the wait end with TimedOut.
    end(out, Outcome::TimedOut, now);
    return out;
}

// ---- status stream

bool UpdaterLink::onStatusDatagram(std::span<const std::uint8_t> datagram,
                                   std::string_view sender) {
    // Status blocks are taken only from the found amplifier.
    if (!found_ || sender != address_) return false;
    const auto record = StatusRecord::fromDatagram(datagram);
    // A record that is too short or carries kIgnoredIndex leaves the previous status block in
    // place.
    if (!record || record->bytes[StatusRecord::kIndex] == StatusRecord::kIgnoredIndex) return false;
    status_ = *record;
    return true;
}

} // namespace amp
