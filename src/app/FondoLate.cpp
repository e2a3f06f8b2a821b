// Amplifiers that join after start-up: announcements heard later (an amplifier switched on
// after the scan, or one that took another address) and amplifiers added by their address.
// Both are read and subscribed as start-up reads its amplifiers, into the next free slot.
#include "AddressDialog.h"
#include "Dialogs.h"
#include "Fondo.h"
#include "Hud.h"
#include "TextBridge.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>

namespace amp {

namespace {

std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

// Marks an add as running (no second one, no offer, ADD disabled) for its scope.
class AddRun {
public:
    AddRun(bool& adding, QPushButton& button) : adding_(adding), button_(button) {
        adding_ = true;
        button_.setEnabled(false);
    }
    ~AddRun() {
        adding_ = false;
        button_.setEnabled(true);
    }
    AddRun(const AddRun&) = delete;
    AddRun& operator=(const AddRun&) = delete;

private:
    bool& adding_;
    QPushButton& button_;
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
    connect(&link_, &DeviceLink::lateAnnouncement, this, &TFormFondo::UDP1LateAnnouncement);
}

// Run at the end of start-up: from here on announcements mean late amplifiers. Demo mode sends
// nothing, so it neither listens nor offers ADD.
void TFormFondo::startLateListening() {
    const bool live = !registry_.demo();
    BAdd->setVisible(live);
    link_.listenForLateAmplifiers(live);
}

bool TFormFondo::idleForLateAmplifier() const {
    // TimerVU runs only while no handler holds it paused: nothing is half done.
    return !closing_ && !adding_ && !registry_.demo() && !link_.busy() && TimerVU->isActive() &&
           !hud_.isVisible() && !dragging_ && QApplication::activeModalWidget() == nullptr;
}

void TFormFondo::UDP1LateAnnouncement(const QByteArray& datagram) {
    if (registry_.demo() || closing_) return;
    const LateAnnouncement late = mergeLateAnnouncement(registry_, bytesOf(datagram));
    const QString line = QString::fromStdString(late.logLine);
    // Announcements repeat every second: each line of a kind that repeats is written once.
    if (late.kind == LateKind::Moved || late.kind == LateKind::Learned) {
        log(line);
    } else if (!line.isEmpty() && !lateLogged_.contains(line)) {
        lateLogged_.insert(line);
        log(line);
    }
    const QString mac = fromRecordText(late.announcement.mac);
    const QString ip = fromRecordText(late.announcement.ip);
    switch (late.kind) {
    case LateKind::Moved:
        for (int i = 0; i < registry_.count(); ++i)
            if (present(i) && registry_.slot(i).macAddress == late.announcement.mac)
                box(i)->showNetworkTexts(registry_.slot(i), registry_.expectedFirmware());
        // An amplifier that took a new address has most likely restarted and forgotten its
        // subscription: the status stream is asked for again at the new address.
        link_.Subscribe(late.slot);
        send(late.slot, [](CommandFrame& f) { buildSetMetering(f, true); });
        break;
    case LateKind::Learned:
        box(late.slot)->showNetworkTexts(registry_.slot(late.slot), registry_.expectedFirmware());
        break;
    case LateKind::New:
    case LateKind::Returning: {
        if (lateOffered_.contains(mac) || !idleForLateAmplifier()) break;
        lateOffered_.insert(mac); // offered once in a run, whatever the answer
        const AddRun run(adding_, *BAdd);
        const TimerPause metering = pauseMetering();
        hud_.showText(QStringLiteral("Reading New Amplifier..."), this);
        const bool answered =
            placeAndIdentify(late.slot, late.announcement.mac, late.announcement.ip);
        hud_.hide();
        if (!answered) {
            log(QStringLiteral("2 late amplifier did not answer: ") + mac + QLatin1Char(' ') + ip);
            break;
        }
        const QString name = fromRecordText(registry_.slot(late.slot).deviceName).trimmed();
        if (closing_ ||
            !dialogs_.confirm(QStringLiteral("New amplifier found: ") + name + QLatin1Char(' ') +
                              mac + QLatin1Char(' ') + ip + QStringLiteral(" \u2014 Add?"))) {
            unplace(late.slot);
            log(QStringLiteral("2 late amplifier not added: ") + mac + QLatin1Char(' ') + ip);
            break;
        }
        completeAdd(late.slot);
        break;
    }
    case LateKind::Full:
        if (lateOffered_.contains(mac) || !idleForLateAmplifier()) break;
        lateOffered_.insert(mac);
        dialogs_.information(QStringLiteral("New amplifier found: ") + mac + QLatin1Char(' ') + ip +
                             QStringLiteral(" \u2014 not added: all 32 amplifier places are "
                                            "in use."));
        break;
    case LateKind::Known:
    case LateKind::Refused:
        break;
    }
}

void TFormFondo::BAddClick() {
    if (registry_.demo() || adding_ || closing_) return;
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
    case AddressCheck::Full:
        FormAddress->hide();
        dialogs_.information(
            QStringLiteral("All 32 amplifier places are in use: no amplifier can be added."));
        return;
    case AddressCheck::Free:
        break;
    }
    FormAddress->hide();
    if (registry_.demo() || adding_ || closing_) return;
    const AddRun run(adding_, *BAdd);
    const TimerPause metering = pauseMetering();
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
    if (AmpBox* b = box(slot)) {
        boxes_[static_cast<std::size_t>(slot)] = nullptr;
        b->hide();
        b->deleteLater();
    }
}

void TFormFondo::completeAdd(int slot) {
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
    log(QStringLiteral("Amplifier %1 added: ").arg(slot + 1) + fromRecordText(s.macAddress) +
        QLatin1Char(' ') + fromRecordText(s.ipAddress));
    if (slot == registry_.selected()) {
        applyLockEnabling();
        refreshEditors();
    }
}

} // namespace amp
