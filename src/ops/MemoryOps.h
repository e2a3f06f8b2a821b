#pragma once
// Operations that send or read many memories of one amplifier (library load, paste, memory and
// preset file load, Save Changes, the reads before a library save) as procedures with one
// outcome: what was written, refused, left unanswered or not sent, and what the program's copy
// of each memory now is. The memory exchanges themselves are the shell's (MemoryPort); this
// core decides what to send, what to read back and what to tell the user, once.
//
// The rules:
// - a write the amplifier does not answer does not stop the operation: the next memory is sent;
//   only after kGoneAfter unanswered writes in a row is the amplifier taken as gone and the
//   rest is not sent (64 time-outs would hold the program for minutes);
// - every memory that was not acknowledged (refused or unanswered) is read back, so the
//   program's copy is what the amplifier holds; one that cannot be read back, and one not sent,
//   gets its copy from before the operation back: nothing is shown as stored that the
//   amplifier did not acknowledge;
// - the reads before a library save stop at the first memory that cannot be read: a library
//   with a gap is not written.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amp::ops {

// How one memory exchange ended.
enum class Reply {
    Acknowledged, // the final reply arrived (an acknowledge with result 00 00, or the data)
    Refused,      // the amplifier acknowledged with a non-zero result: it did not do it
    NoAnswer      // no (valid) reply in time
};

// One amplifier's memory exchanges as the shell performs them; each returns when it has ended.
class MemoryPort {
public:
    virtual ~MemoryPort() = default;
    // Sends the program's copy of `memory`.
    virtual Reply write(int memory) = 0;
    // Reads `memory` into the program's copy; the copy is unchanged unless Acknowledged.
    virtual Reply read(int memory) = 0;
    virtual Reply activate(int memory) = 0;
    // Puts the program's copy of `memory` back to what it was before the operation.
    virtual void restore(int memory) = 0;
    // The operation is at step `done` (1-based) of `total`.
    virtual void progress(int /*done*/, int /*total*/) {}
};

// The outcome of sending memories. Memories count from 0.
struct SendOutcome {
    std::vector<int> written;      // acknowledged
    std::vector<int> refused;      // the amplifier refused them
    std::vector<int> unanswered;   // no acknowledge in time
    std::vector<int> notSent;      // left out once the amplifier stopped answering
    std::vector<int> readBack;     // not acknowledged, then read back: the copy is the amplifier's
    std::vector<int> kept;         // not acknowledged nor read back: the earlier copy again
    std::optional<int> activation; // the memory activated afterwards, when one was asked for
    Reply activated = Reply::Acknowledged;

    bool complete() const {
        return refused.empty() && unanswered.empty() && notSent.empty() &&
               (!activation || activated == Reply::Acknowledged);
    }
    friend bool operator==(const SendOutcome&, const SendOutcome&) = default;
};

inline constexpr int kGoneAfter = 3; // unanswered writes in a row that end the sending

// Writes `memories` in order, reads back what was not acknowledged, puts back what could not be
// read, then activates `activate` (when given and the amplifier still answers).
SendOutcome sendMemories(MemoryPort& port, std::span<const int> memories,
                         std::optional<int> activate);

// The outcome of reading memories 0..count-1.
struct ReadOutcome {
    std::optional<int> failed; // the first memory that could not be read; none after it was
    Reply reply = Reply::Acknowledged;
    bool complete() const { return !failed; }
    friend bool operator==(const ReadOutcome&, const ReadOutcome&) = default;
};

ReadOutcome readMemories(MemoryPort& port, int count);

// "01, 02, 05-09": memories as the boxes number them (from 1), runs of three or more joined.
std::string memoryList(std::span<const int> memories);

// The one message of an incomplete send (nothing when it is complete). `what` names the
// operation ("Load All Memories"), `amplifier` the amplifier ("amplifier 2 \"Back\" at
// 127.0.0.3").
std::optional<std::string> sendMessage(const SendOutcome& outcome, std::string_view what,
                                       std::string_view amplifier);
// The message of a failed Save Changes.
std::optional<std::string> saveMessage(Reply reply, int memory, std::string_view amplifier);
// The message of a library save refused because a read failed.
std::optional<std::string> readMessage(const ReadOutcome& outcome, std::string_view amplifier);

} // namespace amp::ops
