// The sections of the upgrade and runUpgrade, driven through a real UpdaterLink with time as a
// value: a shell that carries every operation out on a clock it moves itself, against a
// scripted amplifier that answers, loses or refuses each request.
#include "UpgradeRun.h"

#include "HexBytes.h"

#include <climits>
#include <gtest/gtest.h>
#include <set>

namespace amp {
namespace {

namespace op = upgradeop;
namespace fa = flashaction;

// The amplifier's address, used by the constructor's announcement and by every scripted reply.
const char* const kAmp = "127.0.0.2";

// What the scripted amplifier does with the n-th flash request (1: access on, 2 and 3 the
// erases, 4... the pages) and the n-th memory transmission (1-based).
struct Script {
    std::set<int> lostFlash;       // no acknowledgement
    std::set<int> refusedFlash;    // acknowledged with 01 00
    int silentFromFlash = INT_MAX; // from this flash request on nothing is answered at all
    std::set<int> lostMemory;      // no CRC reply
    std::set<int> crcErrorMemory;  // CRC reply 01 00
};

// Each helper builds a script with one kind of misbehaviour, leaving every other request answered;
// numbers count from 1, as in Script.
Script lostFlash(std::set<int> n) {
    Script s;
    s.lostFlash = std::move(n);
    return s;
}
Script refusedFlash(std::set<int> n) {
    Script s;
    s.refusedFlash = std::move(n);
    return s;
}
Script silentFromFlash(int n) {
    Script s;
    s.silentFromFlash = n;
    return s;
}
Script lostMemory(std::set<int> n) {
    Script s;
    s.lostMemory = std::move(n);
    return s;
}
Script crcErrorMemory(std::set<int> n) {
    Script s;
    s.crcErrorMemory = std::move(n);
    return s;
}

// A datagram the link sent on the command socket, and when.
struct Sent {
    Millis at = 0;
    std::vector<std::uint8_t> bytes;
};

// Keeps a virtual clock in now. A Pause moves it forward, and every wait jumps it straight to the
// next reply or deadline, so many simulated seconds pass at once. Everything performed is kept in
// ops, each command datagram in sent and each section's end in ended, for the tests to inspect.
class VirtualShell : public UpgradeShell {
public:
    explicit VirtualShell(Script script) : script_(std::move(script)) {
        // The link must be listening and must have heard an announcement from kAmp before any
        // request, so both happen before any operation is performed.
        link_.startListening();
        link_.onAnnouncement(test::text("0A.53.49.4D.00.01 127.0.0.2\r\n"), kAmp);
    }

    OpResult perform(const UpgradeOp& o) override {
        ops.push_back(o);
        // A Pause only advances the clock by its length and then ends at the final empty result.
        if (const auto* p = std::get_if<op::Pause>(&o)) now += p->ms;
        if (std::holds_alternative<op::Check>(o)) return wait(link_.startCheck(now));
        if (std::holds_alternative<op::RequestIdentity>(o))
            return wait(link_.startRequest(ExpectedReply::Identity, now));
        if (const auto* m = std::get_if<op::SendMemory>(&o))
            return wait(link_.startSendMemory(m->index, m->record, now));
        if (const auto* a = std::get_if<op::FlashAccess>(&o))
            return wait(link_.startFlashAccess(a->on, now));
        if (const auto* e = std::get_if<op::EraseSector>(&o))
            return wait(link_.startEraseSector(e->address, now));
        if (const auto* p = std::get_if<op::WritePage>(&o))
            return wait(link_.startWriteFlashPage(p->address, p->page, now));
        // The upload succeeds at once with a default result; FailingUpload replaces this.
        if (std::holds_alternative<op::Upload>(o)) return {};
        return {};
    }
    // Fixed images, each with an empty error: 2048 bytes of 0x11 for memories, 1000 bytes of 0x22
    // for the DSP, and 300 bytes of 0x33 for any other section.
    SectionFile readFile(Section section) override {
        switch (section) {
        case Section::Memories:
            return {std::vector<std::uint8_t>(2048, 0x11), {}};
        case Section::Dsp:
            return {std::vector<std::uint8_t>(1000, 0x22), {}};
        default:
            return {std::vector<std::uint8_t>(300, 0x33), {}};
        }
    }
    void sectionEnded(Section section, bool ok, const std::string&) override {
        ended.emplace_back(section, ok);
    }

