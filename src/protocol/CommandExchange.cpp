#include "CommandExchange.h"

#include "AmpModel.h"
#include "AmpRegistry.h"
#include "Ipv4Text.h"
#include "MemoryData.h"
#include "Text8.h"

#include <algorithm>
#include <cstdio>

namespace amp {

namespace {

action::SendCommand command(int slot, CommandCode code, std::optional<std::uint8_t> arg3 = {}) {
    return {slot, FrameKind::Command, static_cast<std::uint8_t>(code), arg3};
}

std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// "00-00": the two result bytes of an acknowledge in upper-case hexadecimal.
std::string ackText(std::span<const std::uint8_t> datagram) {
    const Acknowledge ack = Acknowledge::decode(datagram);
    char text[8];
    std::snprintf(text, sizeof text, "%02X-%02X", ack.result0, ack.result1);
    return text;
}

// Bytes [at, at + 31) of the datagram, zero where it is short, then a terminating zero.
std::array<std::uint8_t, 32> nameField(std::span<const std::uint8_t> datagram, std::size_t at) {
    std::array<std::uint8_t, 32> field{};
    for (std::size_t i = 0; i < MemoryNamesReply::kNameSize && at + i < datagram.size(); ++i)
        field[i] = datagram[at + i];
    return field;
}

} // namespace

std::size_t replyMinimum(ExchangeState state) {
    switch (state) {
    case ExchangeState::Identity:
    case ExchangeState::MemoryNames:
        return 64; // a fixed length: anything shorter is not this reply
    case ExchangeState::Status:
        return StatusReply::kFields;
    case ExchangeState::DeviceName:
        return DeviceNameReply::kNameSize;
    case ExchangeState::WriteAck:
    case ExchangeState::ActivateAck:
    case ExchangeState::SaveAck:
        return Acknowledge::kFields;
    case ExchangeState::MemoryData:
        return 0; // a wrong length counts as a failed check and is asked again
    }
    return 0;
}

bool replyFits(ExchangeState state, std::size_t length) {
    return length >= replyMinimum(state) && length <= kMaxDatagram;
}

std::string progressText(ExchangeState state, int memory, std::string_view ip) {
    const std::string nn = twoDigits(memory + 1);
    const std::string address(ip);
    switch (state) {
    case ExchangeState::MemoryData:
        return "Reading Memory: " + nn + " from IP: " + address;
    case ExchangeState::WriteAck:
        return "Sending Memory: " + nn + " to IP: " + address;
    case ExchangeState::ActivateAck:
        return "Activating Memory: " + nn + " at IP: " + address;
    case ExchangeState::SaveAck:
        return "Saving Memory: " + nn + " at IP: " + address;
    default:
        return {};
    }
}

Actions CommandExchange::begin(ExchangeState state, int slot, int memory, int timeoutMs,
                               Millis now) {
    busy_ = true;
    state_ = state;
    slot_ = slot;
    memory_ = memory;
    retries_ = 0;
    quiet_ = state == ExchangeState::Identity || state == ExchangeState::MemoryNames;
    statusOnly_ = false;
    address_ = registry_.slot(slot).ipAddress;
    addressValue_ = parseIpv4(address_);
    Actions out;
    const std::string progress = progressText(state, memory, address_);
    if (!progress.empty()) out.push_back(action::Progress{progress});
    launch(out, timeoutMs, now);
    return out;
}

void CommandExchange::launch(Actions& out, int timeoutMs, Millis now) {
    timeoutMs_ = timeoutMs;
    sends_ = 0;
    answered_ = 0;
    const auto known = addressValue_ ? quietUntil_.find(*addressValue_) : quietUntil_.end();
    const Millis quietUntil = known != quietUntil_.end() ? known->second : 0;
    if (now < quietUntil) {
        // An earlier request to this amplifier may still be answered: this one leaves when
        // that can no longer happen, so that reply cannot be taken for this one's.
        holding_ = true;
        deadline_ = quietUntil;
        out.push_back(action::StartTimeout{static_cast<int>(quietUntil - now)});
        return;
    }
    holding_ = false;
    // The time-out runs before the request leaves: a reply can arrive during the pause that
    // follows the send, and the exchange must not be timed out after it has ended.
    restartTimeout(out, timeoutMs, now);
    request(out, now);
}

void CommandExchange::restartTimeout(Actions& out, int ms, Millis now) {
    deadline_ = now + ms;
    out.push_back(action::StartTimeout{ms});
}

void CommandExchange::settle(Millis now, bool answered) {
    // Copies of the request that got no answer of their own may still be answered: as late
    // as the reply that came (it may answer the first copy), counted from the last copy. A
    // request that got no answer at all may still be answered within one more time-out. And
    // the next request never leaves sooner than a frame pause after this one and after its
    // reply: a duplicate of the reply has come by then, and is dropped as that request leaves.
    Millis until = sends_ > 0 ? lastSent_ + kPacing : 0;
    if (answered) until = std::max(until, now + kReplySettle);
    if (answered && sends_ > answered_) {
        const Millis latency = now - firstSent_;
        until = lastSent_ + latency + std::max<Millis>(kQuietMargin, latency / 4);
    } else if (!answered && sends_ > 0) {
        until = lastSent_ + 2 * static_cast<Millis>(timeoutMs_);
    }
    if (addressValue_ && until > 0) {
        Millis& quiet = quietUntil_[*addressValue_];
        quiet = std::max(quiet, until);
    }
    sends_ = 0;
    answered_ = 0;
}

void CommandExchange::requestLeftAt(Millis t) {
    if (!busy_ || holding_ || sends_ == 0 || t <= lastSent_) return;
    deadline_ += t - lastSent_;
    if (sends_ == 1) firstSent_ = t;
    lastSent_ = t;
}

void CommandExchange::request(Actions& out, Millis now) {
    if (sends_ == 0) firstSent_ = now;
    lastSent_ = now;
    ++sends_;
    out.push_back(action::DropPending{});
    const auto memory = static_cast<std::uint8_t>(memory_);
    switch (state_) {
    case ExchangeState::Identity:
        out.push_back(command(slot_, CommandCode::RequestIdentity));
        break;
    case ExchangeState::Status:
        out.push_back(command(slot_, CommandCode::RequestStatus));
        break;
    case ExchangeState::DeviceName:
        out.push_back(command(slot_, CommandCode::RequestDeviceName));
        break;
    case ExchangeState::MemoryNames:
        out.push_back(command(slot_, CommandCode::RequestMemoryNames, memory));
        break;
    case ExchangeState::MemoryData:
        out.push_back(action::SendCommand{slot_, FrameKind::ReadMemory, memory, std::nullopt});
        break;
    case ExchangeState::WriteAck:
        out.push_back(action::SendCommand{slot_, FrameKind::WriteMemory, memory, std::nullopt});
        out.push_back(
            action::SendMemoryData{slot_, MemoryData::fromImage(registry_.record(slot_, memory_))});
        break;
    case ExchangeState::ActivateAck:
        out.push_back(command(slot_, CommandCode::ActivateMemory, memory));
        break;
    case ExchangeState::SaveAck:
        out.push_back(command(slot_, CommandCode::SaveMemory, memory));
        break;
    }
}

Actions CommandExchange::refuseUnread(int slot) const {
    const std::string& ip = registry_.slot(slot).ipAddress;
    return {action::ShowMessage{"Amplifier " + std::to_string(slot + 1) + " (IP: " + ip +
                                ") did not report its state at start-up: its memories are not "
                                "changed."},
            action::Ended{false}};
}

void CommandExchange::end(Actions& out, bool success, Millis now) {
    settle(now, answered_ > 0); // a refusal or a failed check is an answer too
    busy_ = false;
    out.push_back(action::StopTimeout{});
    out.push_back(action::Ended{success});
}

Actions CommandExchange::startRead(int slot, int memory, Millis now, bool quiet) {
    if (busy_) return {};
    crcFailures_ = 0;
    Actions out = begin(ExchangeState::MemoryData, slot, memory, kReadTimeout, now);
    quiet_ = quiet_ || quiet;
    return out;
}

Actions CommandExchange::startWrite(int slot, int memory, Millis now) {
    if (busy_) return {};
    if (!registry_.slot(slot).statusRead) return refuseUnread(slot);
    return begin(ExchangeState::WriteAck, slot, memory, kWriteTimeout, now);
}

Actions CommandExchange::startActivate(int slot, int memory, Millis now) {
    if (busy_) return {};
    if (!registry_.slot(slot).statusRead) return refuseUnread(slot);
    return begin(ExchangeState::ActivateAck, slot, memory, kActivateTimeout, now);
}

Actions CommandExchange::startSave(int slot, int memory, Millis now) {
    if (busy_) return {};
    if (!registry_.slot(slot).statusRead) return refuseUnread(slot);
    return begin(ExchangeState::SaveAck, slot, memory, kSaveTimeout, now);
}

Actions CommandExchange::startQuiet(ExchangeState state, int slot, int memory, Millis now) {
    if (busy_) return {};
    Actions out;
    switch (state) {
    case ExchangeState::MemoryData:
        out = startRead(slot, memory, now);
        break;
    case ExchangeState::WriteAck:
        out = startWrite(slot, memory, now);
        break;
    case ExchangeState::ActivateAck:
        out = startActivate(slot, memory, now);
        break;
    case ExchangeState::SaveAck:
        out = startSave(slot, memory, now);
        break;
    default:
        return {action::Ended{false}};
    }
    if (busy_) quiet_ = true;
    return out;
}

Actions CommandExchange::startIdentify(int slot, Millis now) {
    if (busy_) return {};
    return begin(ExchangeState::Identity, slot, 0, kStartupTimeout, now);
}

Actions CommandExchange::startMemoryNames(int slot, int memory, Millis now) {
    if (busy_) return {};
    return begin(ExchangeState::MemoryNames, slot, memory, kStartupTimeout, now);
}

Actions CommandExchange::startStatus(int slot, Millis now) {
    if (busy_) return {};
    Actions out = begin(ExchangeState::Status, slot, 0, kReadTimeout, now);
    quiet_ = true;
    statusOnly_ = true;
    return out;
}

Actions CommandExchange::onDatagram(std::span<const std::uint8_t> datagram, std::string_view sender,
                                    Millis now) {
    Actions out;
    // Addresses compare as numbers: an announced text with a blank is sent to, so its replies
    // must be taken too.
    const auto from = parseIpv4(sender);
    if (!busy_ || !from || from != addressValue_) return out;
    datagram = clipDatagram(datagram);
    // While the request waits for its turn, whatever comes answers an earlier one.
    if (holding_ || !replyFits(state_, datagram.size())) {
        ++ignored_;
        return out;
    }
    ++answered_;
    switch (state_) {
    case ExchangeState::Identity:
        onIdentity(out, datagram, now);
        break;
    case ExchangeState::Status:
        onStatus(out, datagram, now);
        break;
    case ExchangeState::DeviceName: {
        const std::string name = DeviceNameReply::decode(datagram).name;
        out.push_back(action::StoreDeviceName{slot_, name});
        out.push_back(action::Log{"Nombre:" + fromText8(name)});
        end(out, true, now);
        break;
    }
    case ExchangeState::MemoryData:
        onMemoryData(out, datagram, now);
        break;
    case ExchangeState::WriteAck:
        onAcknowledge(out, datagram, "crc response: ", now);
        break;
    case ExchangeState::ActivateAck:
        onAcknowledge(out, datagram, "Dsp cargado: ", now);
        break;
    case ExchangeState::SaveAck:
        onAcknowledge(out, datagram, "SalvaBoxToEeprom: ", now);
        break;
    case ExchangeState::MemoryNames:
        out.push_back(action::StoreMemoryNames{slot_, memory_, nameField(datagram, 0),
                                               nameField(datagram, MemoryNamesReply::kSecond)});
        end(out, true, now);
        break;
    }
    return out;
}

void CommandExchange::onAcknowledge(Actions& out, std::span<const std::uint8_t> datagram,
                                    const char* label, Millis now) {
    out.push_back(action::Log{label + ackText(datagram)});
    // Anything but 00 00 says the amplifier did not do it (EE 01: the data failed its check).
    const bool done = Acknowledge::decode(datagram).bothZero();
    end(out, done, now);
    std::get<action::Ended>(out.back()).refused = !done;
}

void CommandExchange::onIdentity(Actions& out, std::span<const std::uint8_t> datagram, Millis now) {
    const IdentityReply reply = IdentityReply::decode(datagram);
    out.push_back(action::StoreIdentity{slot_, reply.modelCode,
                                        identityTexts(reply, registry_.decimalSeparator())});
    const std::uint8_t model =
        modelIndexForCode(reply.modelCode).value_or(registry_.slot(slot_).modelIndex);
    out.push_back(action::Log{"Modelo:" + std::to_string(model)});
    // Each step of the chain has its own time-out and its own retry: a slow amplifier answers
    // every step, however long the three take together.
    settle(now, true);
    state_ = ExchangeState::Status;
    retries_ = 0;
    launch(out, kStartupTimeout, now);
}

void CommandExchange::onStatus(Actions& out, std::span<const std::uint8_t> datagram, Millis now) {
    const StatusReply reply = StatusReply::decode(datagram);
    out.push_back(action::StoreStatus{slot_, reply});
    out.push_back(action::Log{"Memory Actual:" + std::to_string(reply.currentMemory + 1)});
    if (statusOnly_) {
        end(out, true, now);
        return;
    }
    settle(now, true);
    state_ = ExchangeState::DeviceName;
    retries_ = 0;
    launch(out, kStartupTimeout, now);
}

void CommandExchange::onMemoryData(Actions& out, std::span<const std::uint8_t> datagram,
                                   Millis now) {
    if (const auto image = MemoryData::read(datagram)) {
        out.push_back(action::StoreRecord{slot_, memory_, *image});
        crcFailures_ = 0;
        end(out, true, now);
        return;
    }
    if (++crcFailures_ >= kMaxCrcFailures) {
        crcFailures_ = 0;
        end(out, false, now);
        if (!quiet_)
            out.push_back(
                action::ShowMessage{"Timeout. Device IP: " + address_ + " is not responding"});
        return;
    }
    restartTimeout(out, kReadTimeout, now);
    request(out, now);
}

Actions CommandExchange::onExpiry(Millis now) {
    Actions out;
    if (!busy_ || now < deadline_) return out;
    if (holding_) {
        launch(out, timeoutMs_, now);
        return out;
    }
    const bool changesNothing = state_ != ExchangeState::WriteAck &&
                                state_ != ExchangeState::ActivateAck &&
                                state_ != ExchangeState::SaveAck;
    if (changesNothing && retries_ < kTimeoutRetries) {
        ++retries_;
        restartTimeout(out, timeoutMs_, now);
        request(out, now);
        return out;
    }
    end(out, false, now);
    if (!quiet_) out.push_back(action::ShowMessage{"Timeout. Device is not responding"});
    return out;
}

} // namespace amp
