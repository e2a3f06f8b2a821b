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

constexpr std::size_t kMinAnnouncement = 9;
constexpr std::size_t kSerialStart = 9;
constexpr std::size_t kSerialLength = 8;
constexpr std::size_t kNameTerminator = 23;

std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string hex2(std::uint8_t b) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

} // namespace

// ---- discovery

std::optional<UpdaterLink::Heard>
UpdaterLink::onAnnouncement(std::span<const std::uint8_t> datagram, std::string_view sender) {
    if (!listening_ || datagram.size() < kMinAnnouncement) return std::nullopt;
    listening_ = false;
    const Announcement a = Announcement::parse(datagram);
    Heard heard;
    heard.taken.mac = a.mac;
    heard.taken.serial = a.mac.substr(std::min(kSerialStart, a.mac.size()), kSerialLength);
    heard.taken.ipText = a.ip;
    heard.taken.address = std::string(sender);
    heard.log = {fa::Log{"MAC:" + a.mac}, fa::Log{"IP:" + a.ip}};
    address_ = heard.taken.address;
    found_ = true;
    return heard;
}

// ---- commands without a wait

FlashActions UpdaterLink::sendCommand(FrameKind kind) {
    frame_.setByte(CommandFrame::kKind, static_cast<std::uint8_t>(kind));
    return {fa::Send{Channel::Command, copyOf(frame_.span())}};
}

FlashActions UpdaterLink::requestSensors() {
    expected_ = ExpectedReply::SensorDetect;
    buildRequestSensors(frame_);
    return sendCommand(FrameKind::Command);
}

FlashActions UpdaterLink::subscribeMetering() const {
    return {fa::Send{Channel::Metering, std::vector<std::uint8_t>(CommandFrame::kSize, 0)}};
}

FlashActions UpdaterLink::requestReset() const {
    return {fa::Send{Channel::Reset, {'R'}}};
}

// ---- waits

std::optional<Millis> UpdaterLink::deadline() const {
    return waiting() ? std::optional(deadline_) : std::nullopt;
}

FlashActions UpdaterLink::begin(Wait wait, ExpectedReply expected, int timeoutMs, Millis now) {
    wait_ = wait;
    expected_ = expected;
    deadline_ = now + timeoutMs;
    return {fa::StartTimer{deadline_}};
}

void UpdaterLink::end(FlashActions& out, Outcome outcome) {
    wait_ = Wait::None;
    out.push_back(fa::StopTimer{});
    out.push_back(fa::Ended{outcome});
}

FlashActions UpdaterLink::startRequest(ExpectedReply which, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    CommandCode code = CommandCode::RequestIdentity;
    if (which == ExpectedReply::LockStatus) code = CommandCode::RequestStatus;
    if (which == ExpectedReply::Name) code = CommandCode::RequestDeviceName;
    if (which != ExpectedReply::Identity && code == CommandCode::RequestIdentity)
        return {fa::Ended{Outcome::Busy}}; // only the three Discover requests wait this way
    FlashActions out = begin(Wait::Reply, which, kReplyWait, now);
    buildCommand(frame_, code);
    for (FlashAction& a : sendCommand(FrameKind::Command))
        out.push_back(std::move(a));
    return out;
}

FlashActions UpdaterLink::startCheck(Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    FlashActions out = begin(Wait::Check, ExpectedReply::Identity, kCheckTimeout, now);
    buildCommand(frame_, CommandCode::RequestIdentity);
    for (FlashAction& a : sendCommand(FrameKind::Command))
        out.push_back(std::move(a));
    return out;
}

FlashActions UpdaterLink::sendFlash() const {
    return {fa::Send{Channel::Command, copyOf(flash_.first(sendLength_))}};
}

FlashActions UpdaterLink::startFlashAccess(bool on, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    buildSetFlashAccess(flash_, on);
    sendLength_ = on ? FlashFrame::kSize : FlashFrame::kShortSize;
    FlashActions out = begin(Wait::Flash, ExpectedReply::FlashAccess, kFlashTimeout, now);
    out.push_back(sendFlash().front());
    return out;
}

FlashActions UpdaterLink::startEraseSector(std::uint32_t address, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    buildEraseFlashSector(flash_, address);
    FlashActions out = begin(Wait::Flash, ExpectedReply::FlashErase, kEraseTimeout, now);
    out.push_back(sendFlash().front());
    return out;
}

FlashActions UpdaterLink::startWriteFlashPage(
    std::uint32_t address, std::span<const std::uint8_t, FlashFrame::kPageSize> page, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    buildWriteFlashPage(flash_, address, page);
    flashAddress_ = address;
    FlashActions out = begin(Wait::Flash, ExpectedReply::FlashPage, kFlashTimeout, now);
    // A page always travels whole, whatever the send length.
    out.push_back(fa::Send{Channel::Command, copyOf(flash_.first(FlashFrame::kSize))});
    return out;
}

