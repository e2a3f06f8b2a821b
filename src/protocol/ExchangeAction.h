#pragma once
// What the command exchange asks its shell to do. The exchange itself does no I/O and keeps no
// clock: the shell carries out these actions in order and feeds back datagrams and expiries.

#include "MemoryData.h"
#include "MemoryImage.h"
#include "MessageIndex.h"
#include "Replies.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace amp {

class AmpRegistry;

// The identity reply as the windows show it.
struct IdentityTexts {
    std::string firmware;        // "2,2" with the locale's separator; "1" sep "4" when none
    std::string manufactureDate; // "17/5/2016", or "--/--/----" without a factory record
    std::array<std::string, 4> revisions; // AUX PSU, MAIN PSU, AMPLIFIER, DSP; "--" without
    friend bool operator==(const IdentityTexts&, const IdentityTexts&) = default;
};

IdentityTexts identityTexts(const IdentityReply& reply, char decimalSeparator);

namespace action {

// Put byte 2 = code (and byte 3 = arg3 when given) into the frame buffer and SendCommand(kind,
// slot): the frame goes to the slot's command port and a 50 ms pause follows.
struct SendCommand {
    int slot = 0;
    FrameKind kind = FrameKind::Command;
    std::uint8_t code = 0;
    std::optional<std::uint8_t> arg3;
    friend bool operator==(const SendCommand&, const SendCommand&) = default;
};
// Discard every datagram already queued on the command socket: it answers an earlier request.
// Comes right before each request an exchange sends.
struct DropPending {
    friend bool operator==(const DropPending&, const DropPending&) = default;
};
// Send the 1026 bytes to the slot's command port, without a pause.
struct SendMemoryData {
    int slot = 0;
    MemoryData data;
    friend bool operator==(const SendMemoryData&, const SendMemoryData&) = default;
};
// (Re)start the time-out timer; the exchange's deadline is now + ms.
struct StartTimeout {
    int ms = 0;
    friend bool operator==(const StartTimeout&, const StartTimeout&) = default;
};
struct StopTimeout {
    friend bool operator==(const StopTimeout&, const StopTimeout&) = default;
};
struct StoreRecord {
    int slot = 0;
    int memory = 0;
    MemoryImage image;
    friend bool operator==(const StoreRecord&, const StoreRecord&) = default;
};
struct StoreIdentity {
    int slot = 0;
    std::uint8_t modelCode = 0; // an unknown code leaves the model as it is
    IdentityTexts texts;
    friend bool operator==(const StoreIdentity&, const StoreIdentity&) = default;
};
struct StoreStatus {
    int slot = 0;
    StatusReply reply; // a current memory above 63 is not taken; marks the status as read
    friend bool operator==(const StoreStatus&, const StoreStatus&) = default;
};
struct StoreDeviceName {
    int slot = 0;
    std::string name8;
    friend bool operator==(const StoreDeviceName&, const StoreDeviceName&) = default;
};
// The 32-byte name fields of memories `memory` and `memory` + 1: 31 received bytes and a zero.
struct StoreMemoryNames {
    int slot = 0;
    int memory = 0;
    std::array<std::uint8_t, 32> first{};
    std::array<std::uint8_t, 32> second{};
    friend bool operator==(const StoreMemoryNames&, const StoreMemoryNames&) = default;
};
// An information message (OK button). UTF-8.
struct ShowMessage {
    std::string text;
    friend bool operator==(const ShowMessage&, const ShowMessage&) = default;
};
// A diagnostic log line. UTF-8.
struct Log {
    std::string line;
    friend bool operator==(const Log&, const Log&) = default;
};
// The progress overlay's label text. UTF-8.
struct Progress {
    std::string text;
    friend bool operator==(const Progress&, const Progress&) = default;
};
// The exchange is over: success when its final reply arrived and, for a memory write,
// activation or save, the acknowledge's result bytes are both zero. refused: the acknowledge
// arrived with a non-zero result (the amplifier did not do it); success is then false.
struct Ended {
    bool success = false;
    bool refused = false;
    friend bool operator==(const Ended&, const Ended&) = default;
};

} // namespace action

using Action = std::variant<action::DropPending, action::SendCommand, action::SendMemoryData,
                            action::StartTimeout, action::StopTimeout, action::StoreRecord,
                            action::StoreIdentity, action::StoreStatus, action::StoreDeviceName,
                            action::StoreMemoryNames, action::ShowMessage, action::Log,
                            action::Progress, action::Ended>;
using Actions = std::vector<Action>;

// Carries out a store action on the registry; false (and nothing changed) for any other action.
bool applyStore(AmpRegistry& registry, const Action& action);

} // namespace amp
