// The tablet remote in the main window: the toggle that switches the server on and off and
// shows where it listens and its PIN, and the page's actions run as the window's own group
// operations (same pacing, lock rules and outcome message), logged and shown in the window.
#include "Fondo.h"
#include "GroupOps.h"
#include "Hud.h"
#include "RemoteServer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

namespace amp {

void TFormFondo::setupRemote(const RemoteSettings& settings) {
    remoteSettings_ = settings;
    if (remoteSettings_.pin.isEmpty())
        remoteSettings_.pin =
            QString::fromStdString(remote::pinFromRandom(QRandomGenerator::system()->generate64()));
    // At the right end of the bar at the window's foot: the top bar keeps the window narrow
    // enough for a 1366-pixel screen, and the address and PIN need room.
    auto* row = static_cast<QHBoxLayout*>(PanelGroup->layout());
    BRemote = new QPushButton(QStringLiteral("REMOTE"), PanelGroup);
    BRemote->setObjectName(QStringLiteral("BRemote"));
    BRemote->setCheckable(true);
    BRemote->setToolTip(QStringLiteral("Serve the tablet remote: a page for a phone or tablet "
                                       "on this network, opened with the PIN shown"));
    LabelRemote = new QLabel(PanelGroup);
    LabelRemote->setObjectName(QStringLiteral("LabelRemote"));
    LabelRemote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(BRemote);
    row->addWidget(LabelRemote);
    connect(BRemote, &QPushButton::toggled, this, &TFormFondo::BRemoteClick);
    if (settings.port != 0) BRemote->setChecked(true);
}

void TFormFondo::BRemoteClick(bool on) {
    if (!on) {
        delete remote_;
        remote_ = nullptr;
        LabelRemote->clear();
        log(QStringLiteral("Remote: off"));
        return;
    }
    if (remote_ != nullptr) return;
    QString address = remoteSettings_.address;
    if (address.isEmpty()) address = link_.hostAddress();
    if (address.isEmpty()) address = QStringLiteral("127.0.0.1");
    const quint16 port =
        static_cast<quint16>(remoteSettings_.port != 0 ? remoteSettings_.port : kDefaultRemotePort);
    RemoteServer::Hooks hooks;
    hooks.view = [this] {
        remote::RigView v;
        v.busy = link_.busy() || startingUp_ || closing_;
        for (int slot = 0; slot < registry_.count(); ++slot) {
            const AmpSlot& s = registry_.slot(slot);
            if (registry_.demo() || !s.present) continue;
            if (!s.statusRead)
                v.notRead.insert(slot);
            else if (link_.offline(slot))
                v.offline.insert(slot);
        }
        return v;
    };
    hooks.run = [this](const remote::ActionPlan& plan) {
        remote_->addMessage(runRemoteGroup(plan.request, plan.amps));
    };
    hooks.log = [this](const QString& line) { log(line); };
    auto* server = new RemoteServer(registry_, std::move(hooks), remoteSettings_.pin,
                                    remoteSettings_.readOnly, this);
    QString error;
    if (!server->start(QHostAddress(address), port, error)) {
        delete server;
        log(error);
        LabelRemote->setText(error);
        const QSignalBlocker quiet(BRemote);
        BRemote->setChecked(false);
        return;
    }
    remote_ = server;
    const QString where = QStringLiteral("http://%1:%2").arg(address).arg(port);
    LabelRemote->setText(where + QStringLiteral("  PIN ") + remoteSettings_.pin +
                         (remoteSettings_.readOnly ? QStringLiteral("  (view only)") : QString()));
    log(QStringLiteral("Remote: serving ") + where);
}

QString TFormFondo::runRemoteGroup(const ops::GroupRequest& request, const std::vector<int>& amps) {
    if (closing_ || startingUp_ || link_.busy())
        return QString::fromStdString(ops::groupOpText(request)) +
               QStringLiteral(": not done, another operation was running.");
    // The server that asked waits for this on its own stack: it cannot be switched off now.
    BRemote->setEnabled(false);
    const QString message = runGroupOn(request, amps, QStringLiteral("Remote: "));
    BRemote->setEnabled(true);
    // No modal message: the page shows it, the window logs it where the user sees it.
    log(QStringLiteral("Remote: ") + message);
    LabelRemote->setToolTip(QStringLiteral("Last from the remote: ") + message);
    return message;
}

} // namespace amp