    // The operations of one kind, in order.
    template <typename T> std::vector<T> all() const {
        std::vector<T> out;
        for (const UpgradeOp& o : ops)
            if (const T* t = std::get_if<T>(&o)) out.push_back(*t);
        return out;
    }
    // The datagrams of this frame kind (byte 0) sent, with when.
    std::vector<Sent> sentOfKind(std::uint8_t kind) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (!s.bytes.empty() && s.bytes[0] == kind) out.push_back(s);
        return out;
    }

    Millis now = 0;
    UpgradeOps ops;
    std::vector<Sent> sent;
    std::vector<std::pair<Section, bool>> ended;
    std::size_t flashSends = 0; // flash requests sent, copies included

private:
    // Carries out the wait the link started, answering as scripted one millisecond after the
    // request, until it ends.
    OpResult wait(FlashActions actions) {
        // At most one reply is pending. A later send replaces it, and a DropPending from the link
        // discards it, so an answer to an abandoned request never arrives.
        std::optional<Outcome> outcome;
        std::optional<std::pair<Millis, std::vector<std::uint8_t>>> reply;
        for (;;) {
            for (const FlashAction& a : actions) {
                if (const auto* s = std::get_if<fa::Send>(&a)) {
                    if (s->channel != Channel::Command) continue;
                    sent.push_back({now, s->bytes});
                    // expected() is read after the link has started the request, so it names the
                    // reply this send awaits; only the flash kinds count toward flashSends.
                    const ExpectedReply e = link_.expected();
                    flashSends += e == ExpectedReply::FlashAccess ||
                                  e == ExpectedReply::FlashErase || e == ExpectedReply::FlashPage;
                    // The answer is due one millisecond after its send.
                    if (auto answer = answerTo(s->bytes)) reply = {now + 1, *answer};
                } else if (const auto* e = std::get_if<fa::Ended>(&a)) {
                    outcome = e->outcome;
                } else if (std::holds_alternative<fa::DropPending>(a)) {
                    reply.reset();
                }
            }
            if (outcome) return *outcome;
            // With no deadline the limit is now itself. A pending reply is always at least 1 ms
            // ahead of now, so an immediate expiry then comes first.
            const Millis deadline = link_.deadline().value_or(now);
            // Example: a page sent at 5000 with a 2000 ms wait is answered at 5001, before its
            // deadline of 7000, so onDatagram runs at 5001. If the answer is lost, nothing is
            // pending and the clock jumps to 7000 for onExpiry.
            if (reply && reply->first <= deadline) {
                now = reply->first;
                const auto bytes = std::move(reply->second);
                reply.reset();
                actions = link_.onDatagram(bytes, kAmp, now);
            } else {
                now = deadline;
                actions = link_.onExpiry(now);
            }
        }
    }

    // Answers as the script says, chosen by the reply the link awaits. Memory and flash requests
    // are numbered separately from 1. Reaching silentFromFlash silences that request and every
    // later one of any kind, for good.
    std::optional<std::vector<std::uint8_t>> answerTo(const std::vector<std::uint8_t>& bytes) {
        // 00 00 acknowledges; 01 00 is a refusal or, for a memory, a CRC error.
        const std::vector<std::uint8_t> ok{0, 0}, refused{1, 0};
        if (silent_) return std::nullopt;
        switch (link_.expected()) {
        case ExpectedReply::Identity:
            return std::vector<std::uint8_t>(UpdaterLink::kIdentityLength, 0);
        case ExpectedReply::MemoryCrc: {
            if (bytes.size() == CommandFrame::kSize) return std::nullopt; // the header
            // Only a memory's data datagram is counted, so n is the transmission number the
            // script's memory sets use.
            const int n = ++memories_;
            if (script_.lostMemory.contains(n)) return std::nullopt;
            return script_.crcErrorMemory.contains(n) ? refused : ok;
        }
        case ExpectedReply::FlashAccess:
        case ExpectedReply::FlashErase:
        case ExpectedReply::FlashPage: {
            const int n = ++flash_;
            if (n >= script_.silentFromFlash) silent_ = true;
            if (silent_ || script_.lostFlash.contains(n)) return std::nullopt;
            return script_.refusedFlash.contains(n) ? refused : ok;
        }
        default:
            return std::nullopt;
        }
    }

