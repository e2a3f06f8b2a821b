// Amplifiers that join after start-up: announcements heard later (an amplifier switched on
// after the scan, or one that took another address), amplifiers added by their address, and
// amplifiers heard at start-up but not read, read again. All are read and subscribed as
// start-up reads its amplifiers; a new one goes into the next free slot. Which announcements
// lead to a read and a question is decided by LateAmplifiers; this file performs and maps.
#include "AddressDialog.h"
#include "Dialogs.h"
#include "EventRecorder.h"
#include "Fondo.h"
#include "Hud.h"
#include "TextBridge.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <utility>

namespace amp {

namespace {

// Marks an add or a read as running (no second one, no offer) for its scope; ADD is disabled
// while the user waits for one (`button`), and stays usable during a read in the background.
class AddRun {
public:
    AddRun(bool& adding, QPushButton* button) : adding_(adding), button_(button) {
        adding_ = true;
        if (button_) button_->setEnabled(false);
    }
    ~AddRun() {
        adding_ = false;
        if (button_) button_->setEnabled(true);
    }
    AddRun(const AddRun&) = delete;
    AddRun& operator=(const AddRun&) = delete;

private:
    bool& adding_;
    QPushButton* button_;
};

} // namespace

void TFormFondo::buildLateControls() {
    BAdd = new QPushButton(QStringLiteral("ADD"), PanelScene);
    BAdd->setObjectName(QStringLiteral("BAdd"));
    BAdd->setMinimumWidth(90);
    BAdd->setToolTip(QStringLiteral("Add an amplifier by its IP address"));
    auto* row = static_cast<QHBoxLayout*>(PanelScene->layout());
    row->insertWidget(row->indexOf(BInfo) + 1, BAdd);
    connect(BAdd, &QPushButton::clicked, this, &TFormFondo::BAddClick);
    FormAddress = new TFormAddress(this);
    connect(FormAddress, &TFormAddress::addressEntered, this, &TFormFondo::FormAddressEntered);
    FormNewAmplifiers = new TFormNewAmplifiers(this);
    connect(FormNewAmplifiers, &TFormNewAmplifiers::answered, this,
            &TFormFondo::FormNewAmplifiersAnswered);
    PopupNotRead = new QMenu(this);
    PopupNotRead->setObjectName(QStringLiteral("PopupNotRead"));
    MReadAgain = PopupNotRead->addAction(QStringLiteral("Read again"));
    MReadAgain->setObjectName(QStringLiteral("MReadAgain"));
    connect(MReadAgain, &QAction::triggered, this, &TFormFondo::MReadAgainClick);
    connect(&link_, &DeviceLink::lateAnnouncement, this, &TFormFondo::UDP1LateAnnouncement);
    connect(&hud_, &TFormHUD::shownChanged, this, [this](bool shown) { overlayShown_ = shown; });
    // The reads of late amplifiers run from the metering tick, so they wait while any handler
    // holds metering paused, and metering never waits for them.
    connect(TimerVU, &QTimer::timeout, this, &TFormFondo::pumpLateAmplifiers);
}

// Run at the end of start-up: from here on announcements mean late amplifiers. Demo mode sends
// nothing, so it neither listens nor offers ADD.
void TFormFondo::startLateListening() {
    const bool live = !registry_.demo();
    BAdd->setVisible(live);
    link_.listenForLateAmplifiers(live);
}

bool TFormFondo::idleForLateAmplifier() const {
    // No handler holds metering paused and no overlay stands: nothing is half done.
    return !closing_ && !adding_ && !registry_.demo() && !link_.busy() && meteringPauses_ == 0 &&
           !overlayShown_ && !Layout1->dragging() && QApplication::activeModalWidget() == nullptr;
}

void TFormFondo::UDP1LateAnnouncement(const Announcement& announcement) {
    if (registry_.demo() || closing_) return;
    const LateHeard heard = late_.hear(registry_, announcement);
    if (!heard.logLine.empty()) log(QString::fromStdString(heard.logLine));
    const LateAnnouncement& late = heard.late;
    if (late.kind == LateKind::Moved) {
        for (int i = 0; i < registry_.count(); ++i)
            if (present(i) && registry_.slot(i).macAddress == late.announcement.mac)
                box(i)->showNetworkTexts(registry_.slot(i), registry_.expectedFirmware());
        // An amplifier that took a new address has most likely restarted and forgotten its
        // subscription: the status stream is asked for again at the new address.
        link_.Subscribe(late.slot);
        send(late.slot, [](CommandFrame& f) { buildSetMetering(f, true); });
    } else if (late.kind == LateKind::Learned) {
        box(late.slot)->showNetworkTexts(registry_.slot(late.slot), registry_.expectedFirmware());
    }
    if (heard.step == LateStep::TellFull)
        lateNotice_ = QStringLiteral("New amplifier found: ") +
                      fromRecordText(late.announcement.mac) + QLatin1Char(' ') +
                      fromRecordText(late.announcement.ip) +
                      QStringLiteral(" \u2014 not added: all 32 amplifier places are in use.");
}

void TFormFondo::pumpLateAmplifiers() {
    // The step runs from its own timer: a read waits for replies in a nested loop, and the
    // metering timer does not fire again while its own handler runs.
    if (lateStepScheduled_ || !idleForLateAmplifier()) return;
    lateStepScheduled_ = true;
    QTimer::singleShot(0, this, &TFormFondo::lateAmplifierStep);
}

void TFormFondo::lateAmplifierStep() {
    lateStepScheduled_ = false;
    if (!idleForLateAmplifier()) return;
    // What the user asked for while a read ran in the background comes first.
    if (!pendingAddress_.isEmpty()) {
        FormAddressEntered(std::exchange(pendingAddress_, QString()));
        return;
    }
    if (pendingReadAgain_ >= 0) {
        readAgain(std::exchange(pendingReadAgain_, -1));
        return;
    }
    if (!lateNotice_.isEmpty()) {
        dialogs_.information(std::exchange(lateNotice_, QString()));
        return;
    }
    if (const std::optional<LateRead> next = late_.nextRead(registry_)) {
        readLateAmplifier(*next);
        return;
    }
    if (late_.offersDue()) askAboutLateAmplifiers();
}

// Only the identity, status and name are read before the question: no overlay, and metering
// goes on (an address where nothing answers costs its time-outs in the background).
void TFormFondo::readLateAmplifier(const LateRead& read) {
    const AddRun run(adding_, nullptr);
    std::optional<AmpSlot> identity;
    if (placeAndIdentify(read.slot, read.announcement.mac, read.announcement.ip)) {
        identity = registry_.slot(read.slot);
        unplace(read.slot);
    }
    log(QString::fromStdString(late_.readEnded(identity)));
}

void TFormFondo::askAboutLateAmplifiers() {
    asked_ = late_.takeOffers();
    QStringList lines;
    for (const LateOffer& o : asked_)
        lines << fromRecordText(o.identity.deviceName).trimmed() + QStringLiteral("   ") +
                     fromRecordText(o.announcement.mac) + QStringLiteral("   ") +
                     fromRecordText(o.announcement.ip);
    for (const LateOffer& o : asked_)
        events_->recordFor(o.identity.deviceName, o.announcement.mac, o.announcement.ip, "late",
                           eventlog::Severity::Info, "offered");
    FormNewAmplifiers->offer(lines);
}

void TFormFondo::FormNewAmplifiersAnswered(const QList<int>& rows) {
    const std::vector<LateOffer> offers = std::exchange(asked_, {});
    if (closing_ || registry_.demo()) return;
    const AddRun run(adding_, BAdd);
    bool toldFull = false;
    for (std::size_t i = 0; i < offers.size() && !closing_; ++i) {
        const LateOffer& offer = offers[i];
        const QString macIp = fromRecordText(offer.announcement.mac) + QLatin1Char(' ') +
                              fromRecordText(offer.announcement.ip);
        if (!rows.contains(static_cast<int>(i))) {
            late_.declined(offer);
            events_->recordFor(offer.identity.deviceName, offer.announcement.mac,
                               offer.announcement.ip, "late", eventlog::Severity::Info, "declined");
            log(QStringLiteral("2 late amplifier not added: ") + macIp);
            continue;
        }
        // The registry may have changed while the question was open.
        const LateAnnouncement now = classifyLate(registry_, offer.announcement);
        if (now.kind == LateKind::Full) {
            log(QStringLiteral("2 late amplifier not added, all 32 slots in use: ") + macIp);
            if (!std::exchange(toldFull, true))
                dialogs_.information(
                    QStringLiteral("All 32 amplifier places are in use: not every amplifier "
                                   "chosen could be added."));
            continue;
        }
        if (now.kind != LateKind::New && now.kind != LateKind::Returning) {
            log(QStringLiteral("2 late amplifier not added, already in the list: ") + macIp);
            continue;
        }
        const int countBefore = registry_.count();
        placeOffer(registry_, now.slot, offer);
        if (now.slot >= countBefore) buildBox(now.slot)->hide();
        completeAdd(now.slot);
    }
}

void TFormFondo::cajabaseInactivePopup(int slot, QPoint globalPos) {
    // During start-up the scan still reads; its end tells what was not read.
    if (registry_.demo() || startingUp_ || slot < 0 || slot >= registry_.count() ||
        reading_.contains(slot))
        return;
    const AmpSlot& s = registry_.slot(slot);
    if (!s.present || s.statusRead) return;
    notReadSlot_ = slot;
    PopupNotRead->popup(globalPos);
}

void TFormFondo::MReadAgainClick() {
    const int slot = std::exchange(notReadSlot_, -1);
    if (slot >= 0) readAgain(slot);
}

void TFormFondo::readAgain(int slot) {
    if (registry_.demo() || closing_ || slot < 0 || slot >= registry_.count()) return;
    if (!registry_.slot(slot).present || registry_.slot(slot).statusRead) return;
    if (adding_) {
        // A late amplifier is being read in the background: this read follows it.
        pendingReadAgain_ = slot;
        return;
    }
    const AddRun run(adding_, BAdd);
    const QString address = fromRecordText(registry_.slot(slot).ipAddress);
    log(QStringLiteral("Reading amplifier %1 again at ").arg(slot + 1) + address);
    reading_.insert(slot);
    showBox(slot);
    link_.Identify(slot);
    reading_.remove(slot);
    if (!registry_.slot(slot).statusRead || closing_) {
        showBox(slot);
        log(QStringLiteral("Amplifier %1 did not answer at ").arg(slot + 1) + address);
        if (!closing_)
            dialogs_.information(
                QStringLiteral("Amplifier %1 at %2 still does not answer: it stays \"Not Read\".")
                    .arg(slot + 1)
                    .arg(address));
        return;
    }
    completeAdd(slot, QStringLiteral("read again"));
}

void TFormFondo::BAddClick() {
    // Disabled while an add the user waits for runs; a read in the background lets it ask.
    if (registry_.demo() || closing_) return;
    FormAddress->ask();
}

void TFormFondo::FormAddressEntered(const QString& text) {
    const AddressVerdict verdict = checkAddressToAdd(registry_, text.toStdString());
    const QString address = QString::fromStdString(verdict.address);
    switch (verdict.check) {
    case AddressCheck::Invalid:
        // The prompt stays open with the text, to be corrected; nothing is sent.
        dialogs_.information(QStringLiteral("\"%1\" is not an IP address. Type four numbers "
                                            "from 0 to 255 separated by dots, for example "
                                            "192.168.0.20.")
                                 .arg(text.trimmed()));
        return;
    case AddressCheck::Present:
        FormAddress->hide();
        dialogs_.information(QStringLiteral("The amplifier at %1 is already amplifier %2.")
                                 .arg(address)
                                 .arg(verdict.slot + 1));
        return;
    case AddressCheck::NotRead:
        FormAddress->hide();
        if (adding_) {
            pendingAddress_ = text;
            return;
        }
        readAgain(verdict.slot);
        return;
    case AddressCheck::Full:
        FormAddress->hide();
        dialogs_.information(
            QStringLiteral("All 32 amplifier places are in use: no amplifier can be added."));
        return;
    case AddressCheck::Free:
        break;
    }
    FormAddress->hide();
    if (registry_.demo() || closing_) return;
    if (adding_) {
        // A late amplifier is being read in the background: this address is read after it.
        log(QStringLiteral("Amplifier at ") + address + QStringLiteral(" waits for a read"));
        pendingAddress_ = text;
        return;
    }
    const AddRun run(adding_, BAdd);
    hud_.showText(QStringLiteral("Reading Amplifier ") + address + QStringLiteral("..."), this);
    // The MAC is not known until the amplifier announces itself (if it ever does).
    const bool answered = placeAndIdentify(verdict.slot, std::string(), verdict.address);
    hud_.hide();
    if (!answered) {
        log(QStringLiteral("No amplifier answered at ") + address);
        dialogs_.information(QStringLiteral("No amplifier answered at %1.").arg(address));
        return;
    }
    completeAdd(verdict.slot);
}

bool TFormFondo::placeAndIdentify(int slot, const std::string& mac, const std::string& ip) {
    placedFrom_ = registry_.slot(slot);
    countBeforePlace_ = registry_.count();
    AmpSlot& s = registry_.slot(slot);
    s.macAddress = mac;
    s.ipAddress = ip;
    s.present = true;
    s.statusRead = false;
    if (slot >= registry_.count()) {
        // The box exists (hidden) while the slot is counted: every loop over the slots in use
        // finds one.
        registry_.setCount(slot + 1);
        buildBox(slot)->hide();
    }
    link_.Identify(slot);
    if (registry_.slot(slot).statusRead && !closing_) return true;
    unplace(slot);
    return false;
}

void TFormFondo::unplace(int slot) {
    if (placedFrom_) registry_.slot(slot) = *placedFrom_;
    placedFrom_.reset();
    if (slot < countBeforePlace_) {
        showBox(slot);
        return;
    }
    registry_.setCount(countBeforePlace_);
    Layout1->remove(slot);
}

void TFormFondo::completeAdd(int slot, const QString& what) {
    placedFrom_.reset();
    hud_.showText(QStringLiteral("Reading New Amplifier..."), this);
    link_.ReadMemoryNames(slot);
    link_.ReadCurrentMemory(slot);
    // Closing has switched metering off for good: no subscription reopens it.
    if (!closing_) {
        link_.Subscribe(slot);
        send(slot, [](CommandFrame& f) { buildSetMetering(f, true); });
    }
    hud_.hide();
    AmpBox* b = box(slot);
    showBox(slot);
    b->show();
    fitBoxArea();
    ScrollBox->ensureWidgetVisible(b, 0, 0);
    const AmpSlot& s = registry_.slot(slot);
    events_->record(slot, "late", eventlog::Severity::Info, what.toStdString());
    log(QStringLiteral("Amplifier %1 ").arg(slot + 1) + what + QStringLiteral(": ") +
        fromRecordText(s.macAddress) + QLatin1Char(' ') + fromRecordText(s.ipAddress));
    if (slot == registry_.selected()) {
        applyLockEnabling();
        refreshEditors();
    }
}

} // namespace amp
