/*
 * Plays the amplifier's side of the command protocol: onCommand takes each datagram, pads it into
 * a frame and dispatches on byte 0 to kind-4 commands, a memory write announced by one frame and
 * completed by the next long datagram, a memory read, or flash access. A reply is returned as
 * bytes, and an empty optional means the amplifier stays silent. Fault counters make chosen
 * replies refuse, vanish or carry a bad checksum; each is decremented as it fires, so a fault
 * affects only as many frames as its count. restart drops the session state a reset would lose.
 */
#include "Amplifier.h"

#include <algorithm>
#include <cstdio>

namespace ampsim {
namespace {

// A short datagram is padded to 64 bytes, and the longest accepted frame is 262 bytes; a memory
// write's data datagram must be longer than that.
constexpr std::size_t kFrameSize = 64;
constexpr std::size_t kLongFrameSize = 262;
// One stored record followed by its two-byte CRC, the exact length finishWrite accepts.
constexpr std::size_t kMemoryDataSize = kRecordSize + 2;

// Command codes of kind-4 frames (byte 2).
enum class Command : std::uint8_t {
    SetStandby = 2,
    SetSelected = 3,
    ActivateMemory = 5,
    RequestStatus = 6,
    ParameterChange = 7,
    RequestIdentity = 12,
    SetMeterIndex = 13,
    SetDeviceName = 27,
    RequestDeviceName = 28,
    SetPresetName = 29,
    SaveMemory = 32,
    SetMetering = 34,
    WriteFactoryRecord = 35,
    SetTestGenerator = 36,
    SetChannelEnable = 37,
    SetMemoryName = 38,
    RequestMemoryNames = 39,
    SetFind = 40,
    SetLock = 41,
    RequestSensors = 42,
    SetOutputLabel = 43,
};

// Turns a two-byte acknowledge into a reply.
std::vector<std::uint8_t> reply(std::array<std::uint8_t, 2> pair) {
    return {pair.begin(), pair.end()};
}

// Copies N bytes of f starting at offset from; the caller keeps from + N within the frame.
template <std::size_t N>
void copyField(std::array<std::uint8_t, N>& to, Bytes f, std::size_t from) {
    std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(from), N, to.begin());
}

} // namespace

std::string addressText(std::uint32_t a) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                  a & 0xFF);
    return text;
}

std::string toString(Endpoint e) {
    return addressText(e.address) + ":" + std::to_string(e.port);
}

std::optional<std::vector<std::uint8_t>> Amplifier::onCommand(Bytes datagram) {
    if (datagram.empty()) return std::nullopt;
    // The pending-write test comes first, so a long datagram after a kind-8 frame is taken as
    // memory data rather than dropped.
    if (pendingWrite_ && datagram.size() > kLongFrameSize) return finishWrite(datagram);
    if (datagram.size() > kLongFrameSize) return std::nullopt; // memory data nobody announced
    // A short frame reads its missing bytes as zero.
    std::array<std::uint8_t, kLongFrameSize> frame{};
    std::copy(datagram.begin(), datagram.end(), frame.begin());
    // The view covers max(size, 64) bytes of the zeroed array, so a 10-byte datagram becomes a
    // 64-byte frame with zeros after byte 9, while a 262-byte one keeps its full length.
    return onFrame(Bytes(frame).first(std::max(datagram.size(), kFrameSize)));
}

Amplifier::Reply Amplifier::onFrame(Bytes f) {
    switch (f[0]) {
    case 4:
        return onKind4(f);
    case 8:
        // Kind 8 only records the memory index from byte 2 and stays silent; the acknowledge comes
        // from finishWrite.
        pendingWrite_ = f[2];
        return std::nullopt;
    case 16:
        return readMemory(f[2]);
    case 17:
    case 18:
    case 19:
        return flash(f[0], f);
    default:
        return std::nullopt;
    }
}

