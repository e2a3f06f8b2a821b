// The editor windows the main window creates with itself, the buttons that show them and the
// hooks that keep them on the selected amplifier.
#include "Fondo.h"
#include "Out.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace amp {

void TFormFondo::createEditorWindows() {
    device_ = new TFormDevice(registry_, link_, clipboards_, dialogs_, this);
    registerEditorWindow(device_, true);
    connect(this, &TFormFondo::editorsRefreshRequested, device_, &TFormDevice::FormRefresh);
    connect(this, &TFormFondo::amplifierSelected, device_, &TFormDevice::resetChannels);

    Boutputview = new QPushButton(QStringLiteral("OUTPUT"), PanelScene);
    Boutputview->setObjectName(QStringLiteral("Boutputview"));
    Boutputview->setMinimumWidth(90);
    if (auto* row = qobject_cast<QHBoxLayout*>(PanelScene->layout()))
        row->insertWidget(0, Boutputview);
    connect(Boutputview, &QPushButton::clicked, this, &TFormFondo::BoutputviewClick);
    connect(this, &TFormFondo::lockApplied, Boutputview,
            [this](bool locked) { Boutputview->setEnabled(!locked); });
}

void TFormFondo::BoutputviewClick() {
    device_->show();
    device_->raise();
    device_->activateWindow();
}

} // namespace amp
