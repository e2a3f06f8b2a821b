/*
 * Builds the usage text from three pieces: fixed prose about the ports, the readiness line and the
 * signals; option lines rendered from the same table that parseOptions parses with; and
 * hand-written lists of --amp settings, --fault names and acknowledge pairs.
 */
#include "Options.h"

namespace ampsim {

// The settings and faults lists are plain text and are not generated from code, so a key added to
// applySetting, applyFault or applyMeterFault has to be added here by hand, with the range those
// functions actually check, or the help and the parser will disagree.
std::string helpText() {
    // optionTable binds each option's take function by reference to an Options and a ParseResult;
    // this scratch pair gives those references targets that live through this call, and their
    // values are not used here.
    Options scratch;
    // Only a binding target for the --help and --version rows of the table.
    ParseResult result = ParseResult::Run;
    // The middle piece comes from amp::cli::optionLines over the live table, so option names,
    // value labels and descriptions cannot drift from what parseOptions accepts. The defaults
    // quoted there are typed into the description strings of optionTable and must be kept in step
    // with the Options defaults separately.
    return R"(usage: ampsim [--amps N] [options]

Plays 1 to 32 amplifiers on loopback addresses, in one process. Each amplifier binds the
command port 2861, the metering port 2862 and the reset/boot-loader port (69) on its own
address, announces itself, answers every command, streams status records to subscribers,
takes DSP flash pages, restarts on "R" and accepts one TFTP write in its boot loader.

Once every socket is bound it prints one line "ready ADDR1 ADDR2 ..." on stdout. SIGUSR1 dumps
the state (see --state-dir) and prints "dumped DIR"; SIGINT or SIGTERM dump it and end.

options:
)" + amp::cli::optionLines(optionTable(scratch, result)) +
           R"(
SEL picks amplifiers: "all", a number ("2"), a range ("2-5") or an address ("127.0.0.3").
--amp and --fault may be given many times; later ones win.

amplifier settings (--amp):
  name=TEXT            device name, at most 32 bytes (default "Sim amplifier N")
  mac=TEXT             MAC text of 17 characters (default 0A.53.49.4D.00.NN, NN hex)
  model=CODE           model code (7, 6, 5; other codes are sent as they are)
  firmware=N           firmware byte of the identity reply, version x 10 (default 24)
  upload-firmware=N    firmware byte after an accepted MCU upload (default: unchanged)
  factory=none         no factory record (identity day byte 255)
  date=D/M/YYYY        factory date (default 17/5/2016)
  revisions=A.B.C.D    AUX PSU, MAIN PSU, AMPLIFIER, DSP revisions (default 2.3.4.5)
  memory=M             current memory index 0..63 (default 0)
  lock=locked|unlocked|N   lock state byte (default unlocked, 255)
  password=TEXT        8-byte password, zero-filled when shorter (default 90417263)
  standby=0|1          standby (default 0)
  boot-loader=1        starts as if just switched on: the boot loader waits --boot-window
                       for a TFTP write request before the amplifier answers
  reply-size=N         every command-port reply shorter than N bytes is padded with zeros
                       to N (e.g. 64, as firmwares that answer from one buffer do); memory
                       data is never cut
  sensors=BBBB         temperature sensors 1..4 present (1) or not (0) (default 1111)
  library=FILE         this amplifier's memories from a library file

faults (--fault); counts apply to the first occurrences of the run:
  silent               answers no command and streams nothing (still announces)
  no-announce          never announces
  lose-replies=N       the first N replies on the command port are not sent
  lose-fraction=F      each reply is lost with probability F (0..1)
  bad-crc-reads=K      the first K memory reads carry a wrong CRC
  error-writes=K       the first K memory writes are refused with EE 01 and not stored
  error-saves=K        the first K memory saves are refused with EE 04 and not done
  error-activations=K  the first K memory activations are refused with EE 04 and not done
  lose-write-acks=K    the first K memory writes are stored but not acknowledged
  lose-activation-acks=K
                       the first K memory activations are carried out but not acknowledged
  bad-crc-memory=M     the first read of memory M (1..64) carries a wrong CRC
  lose-flash-ack=N     the N-th flash acknowledgement (access, erase and page frames counted
                       together from 1) is not sent, the frame is carried out; may be given
                       more than once
  late-replies=MS      every reply leaves MS milliseconds late
  duplicate-replies[=N]  every reply (or the first N) is sent twice
  foreign-replies[=A]  replies leave from loopback address A (default 127.0.0.254)
  tftp-error[=B]       the boot loader answers DATA block B (0 or none: the write request)
                       with an ERROR packet and drops the transfer
  tftp-lose-acks=N     the boot loader's first N TFTP ACKs are not sent
  clip=O               output O (1..4, or all) reads +3 dB in every status record
  limiter=O            output O (1..4, or all) reports 6 dB of limiter gain reduction
  protect=O            output O (1..4, or all) reports protection
  temperature=C        every present sensor reads C degrees (6..149)

acknowledge pairs: 00 00 success; EE 01 CRC mismatch; EE 02 wrong length; EE 03 memory index
out of range; EE 04 flash refused (access off or address out of range).

example:
  ampsim --amps 4 --models 7,6,5 --record /tmp/rx.log --state-dir /tmp/amps \
         --fault 2:bad-crc-reads=3,late-replies=300 --amp 3:factory=none,name=Stage_left
)";
}

} // namespace ampsim
