#pragma once
// Locking an amplifier with an 8-character password and unlocking it again: what the security
// window shows for a locked or an unlocked amplifier, and what OK does with the typed texts.
// Passwords are 8-bit texts (the window converts what is typed).
//
// Short passwords. The password field is 8 bytes; a shorter text is stored zero-terminated and
// the bytes after the terminator keep what they held, and SetLock carries all 8 bytes. So that
// no amplifier can end up locked with a password nobody can type:
// - locking refuses a password shorter than 8 characters (the window asks for 8);
// - unlocking compares the stored field up to its first zero byte, so an amplifier whose field
//   holds a shorter password (set by another tool) still opens with exactly that text. A full
//   8-character field compares all 8 characters, case-sensitively, as before.

#include "AmpSlot.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace amp {

using PasswordField = std::array<std::uint8_t, 8>;
inline constexpr std::size_t kPasswordLength = 8;

// The texts and visibility of the security window for the selected amplifier.
struct SecurityLayout {
    std::string_view lockStatus;  // Lablockstatus
    std::string_view instruction; // Label3
    std::string_view secondLabel; // Labpass2
    bool firstEntryShown;         // Labpass1, Edit1 and the warning Memo1
    friend bool operator==(const SecurityLayout&, const SecurityLayout&) = default;
};
SecurityLayout securityLayout(bool locked);

// "Model: NAME  >  IP: ADDRESS > Security"
std::string securityCaption(std::string_view modelName, std::string_view ipAddress);

// The stored field after locking with text: its first 8 characters, zero-terminated when
// shorter; the bytes after the terminator keep their previous content.
PasswordField passwordFieldFor(const PasswordField& previous, std::string_view text8);

// Whether typed opens an amplifier whose field is stored: the field up to its first zero byte
// (all 8 bytes when it has none) equals typed, case-sensitively.
bool passwordMatches(const PasswordField& stored, std::string_view typed8);

enum class LockOutcome {
    Locked,
    Unlocked,
    PasswordWrong,   // unlock: the text does not match
    PasswordsDiffer, // lock: the two entries differ
    PasswordTooShort // lock: fewer than 8 characters
};

// The error message of a refused lock or unlock ("" for success).
const char* lockOutcomeText(LockOutcome outcome);

// OK in the security window. first8 is Edit1 (only read when locking), second8 Edit2. On
// Locked or Unlocked the slot's lock state (and, when locking, its password) is updated; on a
// refusal the slot is left as it was.
LockOutcome confirmSecurity(AmpSlot& slot, std::string_view first8, std::string_view second8);

} // namespace amp
