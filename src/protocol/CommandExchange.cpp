#include "CommandExchange.h"

#include "AmpModel.h"
#include "AmpRegistry.h"
#include "Ipv4Text.h"
#include "MemoryData.h"
#include "Text8.h"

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
    address_ = registry_.slot(slot).ipAddress;
    addressValue_ = parseIpv4(address_);
    Actions out;
    const std::string progress = progressText(state, memory, address_);
    if (!progress.empty()) out.push_back(action::Progress{progress});
    // The time-out runs before the request leaves: a reply can arrive during the pause that
    // follows the send, and the exchange must not be timed out after it has ended.
    restartTimeout(out, timeoutMs, now);
    return out;
}

void CommandExchange::restartTimeout(Actions& out, int ms, Millis now) {
    deadline_ = now + ms;
    out.push_back(action::StartTimeout{ms});
}

void CommandExchange::end(Actions& out, bool success) {
    busy_ = false;
    out.push_back(action::StopTimeout{});
    out.push_back(action::Ended{success});
}

Actions CommandExchange::startRead(int slot, int memory, Millis now) {
    if (busy_) return {};
    crcFailures_ = 0;
    Actions out = begin(ExchangeState::MemoryData, slot, memory, kReadTimeout, now);
    out.push_back(action::SendCommand{slot, FrameKind::ReadMemory,
                                      static_cast<std::uint8_t>(memory), std::nullopt});
    return out;
}

Actions CommandExchange::startWrite(int slot, int memory, Millis now) {
    if (busy_) return {};
    Actions out = begin(ExchangeState::WriteAck, slot, memory, kWriteTimeout, now);
    out.push_back(action::SendCommand{slot, FrameKind::WriteMemory,
                                      static_cast<std::uint8_t>(memory), std::nullopt});
    out.push_back(
        action::SendMemoryData{slot, MemoryData::fromImage(registry_.record(slot, memory))});
    return out;
}

Actions CommandExchange::startActivate(int slot, int memory, Millis now) {
    if (busy_) return {};
    Actions out = begin(ExchangeState::ActivateAck, slot, memory, kActivateTimeout, now);
    out.push_back(command(slot, CommandCode::ActivateMemory, static_cast<std::uint8_t>(memory)));
    return out;
}

Actions CommandExchange::startSave(int slot, int memory, Millis now) {
    if (busy_) return {};
    Actions out = begin(ExchangeState::SaveAck, slot, memory, kSaveTimeout, now);
    out.push_back(command(slot, CommandCode::SaveMemory, static_cast<std::uint8_t>(memory)));
    return out;
}

Actions CommandExchange::startIdentify(int slot, Millis now) {
    if (busy_) return {};
    Actions out = begin(ExchangeState::Identity, slot, 0, kStartupTimeout, now);
    out.push_back(command(slot, CommandCode::RequestIdentity));
    return out;
}

Actions CommandExchange::startMemoryNames(int slot, int memory, Millis now) {
    if (busy_) return {};
    Actions out = begin(ExchangeState::MemoryNames, slot, memory, kStartupTimeout, now);
    out.push_back(
        command(slot, CommandCode::RequestMemoryNames, static_cast<std::uint8_t>(memory)));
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
    switch (state_) {
    case ExchangeState::Identity:
        onIdentity(out, datagram);
        break;
    case ExchangeState::Status:
        onStatus(out, datagram);
        break;
    case ExchangeState::DeviceName: {
        const std::string name = DeviceNameReply::decode(datagram).name;
        out.push_back(action::StoreDeviceName{slot_, name});
        out.push_back(action::Log{"Nombre:" + fromText8(name)});
        end(out, true);
        break;
    }
    case ExchangeState::MemoryData:
        onMemoryData(out, datagram, now);
        break;
    case ExchangeState::WriteAck:
        out.push_back(action::Log{"crc response: " + ackText(datagram)});
        end(out, true);
        break;
    case ExchangeState::ActivateAck:
        out.push_back(action::Log{"Dsp cargado: " + ackText(datagram)});
        end(out, true);
        break;
    case ExchangeState::SaveAck:
        out.push_back(action::Log{"SalvaBoxToEeprom: " + ackText(datagram)});
        end(out, true);
        break;
    case ExchangeState::MemoryNames:
        out.push_back(action::StoreMemoryNames{slot_, memory_, nameField(datagram, 0),
                                               nameField(datagram, MemoryNamesReply::kSecond)});
        end(out, true);
        break;
    }
    return out;
}

void CommandExchange::onIdentity(Actions& out, std::span<const std::uint8_t> datagram) {
    const IdentityReply reply = IdentityReply::decode(datagram);
    out.push_back(action::StoreIdentity{slot_, reply.modelCode,
                                        identityTexts(reply, registry_.decimalSeparator())});
    const std::uint8_t model =
        modelIndexForCode(reply.modelCode).value_or(registry_.slot(slot_).modelIndex);
    out.push_back(action::Log{"Modelo:" + std::to_string(model)});
    state_ = ExchangeState::Status;
    out.push_back(command(slot_, CommandCode::RequestStatus));
}

void CommandExchange::onStatus(Actions& out, std::span<const std::uint8_t> datagram) {
    const StatusReply reply = StatusReply::decode(datagram);
    out.push_back(action::StoreStatus{slot_, reply});
    out.push_back(action::Log{"Memory Actual:" + std::to_string(reply.currentMemory + 1)});
    state_ = ExchangeState::DeviceName;
    out.push_back(command(slot_, CommandCode::RequestDeviceName));
}

void CommandExchange::onMemoryData(Actions& out, std::span<const std::uint8_t> datagram,
                                   Millis now) {
    if (const auto image = MemoryData::read(datagram)) {
        out.push_back(action::StoreRecord{slot_, memory_, *image});
        crcFailures_ = 0;
        end(out, true);
        return;
    }
    if (++crcFailures_ >= kMaxCrcFailures) {
        crcFailures_ = 0;
        end(out, false);
        out.push_back(
            action::ShowMessage{"Timeout. Device IP: " + address_ + " is not responding"});
        return;
    }
    restartTimeout(out, kReadTimeout, now);
    out.push_back(action::SendCommand{slot_, FrameKind::ReadMemory,
                                      static_cast<std::uint8_t>(memory_), std::nullopt});
}

Actions CommandExchange::onExpiry(Millis now) {
    Actions out;
    if (!busy_ || now < deadline_) return out;
    end(out, false);
    out.push_back(action::ShowMessage{"Timeout. Device is not responding"});
    return out;
}

} // namespace amp
