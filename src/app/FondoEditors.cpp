// The editor windows the main window creates with itself, the buttons that show them and the
// hooks that keep them on the selected amplifier.
#include "Fondo.h"
#include "Input.h"
#include "Out.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace amp {

void TFormFondo::createEditorWindows() {
    device_ = new TFormDevice(registry_, link_, clipboards_, dialogs_, this);
    registerEditorWindow(device_, true);
    connect(this, &TFormFondo::editorsRefreshRequested, device_, &TFormDevice::FormRefresh);
    connect(this, &TFormFondo::amplifierSelected, device_, &TFormDevice::resetChannels);
    ampli_ = new TFormampli(
        registry_, link_, *device_, clipboards_, testGenerator_,
        [this] { return sendTestGenerator(); }, dialogs_, this);
    registerEditorWindow(ampli_, true);
    connect(this, &TFormFondo::testGeneratorSent, ampli_, &TFormampli::showGenerator);
    connect(this, &TFormFondo::amplifierSelected, ampli_, &TFormampli::resetChannels);

    Boutputview = new QPushButton(QStringLiteral("OUTPUT"), PanelScene);
    Boutputview->setObjectName(QStringLiteral("Boutputview"));
    Boutputview->setMinimumWidth(90);
    Binputview = new QPushButton(QStringLiteral("INPUT"), PanelScene);
    Binputview->setObjectName(QStringLiteral("Binputview"));
    Binputview->setMinimumWidth(90);
    if (auto* row = qobject_cast<QHBoxLayout*>(PanelScene->layout())) {
        row->insertWidget(0, Boutputview);
        row->insertWidget(0, Binputview);
    }
    connect(Boutputview, &QPushButton::clicked, this, &TFormFondo::BoutputviewClick);
    connect(Binputview, &QPushButton::clicked, this, &TFormFondo::BinputviewClick);
    // The editors and the system window are hidden while the selected amplifier is locked.
    connect(this, &TFormFondo::lockApplied, this, [this](bool locked) {
        Boutputview->setEnabled(!locked);
        Binputview->setEnabled(!locked);
        BInfo->setEnabled(!locked);
    });
}

void TFormFondo::BinputviewClick() {
    ampli_->show();
    ampli_->raise();
    ampli_->activateWindow();
}

void TFormFondo::BoutputviewClick() {
    device_->show();
    device_->raise();
    device_->activateWindow();
}

} // namespace amp
