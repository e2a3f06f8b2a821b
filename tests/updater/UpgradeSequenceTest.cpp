// The WRITE sequence: order, checks and pauses for each selection, and how failures end it.
#include "UpgradeSequence.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace amp {
namespace {

using Kind = UpgradeStep::Kind;

// The run as a compact text ("C W:DSP P200 R S P12000"), every check and section succeeding
// unless named in `failing`.
struct Trace {
    // The run's steps as space-separated items: "C" for a check, "W:" plus the section name for a
    // write, "R" for a reset, "P" plus milliseconds for a pause, and the phase text in "S(...)".
    std::string trace;
    // The sum of every Pause step's milliseconds, so the table can check the total waiting apart
    // from the order of the steps.
    int pauseMs = 0;
    // How many Check steps the run asked for.
    int checks = 0;
};

// Drives the sequence by calling next() and answering only Check and Write steps with report();
// Reset, Pause and ShowPhase steps get no answer. With checkFails every check is reported as
// failed. A write fails only when its section's name is in failing.
Trace run(Sections sections, std::vector<std::string> failing = {}, bool checkFails = false) {
    UpgradeSequence seq(sections);
    Trace r;
    // The 100-step bound makes a sequence that never reaches Done fail with "no end" instead of
    // hanging the test.
    for (int guard = 0; guard < 100; ++guard) {
        const UpgradeStep s = seq.next();
        std::string item;
        switch (s.kind) {
        case Kind::Check:
            item = "C";
            ++r.checks;
            // A check must be answered before the sequence moves on; the third test shows next()
            // repeats the same Check until report() is called.
            seq.report(!checkFails);
            break;
        case Kind::Write: {
            item = "W:" + sectionName(s.section);
            // The match is on the text from sectionName, so the names in failing must be spelled
            // exactly as it gives them, e.g. "DSP" or "MCU".
            const bool fails =
                std::find(failing.begin(), failing.end(), sectionName(s.section)) != failing.end();
            seq.report(!fails);
            break;
        }
        case Kind::Reset:
            item = "R";
            break;
        case Kind::Pause:
            item = "P" + std::to_string(s.ms);
            r.pauseMs += s.ms;
            break;
        case Kind::ShowPhase:
            item = "S(" + s.text + ")";
            break;
        // Done ends the run without adding an item to the trace.
        case Kind::Done:
            return r;
        }
        // Only the first item goes in without a leading space.
        r.trace += (r.trace.empty() ? "" : " ") + item;
    }
    ADD_FAILURE() << "no end";
    return r;
}

// The traces show the four flags in the order Memories, Factory Parameters, DSP, MCU. Each
// selected section gets its own check before its write, and the pauses between sections appear
// even when a section is skipped. With nothing selected: 200 + 1000 + 200 + 12000 = 13400 ms. With
// MCU alone, the success phase and 7000 ms replace the reset: 200 + 1000 + 200 + 7000 = 8400 ms
// and 1 check.
TEST(UpgradeSequence, OrderChecksAndPausesPerSelection) {
    struct Case {
        Sections sections;
        std::string trace;
        int pauseMs;
        int checks;
    };
    const std::string mcuOk = "S(Your MCU has been successfully updated!) P7000";
    const std::string reset = "R S(Doing a Reset. Please wait...) P12000";
    const Case cases[] = {
        {{false, false, false, false}, "P200 P1000 P200 " + reset, 13400, 0},
        {{false, false, false, true}, "P200 P1000 P200 C W:MCU " + mcuOk, 8400, 1},
        {{true, true, true, true},
         "C W:Memories P200 C W:Factory Parameters P1000 C W:DSP P200 C W:MCU " + mcuOk,
         8400,
         4},
        {{true, false, true, false}, "C W:Memories P200 P1000 C W:DSP P200 " + reset, 13400, 2},
    };
    for (const Case& c : cases) {
        const Trace r = run(c.sections);
        EXPECT_EQ(r.trace, c.trace);
        EXPECT_EQ(r.pauseMs, c.pauseMs) << c.trace;
        EXPECT_EQ(r.checks, c.checks) << c.trace;
    }
}

// DSP and MCU fail while Memories and Factory Parameters succeed. All four sections are still
// written, the only phase text shown is the MCU failure, and the final text names the failed
// sections in the order they ran.
TEST(UpgradeSequence, AFailedSectionLetsTheOthersRunAndIsNamedAtTheEnd) {
    UpgradeSequence seq({true, true, true, true});
    std::vector<Section> written;
    for (UpgradeStep s = seq.next(); s.kind != Kind::Done; s = seq.next()) {
        if (s.kind == Kind::Check) seq.report(true);
        if (s.kind == Kind::Write) {
            written.push_back(s.section);
            seq.report(s.section != Section::Dsp && s.section != Section::Mcu);
        }
        if (s.kind == Kind::ShowPhase) {
            EXPECT_EQ(s.text, "The MCU was not updated.");
        }
    }
    EXPECT_EQ(written.size(), 4u);
    EXPECT_FALSE(seq.succeeded());
    EXPECT_EQ(seq.finalText(), "Update failed: DSP, MCU");
}

// A first check that fails ends the run after "C" with nothing written. With only Factory
// Parameters selected, the sequence opens with a pause, and a failed check takes it straight to
// Done with stopped() set.
TEST(UpgradeSequence, AnAmplifierThatStopsAnsweringStopsTheRun) {
    const Trace r = run({true, true, true, true}, {}, true);
    EXPECT_EQ(r.trace, "C");
    UpgradeSequence seq({false, true, false, false});
    EXPECT_EQ(seq.next().kind, Kind::Pause);
    EXPECT_EQ(seq.next().kind, Kind::Check);
    EXPECT_EQ(seq.next().kind, Kind::Check) << "the same step until its outcome";
    seq.report(false);
    EXPECT_EQ(seq.next().kind, Kind::Done);
    EXPECT_TRUE(seq.stopped());
    EXPECT_EQ(seq.finalText(), "The amplifier stopped answering. Update not finished.");
}

// With only Memories selected and every check and write succeeding, the run counts as a success.
TEST(UpgradeSequence, SuccessOnlyWhenEverySectionSucceeded) {
    UpgradeSequence seq({true, false, false, false});
    for (UpgradeStep s = seq.next(); s.kind != Kind::Done; s = seq.next())
        if (s.kind == Kind::Check || s.kind == Kind::Write) seq.report(true);
    EXPECT_TRUE(seq.succeeded());
    EXPECT_EQ(seq.finalText(), "Success. Your Amplifier has been updated");
}

// Every check is reported as a success. firmwareWritten is true only when DSP or MCU was selected
// and at least one of them wrote: Memories and Factory Parameters alone give false, DSP and MCU
// both failing give false, and DSP succeeding while MCU fails gives true.
TEST(UpgradeSequence, AFirmwareSectionThatSucceededChangesTheIdentity) {
    struct Case {
        Sections sections;
        std::vector<std::string> failing;
        bool written;
    };
    const Case cases[] = {
        {{true, true, false, false}, {}, false},
        {{false, false, true, false}, {}, true},
        {{false, false, false, true}, {}, true},
        {{false, false, true, true}, {"DSP", "MCU"}, false},
        {{false, false, true, true}, {"MCU"}, true},
    };
    for (const Case& c : cases) {
        UpgradeSequence seq(c.sections);
        for (UpgradeStep s = seq.next(); s.kind != Kind::Done; s = seq.next())
            if (s.kind == Kind::Check || s.kind == Kind::Write)
                seq.report(s.kind == Kind::Check ||
                           std::find(c.failing.begin(), c.failing.end(), sectionName(s.section)) ==
                               c.failing.end());
        EXPECT_EQ(seq.firmwareWritten(), c.written) << seq.finalText();
    }
}

// The factory section writes what the amplifier reported in this run or what was given, and
// does not run without them.
TEST(FactoryValues, ReportedOrGivenNeverAssumed) {
    // The lock reports the amplifier could send in this run; the cases pass reports or nullopt for
    // the first two arguments.
    const ReportedLock locked{true, "SECRET12"};
    const ReportedLock unlocked{false, "90417263"};
    const std::optional<std::string> name = "Rack 3";
    const std::nullopt_t none = std::nullopt;
    struct Case {
        const char* what;
        FactoryValues values;
        FactoryValues expected;
    };
    // The arguments, as the cases use them: reported lock, reported name, given lock state, given
    // password and given name. Given values win over reported ones. An empty given password means
    // none was given, so the reported password is kept.
    const Case cases[] = {
        {"reported", factoryValues(locked, name, none, "", none), {true, "SECRET12", "Rack 3"}},
        {"nothing reported", factoryValues(none, none, none, "", none), {}},
        {"given over reported",
         factoryValues(unlocked, name, true, "abc", "Line 7"),
         {true, "abc", "Line 7"}},
        {"unlock keeps the reported password",
         factoryValues(locked, none, false, "", none),
         {false, "SECRET12", none}},
        {"unlock without a report",
         factoryValues(none, none, false, "", "N"),
         {false, "90417263", "N"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.values, c.expected) << c.what;

    // Only a value that was not received (nullopt) counts as missing; an empty name counts as
    // received. The message names each missing part and joins them with "and its".
    EXPECT_EQ(missingFactoryValues({true, "SECRET12", "Rack 3"}), "");
    EXPECT_EQ(missingFactoryValues({true, "SECRET12", ""}), "") << "an empty name reported";
    EXPECT_EQ(missingFactoryValues({true, "SECRET12", none}),
              "Factory Parameters not written: the amplifier's name was not received, so "
              "nothing of this section was sent.");
    EXPECT_EQ(missingFactoryValues({none, none, "Rack 3"}),
              "Factory Parameters not written: the amplifier's lock state and password were not "
              "received, so nothing of this section was sent.");
    EXPECT_EQ(missingFactoryValues({}),
              "Factory Parameters not written: the amplifier's lock state and password and its "
              "name were not received, so nothing of this section was sent.");
}

} // namespace
} // namespace amp
