/*
 * Writes a list of memories to one amplifier through a MemoryPort and reads a library from it,
 * then turns the outcomes into user messages. sendMemories writes each memory in turn and stops
 * once kGoneAfter writes in a row get no answer. It then reads back the refused and unanswered
 * ones, restores those it cannot read along with those never sent, and optionally activates one
 * memory. readMemories stops at the first memory that fails. The message builders show memories
 * numbered from 1, padded to two digits.
 */
#include "MemoryOps.h"

namespace amp::ops {

SendOutcome sendMemories(MemoryPort& port, std::span<const int> memories,
                         std::optional<int> activate) {
    SendOutcome out;
    const int total = static_cast<int>(memories.size());
    int silentInRow = 0;
    std::size_t next = 0;
    // The loop stops early once silentInRow reaches kGoneAfter; any acknowledged or refused write
    // resets the count to zero.
    for (; next < memories.size() && silentInRow < kGoneAfter; ++next) {
        const int m = memories[next];
        port.progress(static_cast<int>(next) + 1, total);
        switch (port.write(m)) {
        case Reply::Acknowledged:
            out.written.push_back(m);
            silentInRow = 0;
            break;
        case Reply::Refused:
            out.refused.push_back(m);
            silentInRow = 0;
            break;
        case Reply::NoAnswer:
            out.unanswered.push_back(m);
            ++silentInRow;
            break;
        }
    }
    // Past this point, `next` indexes the first memory never written; gone holds only when the
    // loop ended on the silence limit.
    const bool gone = silentInRow >= kGoneAfter;
    for (; next < memories.size(); ++next)
        out.notSent.push_back(memories[next]);

    // Refused first (the amplifier answers), then unanswered, in memory order within each.
    std::vector<int> unsure = out.refused;
    unsure.insert(unsure.end(), out.unanswered.begin(), out.unanswered.end());
    // When the amplifier is gone, no read back is tried, so every refused or unanswered memory is
    // restored and listed as kept.
    bool reading = !gone;
    for (const int m : unsure) {
        // An amplifier that does not answer one read back is not asked for the others.
        if (reading && port.read(m) == Reply::Acknowledged) {
            out.readBack.push_back(m);
            continue;
        }
        reading = false;
        // After the first failed read, reading stays false, so every later memory in `unsure` is
        // restored without being asked for.
        port.restore(m);
        out.kept.push_back(m);
    }
    for (const int m : out.notSent)
        port.restore(m);

    if (activate) {
        out.activation = activate;
        // When the amplifier went silent or a read back failed, the activation is not sent and is
        // recorded as NoAnswer.
        out.activated = gone || !reading ? Reply::NoAnswer : port.activate(*activate);
    }
    return out;
}

// Reads memories 0 to count-1 in order and returns the first one not acknowledged with its reply.
// A zero or negative count, or a full read, returns the empty outcome.
ReadOutcome readMemories(MemoryPort& port, int count) {
    for (int m = 0; m < count; ++m) {
        port.progress(m + 1, count);
        const Reply reply = port.read(m);
        if (reply != Reply::Acknowledged) return {m, reply};
    }
    return {};
}

namespace {

// Takes a memory index from 0 and returns its display number from 1, padded to two digits: 4 gives
// "05", 99 gives "100".
std::string number(int memory) {
    const std::string digits = std::to_string(memory + 1);
    return digits.size() < 2 ? "0" + digits : digits;
}

std::string memoriesText(std::span<const int> memories) {
    return (memories.size() == 1 ? "memory " : "memories ") + memoryList(memories);
}

} // namespace

// Runs of three or more consecutive memories become a range, and shorter runs are listed
// separately. For example, {0,1,2,4,5,7} gives "01-03, 05, 06, 08".
std::string memoryList(std::span<const int> memories) {
    std::string text;
    for (std::size_t i = 0; i < memories.size();) {
        std::size_t j = i;
        while (j + 1 < memories.size() && memories[j + 1] == memories[j] + 1)
            ++j;
        if (!text.empty()) text += ", ";
        if (j - i >= 2) {
            text += number(memories[i]) + "-" + number(memories[j]);
        } else {
            text += number(memories[i]);
            if (j > i) text += ", " + number(memories[j]);
        }
        i = j + 1;
    }
    return text;
}

std::optional<std::string> sendMessage(const SendOutcome& o, std::string_view what,
                                       std::string_view amplifier) {
    if (o.complete()) return std::nullopt;
    std::string text =
        std::string(what) + ": not every memory was stored in " + std::string(amplifier) + ".";
    if (!o.refused.empty()) text += "\nRefused by the amplifier: " + memoriesText(o.refused) + ".";
    if (!o.unanswered.empty())
        text += "\nNot confirmed (no answer): " + memoriesText(o.unanswered) + ".";
    if (!o.notSent.empty())
        text += "\nNot sent (the amplifier stopped answering): " + memoriesText(o.notSent) + ".";
    if (!o.readBack.empty())
        text += "\nRead back from the amplifier: " + memoriesText(o.readBack) +
                " (shown as the amplifier holds them).";
    if (!o.kept.empty())
        text +=
            "\nCould not be read back: " + memoriesText(o.kept) + " (shown as they were before).";
    if (!o.notSent.empty()) text += "\nMemories not sent are shown as they were before.";
    // The activation line appears only when an activation was asked for and not acknowledged.
    if (o.activation && o.activated != Reply::Acknowledged)
        text += "\nMemory " + number(*o.activation) + " was not activated.";
    return text;
}

std::optional<std::string> saveMessage(Reply reply, int memory, std::string_view amplifier) {
    switch (reply) {
    case Reply::Acknowledged:
        return std::nullopt;
    case Reply::Refused:
        return "Memory " + number(memory) + " was not saved: " + std::string(amplifier) +
               " refused it.";
    case Reply::NoAnswer:
        return "Memory " + number(memory) + " was not saved: " + std::string(amplifier) +
               " did not answer.";
    }
    // This return is reached only for a Reply value outside the three named ones.
    return std::nullopt;
}

std::optional<std::string> readMessage(const ReadOutcome& o, std::string_view amplifier) {
    if (o.complete()) return std::nullopt;
    return "Memory " + number(*o.failed) + " could not be read from " + std::string(amplifier) +
           ". The library was not saved.";
}

} // namespace amp::ops