// The pending index is cleared before any check, so a refused write never makes the next datagram
// count as data. Checks run in this order: length, CRC of the record against the little-endian
// pair after it, index, then an injected refusal, which is reported as a bad CRC.
Amplifier::Reply Amplifier::finishWrite(Bytes data) {
    const int index = *pendingWrite_;
    pendingWrite_.reset();
    ++s_.memoryWrites;
    auto refuse = [this](std::array<std::uint8_t, 2> pair) {
        ++s_.memoryWritesRefused;
        return reply(pair);
    };
    if (data.size() != kMemoryDataSize) return refuse(ack::kBadLength);
    const std::uint16_t carried = le16(data, kRecordSize);
    if (crc16(data.first(kRecordSize)) != carried) return refuse(ack::kBadCrc);
    if (index >= static_cast<int>(kMemoryCount)) return refuse(ack::kBadIndex);
    if (faults_.errorWrites > 0) {
        --faults_.errorWrites;
        return refuse(ack::kBadCrc);
    }
    std::copy_n(data.begin(), kRecordSize, s_.memories[static_cast<std::size_t>(index)].begin());
    // A lost acknowledge is decided after the record is stored, so the write takes effect without
    // an answer.
    if (faults_.loseWriteAcks > 0) {
        --faults_.loseWriteAcks;
        return std::nullopt;
    }
    return reply(ack::kOk);
}

// The activation's acknowledge, unless a lost one is due (the memory is active either way).
Amplifier::Reply Amplifier::activationAck() {
    if (faults_.loseActivationAcks > 0) {
        --faults_.loseActivationAcks;
        return std::nullopt;
    }
    return reply(ack::kOk);
}

// An out-of-range index gets no answer. The reply is the record followed by its CRC, low byte
// first.
Amplifier::Reply Amplifier::readMemory(int index) {
    if (index >= static_cast<int>(kMemoryCount)) return std::nullopt;
    ++s_.memoryReads;
    const Record& r = s_.memories[static_cast<std::size_t>(index)];
    std::vector<std::uint8_t> data(r.begin(), r.end());
    std::uint16_t crc = crc16(r);
    // badCrcMemory holds the index plus one, so zero marks none: a value of 3 corrupts one read of
    // memory 2 and then clears itself without using up badCrcReads.
    const bool marked = faults_.badCrcMemory == static_cast<unsigned>(index) + 1;
    if (marked) faults_.badCrcMemory = 0;
    if (faults_.badCrcReads > 0 || marked) {
        if (!marked) --faults_.badCrcReads;
        crc = static_cast<std::uint16_t>(crc ^ 0x5A5A);
    }
    data.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    data.push_back(static_cast<std::uint8_t>(crc >> 8));
    return data;
}

Amplifier::Reply Amplifier::onKind4(Bytes f) {
    const std::uint8_t arg = f[3];
    switch (static_cast<Command>(f[2])) {
    case Command::ActivateMemory:
        // The index check comes before the injected refusal, and a refused activation leaves the
        // current memory as it was.
        if (arg >= kMemoryCount) return reply(ack::kBadIndex);
        if (faults_.errorActivations > 0) {
            --faults_.errorActivations;
            return reply(ack::kFlashRefused);
        }
        s_.currentMemory = arg;
        return activationAck();
    case Command::RequestStatus:
        return status();
    case Command::ParameterChange:
        ++s_.parameterChanges;
        // Arguments 10 and 18 go to the power limiters; any other parameter change is applied to
        // the current record. Neither is answered.
        if (arg == 10 || arg == 18)
            setPowerLimiter(f);
        else
            applyParameterChange(s_.current(), f);
        return std::nullopt;
    case Command::RequestIdentity:
        return identity();
    case Command::RequestDeviceName:
        return std::vector<std::uint8_t>(s_.name.begin(), s_.name.end());
    case Command::SaveMemory:
        if (arg >= kMemoryCount) return reply(ack::kBadIndex);
        if (faults_.errorSaves > 0) {
            --faults_.errorSaves;
            return reply(ack::kFlashRefused);
        }
        // Saving into the active index copies nothing but is still acknowledged.
        if (arg != s_.currentMemory) s_.memories[arg] = s_.current();
        return reply(ack::kOk);
    case Command::RequestMemoryNames:
        return memoryNames(arg);
    case Command::RequestSensors: {
        std::vector<std::uint8_t> r(4);
        // The order is reversed: sensor 1 fills the last reply byte and sensor 4 the first.
        for (int k = 1; k <= 4; ++k)
            r[static_cast<std::size_t>(4 - k)] = s_.sensors[k - 1] ? 1 : 0;
        return r;
    }
    default:
        // Every other command code is treated as a setting, which is never answered.
        return onSetting(f);
    }
}