    Script script_;
    UpdaterLink link_{','};
    int flash_ = 0;
    int memories_ = 0;
    bool silent_ = false; // the amplifier answers nothing any more
};

// Runs a section procedure on the shell to its Done.
op::Done run(SectionProcedure procedure, VirtualShell& shell) {
    OpResult last;
    for (;;) {
        const UpgradeOp o = procedure.next(last);
        if (const auto* done = std::get_if<op::Done>(&o)) return *done;
        last = shell.perform(o);
    }
}

int sumOfPauses(const VirtualShell& shell) {
    int ms = 0;
    for (const auto& p : shell.all<op::Pause>())
        ms += p.ms;
    return ms;
}

// The first byte of the datagrams counted as memory transmissions.
constexpr std::uint8_t kWriteMemoryKind = 8;
// The pauses of a DSP section when every request is answered: 100 + 1000 + 1000 + 500, then 10 ms
// for each of the 512 pages, then 200 + 200, 8120 ms in all; retries add their waits on top.
constexpr int kDspPauses = 100 + 1000 + 1000 + 500 + 512 * 10 + 200 + 200;
const std::string kDspFailure =
    "Error: the DSP flash did not acknowledge a request, even sent four times.";

// Flash requests count from 1: access on, erases 2 and 3, then pages from 4. So request 9 is page
// 5 counted from 0, and request 104 is page 100.
TEST(DspSection, PageRetriesLostAcknowledgementsAndASilentAmplifier) {
    struct Row {
        const char* what;
        Script script;
        bool ok;
        std::size_t flashFrames; // access on, 2 erases, pages (with their copies), access off
        std::size_t pagesShown;  // DspProgress
        Millis least, most;      // how long the section took
    };
    // Access on, two erases, 512 pages and access off make 516 requests when nothing is repeated.
    constexpr int kAll = 1 + 2 + 512 + 1;
    // A refused page costs one copy but no extra wait, since its refusal comes 1 ms later. In the
    // last row access on goes out four times, then access off once, which the script acknowledges.
    const Row rows[] = {
        {"every request acknowledged", {}, true, kAll, 512, kDspPauses, kDspPauses + 1000},
        // Page 5's acknowledgement lost once: it is sent again after its 2 s, and the next page
        // waits until a late answer to the first copy would have come (2 s and a quarter more).
        {"one lost page acknowledgement", lostFlash({9}), true, kAll + 1, 512, kDspPauses + 4500,
         kDspPauses + 5500},
        {"one refused page", refusedFlash({9}), true, kAll + 1, 512, kDspPauses, kDspPauses + 1000},
        // An erase waits 5 s for its acknowledgement.
        {"a lost erase acknowledgement", lostFlash({3}), true, kAll + 1, 512, kDspPauses + 9500,
         kDspPauses + 11000},
        // Page 5 unacknowledged four times (8 s): the writing ends there, and access is still
        // turned off, once a late answer to the page can no longer come.
        {"page 5 lost four times", lostFlash({9, 10, 11, 12}), false, 3 + 5 + 4 + 1, 5, 12000,
         14000},
        // Silent from page 100 on: page 100 four times, access off four times, then the end:
        // a silent amplifier holds the section about 20 s, not for ever.
        {"silent from page 100", silentFromFlash(104), false, 3 + 100 + 4 + 4, 100, 21000, 23000},
        // No access: nothing is erased or written, only the pauses pass.
        {"access refused four times", refusedFlash({1, 2, 3, 4}), false, 4 + 1, 0, 3000, 3500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VirtualShell shell(row.script);
        const op::Done done = run(SectionProcedure::dsp(shell.readFile(Section::Dsp)), shell);
        EXPECT_EQ(done.ok, row.ok);
        EXPECT_EQ(done.failure, row.ok ? "" : kDspFailure);
        EXPECT_EQ(shell.flashSends, row.flashFrames);
        EXPECT_EQ(shell.all<op::DspProgress>().size(), row.pagesShown);
        EXPECT_GE(shell.now, row.least);
        EXPECT_LE(shell.now, row.most);
        // Access off is the last request, whatever happened.
        const auto access = shell.all<op::FlashAccess>();
        ASSERT_FALSE(access.empty());
        EXPECT_FALSE(access.back().on);
    }
}

// Each page carries 256 bytes of the area prepareDspArea lays out from the 1000-byte image, at
// address page × 256, so page 511 sits at 0x1FF00. Progress gives the page's address, the bytes
// now in the flash and the total: 256 of 131072 after page 0, and all 131072 after page 511. The
// erases at 0 and 0x10000 cover two halves of 65536 bytes.
TEST(DspSection, PagesCarryTheImageAndTheProgressCountsWhatIsInTheFlash) {
    VirtualShell shell({});
    ASSERT_TRUE(run(SectionProcedure::dsp(shell.readFile(Section::Dsp)), shell).ok);
    const auto pages = shell.all<op::WritePage>();
    ASSERT_EQ(pages.size(), 512u);
    const auto area = prepareDspArea(shell.readFile(Section::Dsp).bytes);
    ASSERT_TRUE(area);
    for (const std::size_t p : {0u, 3u, 511u}) {
        EXPECT_EQ(pages[p].address, p * 256);
        EXPECT_TRUE(std::ranges::equal(pages[p].page, area->page(p))) << "page " << p;
    }
    const auto progress = shell.all<op::DspProgress>();
    EXPECT_EQ(progress.front(), (op::DspProgress{0, 256, 131072}));
    EXPECT_EQ(progress.back(), (op::DspProgress{0x1FF00, 131072, 131072}));
    EXPECT_EQ(shell.all<op::EraseSector>(), (std::vector<op::EraseSector>{{0x000000}, {0x010000}}));
}

// Memories 0 to 3 go twice and 4 to 63 once: 8 + 60 = 68 SendMemory operations, each paused 100
// ms, plus 200 ms more, 7000 ms in all. A CRC error or a lost reply adds one transmission. Four
// failures of the 7th stop transmitting at 6 + 4 = 10, yet every later memory is still asked for.
TEST(MemoriesSection, WritesMemoriesOneToFourTwiceAndStopsSendingAfterFourFailures) {
    struct Row {
        const char* what;
        Script script;
        bool ok;
        std::size_t transmissions;
    };
    const Row rows[] = {
        {"every CRC right", {}, true, 68},
        {"one CRC error: the memory is sent again", crcErrorMemory({7}), true, 69},
        {"one lost reply: sent again after 5 s", lostMemory({7}), true, 69},
        // Memory 7 (the 7th transmission) unanswered four times: the later ones are skipped.
        {"four lost replies", lostMemory({7, 8, 9, 10}), false, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VirtualShell shell(row.script);
        MemoryImage record;
        const op::Done done =
            run(SectionProcedure::memories(shell.readFile(Section::Memories), record), shell);
        EXPECT_EQ(done.ok, row.ok);
        EXPECT_EQ(shell.sentOfKind(kWriteMemoryKind).size(), row.transmissions);
        std::vector<int> order;
        for (const auto& m : shell.all<op::SendMemory>())
            order.push_back(m.index);
        ASSERT_EQ(order.size(), 68u) << "a skipped memory is still asked for, and paused after";
        EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 6),
                  (std::vector<int>{0, 1, 2, 3, 0, 1}));
        EXPECT_EQ(order.back(), 63);
        EXPECT_EQ(shell.all<op::SendMemory>()[0].record.bytes[0], 0x11) << "init.lbr's record";
        EXPECT_EQ(shell.all<op::Bar>().back(), (op::Bar{64, 63}));
        EXPECT_EQ(sumOfPauses(shell), 68 * 100 + 200);
    }
}

TEST(FactorySection, RefusesToSendAnythingWhenAValueWasNotReceived) {
    // A lock state, an eight-character password and a name, all received.
    const FactoryValues complete{true, std::string("SECRET12"), std::string("Rack 3")};
    struct Row {
        const char* what;
        FactoryValues values;
        const char* missing; // empty: written
    };
    const Row rows[] = {
        {"all known", complete, ""},
        {"no lock state", {std::nullopt, complete.password8, complete.name8}, "lock state"},
        {"no name", {complete.locked, complete.password8, std::nullopt}, "name was"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VirtualShell shell({});
        const op::Done done = run(SectionProcedure::factory(row.values), shell);
        const auto frames = shell.all<op::SendFactoryFrame>();
        const auto errors = shell.all<op::Error>();
        // A missing value must leave the section without any frame and with one error naming what
        // is missing.
        if (*row.missing) {
            EXPECT_FALSE(done.ok);
            EXPECT_TRUE(frames.empty());
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].text.find(row.missing), std::string::npos) << errors[0].text;
            continue;
        }
        EXPECT_TRUE(done.ok);
        EXPECT_TRUE(errors.empty());
        using What = op::SendFactoryFrame::What;
        // The frames go record, lock, then name, with 200 ms of pauses in all.
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].what, What::Record);
        EXPECT_EQ(frames[1].what, What::Lock);
        EXPECT_EQ(frames[2].what, What::Name);
        EXPECT_EQ(frames[2].name8, "Rack 3");
        EXPECT_EQ(sumOfPauses(shell), 200);
        // The lock frame as the link sends it.
        CommandFrame frame;
        buildFactoryFrame(frame, frames[1]);
        EXPECT_EQ(frame.bytes[CommandFrame::kKind], static_cast<std::uint8_t>(FrameKind::Command));
    }
}

