/*
 * Carries out the lock rules behind the security window: the texts and entry visibility for a
 * locked or unlocked amplifier, the caption, and the handling of the 8-byte password field.
 * confirmSecurity is the OK step: it unlocks through passwordMatches, or locks through
 * passwordFieldFor once both entries agree and are long enough.
 */
#include "SecurityLock.h"

#include <algorithm>

namespace amp {

SecurityLayout securityLayout(bool locked) {
    if (locked)
        return {"Active",
                "To unlock this amplifier complete the field below:", "Enter password:", false};
    return {"Not Set",
            "To lock this amplifier complete the fields below:", "Confirm password:", true};
}

std::string securityCaption(std::string_view modelName, std::string_view ipAddress) {
    std::string caption = "Model: ";
    caption += modelName;
    caption += "  >  IP: ";
    caption += ipAddress;
    caption += " > Security";
    return caption;
}

PasswordField passwordFieldFor(const PasswordField& previous, std::string_view text8) {
    PasswordField field = previous;
    const std::size_t n = std::min(text8.size(), kPasswordLength);
    std::copy_n(text8.begin(), n, field.begin());
    // For "abc", n is 3: bytes 0–2 are copied, byte 3 is zeroed, and bytes 4–7 keep their previous
    // content. An 8-character text fills every byte and gets no terminator.
    if (n < kPasswordLength) field[n] = 0;
    return field;
}

bool passwordMatches(const PasswordField& stored, std::string_view typed8) {
    // With no zero byte, end is stored.end(), so all 8 bytes are compared.
    const auto end = std::find(stored.begin(), stored.end(), std::uint8_t{0});
    const std::string_view expected(reinterpret_cast<const char*>(stored.data()),
                                    static_cast<std::size_t>(end - stored.begin()));
    return typed8 == expected;
}

const char* lockOutcomeText(LockOutcome outcome) {
    switch (outcome) {
    case LockOutcome::PasswordWrong:
        return "Password wrong";
    case LockOutcome::PasswordsDiffer:
        return "Passwords are not identical";
    case LockOutcome::PasswordTooShort:
        return "The password must have 8 characters";
    case LockOutcome::Locked:
    case LockOutcome::Unlocked:
        break;
    }
    return "";
}

LockOutcome confirmSecurity(AmpSlot& slot, std::string_view first8, std::string_view second8) {
    if (slot.locked()) {
        // Unlocking reads only the second entry; first8 is ignored.
        if (!passwordMatches(slot.password, second8)) return LockOutcome::PasswordWrong;
        slot.lockState = kLockUnlocked;
        return LockOutcome::Unlocked;
    }
    // The match is checked before the length, so two differing short entries report
    // PasswordsDiffer.
    if (second8 != first8) return LockOutcome::PasswordsDiffer;
    if (first8.size() < kPasswordLength) return LockOutcome::PasswordTooShort;
    slot.lockState = kLockLocked;
    slot.password = passwordFieldFor(slot.password, first8);
    return LockOutcome::Locked;
}

} // namespace amp