// Commands that change a setting and are not answered.
Amplifier::Reply Amplifier::onSetting(Bytes f) {
    const std::uint8_t arg = f[3];
    switch (static_cast<Command>(f[2])) {
    case Command::SetStandby:
        s_.standby = arg != 0;
        break;
    case Command::SetSelected:
        s_.selected = arg != 0;
        break;
    case Command::SetMeterIndex:
        s_.meterIndex = arg;
        break;
    case Command::SetDeviceName:
        copyField(s_.name, f, 3);
        break;
    case Command::SetPresetName:
        // Only outputs 0 to 3 take a preset name: 16 bytes from byte 4 into that output's field of
        // the current record.
        if (arg < 4)
            std::copy_n(f.begin() + 4, 16,
                        s_.current().begin() +
                            static_cast<std::ptrdiff_t>(rec::output(arg) + rec::kOutPresetName));
        break;
    case Command::SetMetering:
        s_.meteringOn = arg != 0;
        break;
    case Command::WriteFactoryRecord:
        // Byte 3 of 255 means no factory record; byte 6 is not read.
        s_.factory = {f[3] != 255, f[3], f[4], f[5], {f[7], f[8], f[9], f[10]}};
        break;
    case Command::SetTestGenerator:
        s_.generator = {arg == 1, f[4], le16(f, 5), static_cast<std::int16_t>(le16(f, 7))};
        break;
    case Command::SetChannelEnable:
        // Byte 4 picks the channel and is ignored past 3; an argument of 0 mutes it.
        if (f[4] < 4) s_.muted[f[4]] = arg == 0;
        break;
    case Command::SetMemoryName:
        std::copy_n(f.begin() + 3, 32, s_.current().begin() + rec::kName);
        break;
    case Command::SetFind:
        s_.find = arg != 0;
        break;
    case Command::SetLock:
        s_.lockState = arg;
        copyField(s_.password, f, 4);
        break;
    case Command::SetOutputLabel:
        if (arg < 4)
            std::copy_n(f.begin() + 4, 16,
                        s_.current().begin() +
                            static_cast<std::ptrdiff_t>(rec::kLabels + 16 * arg));
        break;
    default:
        break;
    }
    return std::nullopt;
}

void Amplifier::setPowerLimiter(Bytes f) {
    // Byte 3 of 10 selects the peak limiter and anything else, here 18, the RMS one. Byte 5 picks
    // the field, bytes 6 and 7 carry a signed little-endian value, and unknown fields are ignored.
    PowerLimiter& p = f[3] == 10 ? s_.powerPeak : s_.powerRms;
    const auto value = static_cast<std::int16_t>(le16(f, 6));
    switch (f[5]) {
    case 0:
        p.threshold = value;
        break;
    case 5:
        p.attack = value;
        break;
    case 6:
        p.release = value;
        break;
    default:
        break;
    }
}

std::vector<std::uint8_t> Amplifier::identity() const {
    std::vector<std::uint8_t> r(64);
    r[0] = s_.modelCode;
    r[1] = s_.firmware;
    // Without a factory record byte 2 is 255, the same marker WriteFactoryRecord reads as no
    // record; byte 5 always stays zero.
    if (s_.factory.recorded) {
        r[2] = s_.factory.day;
        r[3] = s_.factory.month;
        r[4] = s_.factory.year;
        std::copy(s_.factory.revisions.begin(), s_.factory.revisions.end(), r.begin() + 6);
    } else {
        r[2] = 255;
    }
    return r;
}