FlashActions UpdaterLink::startSendMemory(int index, const MemoryImage& record, Millis now) {
    if (waiting()) return {fa::Ended{Outcome::Busy}};
    if (memoryRetries_ >= kMaxMemoryTransmissions) return {fa::Ended{Outcome::Skipped}};
    memoryIndex_ = std::clamp(index, 0, 63);
    memory_ = record;
    FlashActions out;
    sendMemory(out, now);
    return out;
}

void UpdaterLink::sendMemory(FlashActions& out, Millis now) {
    for (FlashAction& a : begin(Wait::Memory, ExpectedReply::MemoryCrc, kMemoryTimeout, now))
        out.push_back(std::move(a));
    frame_.setHeader(FrameKind::WriteMemory, static_cast<std::uint8_t>(memoryIndex_));
    out.push_back(fa::Send{Channel::Command, copyOf(frame_.span())});
    out.push_back(fa::Send{Channel::Command, copyOf(MemoryData::fromImage(memory_).span())});
    const int n = memoryIndex_ + 1; // 1..64
    const std::string index = (n < 10 ? "0" : "") + std::to_string(n);
    out.push_back(
        fa::ShowMemoryProgress{std::string("Sending Memory: ") + index + " to IP: " + address_});
}

void UpdaterLink::memoryFailed(FlashActions& out, Millis now) {
    ++memoryRetries_;
    if (memoryRetries_ < kMaxMemoryTransmissions) {
        sendMemory(out, now);
        return;
    }
    out.push_back(fa::Log{"memory " + std::to_string(memoryIndex_ + 1) + " not written after " +
                          std::to_string(kMaxMemoryTransmissions) + " transmissions"});
    end(out, Outcome::Failed);
}

FlashActions UpdaterLink::onDatagram(std::span<const std::uint8_t> datagram,
                                     std::string_view sender, Millis now) {
    FlashActions out;
    if (!found_ || sender != address_) return out;
    switch (expected_) {
    case ExpectedReply::None:
        return out;
    case ExpectedReply::Identity:
        out.push_back(fa::ShowIdentity{identityView(datagram, separator_)});
        if (wait_ == Wait::Check || wait_ == Wait::Reply) end(out, Outcome::Ok);
        return out;
    case ExpectedReply::LockStatus:
        out.push_back(fa::ShowLock{lockView(datagram)});
        if (wait_ == Wait::Reply) end(out, Outcome::Ok);
        return out;
    case ExpectedReply::Name: {
        // Byte 23 is forced to zero: at most 23 characters.
        const auto name =
            DeviceNameReply::decode(datagram.first(std::min(datagram.size(), kNameTerminator)));
        out.push_back(fa::ShowName{name.name});
        if (wait_ == Wait::Reply) end(out, Outcome::Ok);
        return out;
    }
    case ExpectedReply::SensorDetect:
        out.push_back(fa::ShowSensors{sensorView(datagram)});
        return out;
    case ExpectedReply::MemoryCrc: {
        const Acknowledge ack = Acknowledge::decode(datagram);
        out.push_back(fa::Log{"crc response: " + hex2(ack.result0) + "-" + hex2(ack.result1)});
        if (wait_ != Wait::Memory) return out;
        if (ack.bothZero()) {
            memoryRetries_ = 0;
            end(out, Outcome::Ok);
        } else {
            memoryFailed(out, now);
        }
        return out;
    }
    case ExpectedReply::FlashPage:
        if (wait_ != Wait::Flash) return out;
        out.push_back(fa::ShowFlashAddress{flashAddress_});
        end(out, Outcome::Ok);
        return out;
    case ExpectedReply::FlashAccess:
    case ExpectedReply::FlashErase:
        if (wait_ == Wait::Flash) end(out, Outcome::Ok);
        return out;
    }
    return out;
}

FlashActions UpdaterLink::onExpiry(Millis now) {
    FlashActions out;
    if (!waiting() || now < deadline_) return out;
    if (wait_ == Wait::Memory) {
        out.push_back(fa::Log{"no response to memory " + std::to_string(memoryIndex_ + 1)});
        memoryFailed(out, now);
        return out;
    }
    end(out, Outcome::TimedOut);
    return out;
}

// ---- status stream

bool UpdaterLink::onStatusDatagram(std::span<const std::uint8_t> datagram,
                                   std::string_view sender) {
    if (!found_ || sender != address_) return false;
    const auto record = StatusRecord::fromDatagram(datagram);
    if (!record || record->bytes[StatusRecord::kIndex] == StatusRecord::kIgnoredIndex) return false;
    status_ = *record;
    return true;
}

} // namespace amp
