/*
 * Checks the amplifier lock. The cases build the set-lock command frame from the stored password
 * bytes, turn typed text into the eight-byte PasswordField, and compare typed text against a
 * field. They also cover confirmSecurity's lock or unlock decision and the texts shown for each
 * state. The field cases show that a short password keeps the old trailing bytes after a
 * terminating 0, and the comparison cases show those leftover bytes are ignored.
 */
#include "SecurityLock.h"

#include "HexBytes.h"
#include "PanelCommands.h"

#include <gtest/gtest.h>

namespace amp {
namespace {

// Copies exactly eight chars, so the caller must pass at least eight. A string_view with an
// explicit length of 8 keeps embedded zeros.
PasswordField field(std::string_view eight) {
    PasswordField f{};
    for (std::size_t i = 0; i < 8; ++i)
        f[i] = static_cast<std::uint8_t>(eight[i]);
    return f;
}

// The builder writes the first twelve bytes and leaves the rest of the 64-byte frame as earlier
// commands left it, here 0xAA. The byte after the first three follows the lock state, and the last
// eight bytes are the stored field as is, including the 0 and the bytes after it.
TEST(SetLock, CarriesTheStateAndTheEightStoredBytes) {
    CommandFrame frame;
    frame.bytes.fill(0xAA); // what earlier commands left beyond the command's bytes
    buildSetLockWithStoredPassword(frame, kLockLocked,
                                   field(std::string_view("abc\0"
                                                          "7263",
                                                          8)));
    std::vector<std::uint8_t> expected = test::hex("04 00 29 40 61 62 63 00 37 32 36 33");
    expected.resize(64, 0xAA);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.bytes.begin(), frame.bytes.end()), expected);

    // Only the lock-state byte and the password bytes change; the 0xAA at the thirteenth byte
    // shows nothing is written past the field.
    buildSetLockWithStoredPassword(frame, kLockUnlocked, field("90417263"));
    EXPECT_EQ(std::vector<std::uint8_t>(frame.bytes.begin(), frame.bytes.begin() + 13),
              test::hex("04 00 29 FF 39 30 34 31 37 32 36 33 AA"));
}

// Eight or more characters give the first eight. A shorter entry gives its characters followed by
// a 0, and the previous field's bytes after that 0 stay. For example, "abc" keeps previous bytes 4
// to 7.
TEST(Password, FieldTakesEightCharactersAndTerminatesShorterOnes) {
    const PasswordField previous = field("90417263");
    EXPECT_EQ(passwordFieldFor(previous, "Secret12"), field("Secret12"));
    EXPECT_EQ(passwordFieldFor(previous, "ABCDEFGHIJ"), field("ABCDEFGH"));
    EXPECT_EQ(passwordFieldFor(previous, "abc"), field(std::string_view("abc\0"
                                                                        "7263",
                                                                        8)));
    EXPECT_EQ(passwordFieldFor(previous, ""), field(std::string_view("\0"
                                                                     "0417263",
                                                                     8)));
}

// The comparison stops at the stored field's terminator and is case-sensitive. A typed C string
// ends at its own 0, so "abc\0 7263" compares as "abc".
TEST(Password, ComparisonIsCaseSensitiveAndEndsAtTheTerminator) {
    struct Case {
        std::string_view stored;
        const char* typed;
        bool matches;
    };
    const Case cases[] = {
        {"90417263", "90417263", true},
        {"90417263", "9041726", false},
        {"90417263", "", false},
        {"Secret12", "secret12", false},
        {"Secret12", "SECRET12", false},
        {std::string_view("abc\0"
                          "7263",
                          8),
         "abc", true},
        {std::string_view("abc\0"
                          "7263",
                          8),
         "abc7263", false},
        {std::string_view("abc\0"
                          "7263",
                          8),
         "abc\0"
         "7263",
         true}, // C string ends at the 0
        {std::string_view("\0\0\0\0\0\0\0\0", 8), "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passwordMatches(field(c.stored), c.typed), c.matches) << c.typed;
}

// Locking needs two identical entries of sufficient length: "abc" and "" are refused. A refusal
// leaves both the lock state and the password as they were. Unlocking ignores the first entry and
// compares the second with the stored field. A lock state of 0 is treated like unlocked, so that
// slot gets locked.
TEST(Security, OkLocksUnlocksOrRefusesAndLeavesTheSlotAloneOnRefusal) {
    struct Case {
        std::uint8_t lockBefore;
        const char* first;
        const char* second;
        LockOutcome outcome;
        std::uint8_t lockAfter;
        std::string_view passwordAfter;
    };
    const Case cases[] = {
        {kLockUnlocked, "90417263", "90417263", LockOutcome::Locked, kLockLocked, "90417263"},
        {0, "Secret12", "Secret12", LockOutcome::Locked, kLockLocked, "Secret12"},
        {kLockUnlocked, "Secret12", "Secret13", LockOutcome::PasswordsDiffer, kLockUnlocked,
         "90417263"},
        {kLockUnlocked, "abc", "abc", LockOutcome::PasswordTooShort, kLockUnlocked, "90417263"},
        {kLockUnlocked, "", "", LockOutcome::PasswordTooShort, kLockUnlocked, "90417263"},
        {kLockLocked, "ignored", "90417263", LockOutcome::Unlocked, kLockUnlocked, "90417263"},
        {kLockLocked, "90417263", "9041726", LockOutcome::PasswordWrong, kLockLocked, "90417263"},
    };
    for (const Case& c : cases) {
        // A new AmpSlot carries its default password, which every refusal case expects to find
        // unchanged.
        AmpSlot slot;
        slot.lockState = c.lockBefore;
        EXPECT_EQ(confirmSecurity(slot, c.first, c.second), c.outcome) << c.first << c.second;
        EXPECT_EQ(slot.lockState, c.lockAfter) << c.first << c.second;
        EXPECT_EQ(slot.password, field(c.passwordAfter)) << c.first << c.second;
    }
    // Case matters in the unlock comparison.
    AmpSlot slot;
    slot.lockState = kLockLocked;
    slot.password = field("Secret12");
    EXPECT_EQ(confirmSecurity(slot, "", "sECRET12"), LockOutcome::PasswordWrong);
    EXPECT_STREQ(lockOutcomeText(LockOutcome::PasswordWrong), "Password wrong");
    EXPECT_STREQ(lockOutcomeText(LockOutcome::PasswordsDiffer), "Passwords are not identical");
}

// A locked amplifier's layout shows one password field, and an unlocked one adds a confirm field,
// shown by the last member being true. The caption joins the model name and the address.
TEST(Security, WindowTextsForEachState) {
    EXPECT_EQ(securityLayout(true),
              (SecurityLayout{"Active", "To unlock this amplifier complete the field below:",
                              "Enter password:", false}));
    EXPECT_EQ(securityLayout(false),
              (SecurityLayout{"Not Set", "To lock this amplifier complete the fields below:",
                              "Confirm password:", true}));
    EXPECT_EQ(securityCaption("Tavik DSP", "127.0.0.2"),
              "Model: Tavik DSP  >  IP: 127.0.0.2 > Security");
}

} // namespace
} // namespace amp