std::vector<std::uint8_t> Amplifier::status() const {
    // The current memory index, the lock state, then every password byte.
    std::vector<std::uint8_t> r(2 + s_.password.size());
    r[0] = s_.currentMemory;
    r[1] = s_.lockState;
    std::copy(s_.password.begin(), s_.password.end(), r.begin() + 2);
    return r;
}

// Two name fields in a row, 32 bytes each, exactly as stored; a reader takes 31 bytes of each.
std::vector<std::uint8_t> Amplifier::memoryNames(int first) const {
    std::vector<std::uint8_t> r(64);
    for (int k = 0; k < 2; ++k) {
        const auto m = static_cast<std::size_t>(first + k);
        // An index past the last memory leaves its 32 bytes zero, so asking from the last memory
        // returns one name and an empty field.
        if (m >= kMemoryCount) continue;
        std::copy_n(s_.memories[m].begin() + rec::kName, 32, r.begin() + 32 * k);
    }
    return r;
}

Amplifier::Reply Amplifier::flash(int kind, Bytes f) {
    Reply r = flashFrame(kind, f);
    // The counter advances for every flash frame, refused ones included, and a listed count drops
    // that acknowledge after the frame has taken effect; with {3} in the set, the third flash
    // frame goes unanswered.
    if (faults_.lostFlashAcks.count(++flashAcks_) != 0) return std::nullopt;
    return r;
}

Amplifier::Reply Amplifier::flashFrame(int kind, Bytes f) {
    // Kind 17 opens flash access when byte 2 is 1 and closes it otherwise; it is acknowledged
    // either way.
    if (kind == 17) {
        s_.flashAccess = f[2] == 1;
        return reply(ack::kOk);
    }
    // A 24-bit little-endian address from bytes 2 to 4; without access, or beyond the flash, the
    // frame is refused.
    const std::size_t address = f[2] | f[3] << 8 | f[4] << 16;
    if (!s_.flashAccess || address >= kFlashSize) return reply(ack::kFlashRefused);
    if (kind == 19) {
        // An erase sets the whole sector holding the address to 0xFF, whatever offset inside it
        // was given.
        const std::size_t start = address - address % kFlashSector;
        std::fill_n(s_.flash.begin() + static_cast<std::ptrdiff_t>(start), kFlashSector, 0xFF);
        ++s_.flashErases;
        return reply(ack::kOk);
    }
    // A page write needs a full long frame and a page that ends inside the flash; its data starts
    // at byte 6.
    if (f.size() < kLongFrameSize || address + kFlashPage > kFlashSize)
        return reply(ack::kFlashRefused);
    // Programming flash can only clear bits; a page written over unerased content shows it.
    for (std::size_t i = 0; i < kFlashPage; ++i)
        s_.flash[address + i] &= f[6 + i];
    ++s_.flashPages;
    return reply(ack::kOk);
}

void Amplifier::onMeterDatagram(Bytes datagram, Endpoint from) {
    if (datagram.empty()) return;
    auto& subs = s_.subscribers;
    // A known sender is not added twice, and a full list drops its oldest entry to make room.
    if (std::find(subs.begin(), subs.end(), from) != subs.end()) return;
    if (subs.size() == kMaxSubscribers) subs.erase(subs.begin());
    subs.push_back(from);
}

// Only session state is cleared, and a pending memory write is forgotten; memories, names and
// flash contents are kept, and the reset is counted.
void Amplifier::restart() {
    s_.meteringOn = false;
    s_.meterIndex = 255;
    s_.subscribers.clear();
    s_.selected = false;
    s_.find = false;
    s_.generator.on = false;
    s_.flashAccess = false;
    pendingWrite_.reset();
    ++s_.resets;
}

} // namespace ampsim
