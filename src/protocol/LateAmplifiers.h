#pragma once
// Amplifiers heard after start-up, from announcement to question: which announcements lead to
// a read of the amplifier, the queue of those reads (one at a time, bounded), and the
// amplifiers that answered, gathered for one question. No I/O: the main window performs the
// reads, asks the user and adds the chosen amplifiers.
//
// Each MAC is read at most once in a run, and each address at most once at a time; an address
// that did not answer, or whose amplifier the user declined, is not read again in the run (ADD
// by address still reaches it). Announcements repeat every second, so one dropped because the
// queue is full comes back on its next announcement.

#include "AmpSlot.h"
#include "Announcement.h"
#include "Discovery.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace amp {

class AmpRegistry;

// The datagrams the discovery port hears after start-up, read before the window sees them: an
// announcement whose address is a dotted IPv4 address is handed on, parsed; any other datagram
// is refused (nothing could reach its sender) and counted, its log line written the first time
// only, as refused announcements repeat every second.
class LateDatagrams {
public:
    struct Heard {
        std::optional<Announcement> announcement; // nothing: refused
        std::string logLine;                      // empty when there is nothing (new) to log
    };
    Heard hear(std::span<const std::uint8_t> datagram);
    int refused() const { return refused_; }

private:
    int refused_ = 0;
};

// What the window does about one announcement beyond logging it.
enum class LateStep {
    None,     // nothing (known, moved, learned, taken, refused, already handled or waiting)
    Queued,   // waits for its read
    Dropped,  // the queue is full: not read this time
    TellFull, // all 32 places are in use: tell the user (once in a run)
};

struct LateHeard {
    LateAnnouncement late; // the registry's view; Moved and Learned are already applied
    LateStep step = LateStep::None;
    std::string logLine; // empty when the line was written before in this run (or none)
};

// An amplifier to read: where it announced, and the slot to read it in (the next free one, or
// the scene slot that waits for it).
struct LateRead {
    Announcement announcement;
    int slot = -1;
    friend bool operator==(const LateRead&, const LateRead&) = default;
};

// An amplifier that answered: its identity, status and name as read, to be offered.
struct LateOffer {
    Announcement announcement;
    AmpSlot identity;
};

class LateAmplifiers {
public:
    static constexpr std::size_t kQueueLimit = 8;

    // Reads an announcement heard after start-up (mergeLateAnnouncement applies moves and
    // learned MACs to the registry) and decides whether the amplifier is to be read.
    LateHeard hear(AmpRegistry& registry, const Announcement& announcement);

    // The next amplifier to read, when none is being read: the first queued one that may
    // still be added (one the registry took meanwhile is skipped). Marks it as being read.
    std::optional<LateRead> nextRead(const AmpRegistry& registry);
    bool reading() const { return reading_.has_value(); }
    // The read ended: `identity` is the slot as read when the amplifier answered, nothing when
    // it did not (its address is then not read again in this run). Returns the log line.
    std::string readEnded(const std::optional<AmpSlot>& identity);

    // The offers are due once nothing waits to be read: amplifiers heard together are asked
    // about in one question.
    bool offersDue() const { return !reading_ && queue_.empty() && !offers_.empty(); }
    std::vector<LateOffer> takeOffers();
    // The user did not add this one: neither its MAC nor its address is offered again.
    void declined(const LateOffer& offer);

    std::size_t queued() const { return queue_.size(); }

private:
    bool addressPending(std::uint32_t address) const;
    std::string logOnce(std::string line);

    std::deque<Announcement> queue_;
    std::optional<Announcement> reading_;
    std::vector<LateOffer> offers_;
    std::set<std::string> macsDone_;        // read, offered, declined or told about
    std::set<std::uint32_t> addressesDone_; // silent or declined
    std::set<std::string> logged_;          // lines of kinds that repeat, written once
    bool toldFull_ = false;
};

// Gives `slot` the amplifier of an offer: its MAC, address and what was read of it; the slot's
// scene key and box place stay. The registry's count grows to hold the slot.
void placeOffer(AmpRegistry& registry, int slot, const LateOffer& offer);

} // namespace amp