// An update asks for identity, resets twice with a second's pause after each, then uploads to an
// empty target. An initialization with a boot address uploads straight to it. Both end with a 7000
// ms pause for the MCU to start.
TEST(McuSection, UpdateResetsTwiceThenUploadsAndWaitsForTheStartUp) {
    struct Row {
        const char* what;
        std::string boot;
        std::vector<std::string> kinds;
    };
    const Row rows[] = {
        {"update",
         "",
         {"identity", "reset", "pause 1000", "reset", "pause 1000", "upload to ", "pause 7000"}},
        {"initialization", "10.0.0.9", {"upload to 10.0.0.9", "pause 7000"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VirtualShell shell({});
        EXPECT_TRUE(run(SectionProcedure::mcu(shell.readFile(Section::Mcu), row.boot), shell).ok);
        std::vector<std::string> kinds;
        for (const UpgradeOp& o : shell.ops) {
            if (std::holds_alternative<op::RequestIdentity>(o)) kinds.push_back("identity");
            if (std::holds_alternative<op::Reset>(o)) kinds.push_back("reset");
            if (const auto* p = std::get_if<op::Pause>(&o))
                kinds.push_back("pause " + std::to_string(p->ms));
            if (const auto* u = std::get_if<op::Upload>(&o)) {
                kinds.push_back("upload to " + u->target);
                // The uploaded image must be exactly the file that was read.
                EXPECT_EQ(u->image, shell.readFile(Section::Mcu).bytes);
            }
        }
        EXPECT_EQ(kinds, row.kinds);
    }
}

// A shell whose upload fails with the client's text.
class FailingUpload : public VirtualShell {
public:
    // Only an upload's result is replaced, by a failure carrying the client's text; every other
    // operation runs as in VirtualShell.
    FailingUpload() : VirtualShell({}) {}
    OpResult perform(const UpgradeOp& o) override {
        const OpResult r = VirtualShell::perform(o);
        return std::holds_alternative<op::Upload>(o) ? OpResult{Outcome::Failed, "No answer."} : r;
    }
};

// The failure is the client's text behind Error:, shown as a line as well, and the 7000 ms
// start-up pause follows even so.
TEST(McuSection, AFailedTransferIsTheSectionsFailureAndStaysReadable) {
    FailingUpload shell;
    const op::Done done = run(SectionProcedure::mcu(shell.readFile(Section::Mcu), ""), shell);
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.failure, "Error:No answer.");
    const auto lines = shell.all<op::Line>();
    EXPECT_NE(std::find(lines.begin(), lines.end(), op::Line{2, "Error:No answer."}), lines.end());
    EXPECT_EQ(shell.all<op::Pause>().back(), op::Pause{7000}) << "the MCU still gets its start-up";
}

// The default sections run memories, factory parameters, then DSP. The DSP goes silent at page 100
// and fails, the next check stops the run before the MCU, and nothing is reset or uploaded.
TEST(RunUpgrade, AnAmplifierSilentMidDspFailsTheSectionAndTheNextCheckStopsTheRun) {
    VirtualShell shell(silentFromFlash(104));
    MemoryImage record;
    const UpgradeResult result =
        runUpgrade({}, {true, std::string("PASSWORD"), std::string("Rack")}, record, shell);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(shell.ended,
              (std::vector<std::pair<Section, bool>>{{Section::Memories, true},
                                                     {Section::FactoryParameters, true},
                                                     {Section::Dsp, false}}));
    EXPECT_TRUE(shell.all<op::Upload>().empty());
    EXPECT_TRUE(shell.all<op::Reset>().empty());
}

// Only DSP and MCU are selected. Refused access fails the DSP, yet the MCU still uploads, with two
// checks for the two sections, and the final text names only the DSP.
TEST(RunUpgrade, AFailedSectionDoesNotStopTheOthers) {
    VirtualShell shell(refusedFlash({1, 2, 3, 4}));
    MemoryImage record;
    const UpgradeResult result = runUpgrade({false, false, true, true}, {}, record, shell);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.failed, std::vector<Section>{Section::Dsp});
    EXPECT_EQ(result.finalText, "Update failed: DSP");
    EXPECT_EQ(shell.all<op::Upload>().size(), 1u);
    EXPECT_EQ(shell.all<op::Check>().size(), 2u);
}

} // namespace
} // namespace amp
