#pragma once
// The system window: identity and board revisions of the selected amplifier (copied to the
// clipboard on request), the earth lift, and per output the label, the preset name, the preset
// lock marker (factory mode) and the preset file buttons; the library file buttons. It holds no
// amplifier state of its own and redraws on every refresh of its host. Whoever composes the
// program shows it.

#include "EditHistory.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace amp {

class Dialogs;
class MonitorHost;

class TFormInfo : public QWidget {
    Q_OBJECT
public:
    TFormInfo(MonitorHost& host, Dialogs& dialogs, QWidget* parent = nullptr);

    // Fills every value from the selected amplifier and its current record.
    void refresh();

    std::array<QLabel*, 9> Label{}; // Label1 .. Label9, the captions
    QLabel* Labmodelo;
    QLabel* Labfirmware;
    QLabel* Labmac;
    QLabel* Labserial;
    QLabel* Labdate;
    QLabel* Labaux;
    QLabel* Labmain;
    QLabel* Labamp;
    QLabel* Labdsp;
    QCheckBox* SwitchEarth;
    QLabel* Label14;
    QPushButton* Bloadlibrary;
    QPushButton* Bsavelibrary;
    QLabel* Image1;
    QPushButton* Bclip;
    QGroupBox* Grouppresetmanager;
    std::array<QLabel*, 4> LabelOut{}; // Label10 .. Label13
    QLabel* Label15;
    QLabel* Label16;
    std::array<QLineEdit*, 4> Lablabel{};
    std::array<QLineEdit*, 4> Labpreset{};
    std::array<QLabel*, 4> Im{};
    std::array<QPushButton*, 4> Bload{};
    std::array<QPushButton*, 4> Bsave{};

public slots:
    void SwitchEarthSwitch(bool on);
    void Lablabel1KeyDown(int output);
    void Labpreset1KeyDown(int output);
    void ImClick(int output);
    void BclipClick();
    void BloadlibraryClick();
    void BsavelibraryClick();
    void Bload1Click(int output);
    void Bsave1Click(int output);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                  bool bold = false);
    QString folder(const char* name) const;
    void recordStep(const SlotState& before, const StepMessage& message);

    MonitorHost& host_;
    Dialogs& dialogs_;
};

} // namespace amp
