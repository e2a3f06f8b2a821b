#pragma once
// ampflash's one window (TForm1): instructions and mode, Discover and the amplifier line, the
// temperature-sensor boxes, the firmware verdict and WRITE in the small 460 x 345 size; the
// sections, the status display (SIGNAL, SENSING), the factory parameters and the write status
// in the large 890 x 650 size. Every control is a widget named after its component. The window
// maps clicks to FlashLink calls and to runUpgrade, and paints what the link and the upgrade
// report; it never reads a datagram. Its sources: Unit1.cpp (life and clicks), Unit1Build.cpp
// (the widgets), Unit1Map.cpp (reports to widgets), Unit1Write.cpp (WRITE and INIT).

#include "Dialogs.h"
#include "FlashCommandLine.h"
#include "LinkUpgradeShell.h"
#include "UpdaterViews.h"
#include "UpgradeSequence.h"

#include <QTimer>
#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace amp {

class FlashLink;
class FlashShape;

namespace flash {

class TFormPassword;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSmall{460, 345};
    static constexpr QSize kLarge{890, 650};

    // FormCreate: builds the controls and looks for the local adapter (or takes the host
    // address of the options).
    TForm1(FlashLink& link, Dialogs& dialogs, TFormPassword& password, const FlashOptions& options,
           QWidget* parent = nullptr);
    ~TForm1() override;

    bool factoryMode() const { return factoryMode_; }

    // The operations other parts of the updater run.
    void DiscoverAmplifier();
    void WriteFactoryParameters();
    void enterFactoryMode();
    void setLarge(bool large);

signals:
    // FormShow has run to its end (the window is ready for the user).
    void shown();
    // The program ends (no adapter, no answer, three failed passwords).
    void programClosing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildHowto();
    void buildTop();
    void buildSections();
    void buildSignal();
    void buildSensing();
    void buildParameters();
    void buildStatus();
    void connectLink();

    void FormShow();
    void FormKeyDown(int key);
    void RadioemptyChange();
    void ChecklockChange();
    void SBtempClick();
    void BTimerClick();
    void TimerVUTimer();
    void closeProgram();
    // AmplifierResponds; when it did not, its message, the program closes and true.
    bool amplifierStoppedAnswering();
    // Its message; the program closes.
    void stoppedAnswering();
    void BAllClick();
    void BupdateMCUClick();
    void TimerallTimer();
    QLabel* statusLine(int which) const;
    // The write status: what a section shows, painted into L1..L3, PBar1 and Groupstatus.
    void showWrite(const UpgradeOp& op);
    void setSensorLabelsVisible(bool visible);
    // The factory group is for factory mode only, once an amplifier is found.
    void showFactoryControls();
    // What Write Parameters and the factory section write: the lock group and the name as the
    // window shows them, each only when the amplifier reported it or the user changed it.
    FactoryValues factoryValues() const;
    void setStep(int step);
    void paintStatus(const StatusView& view);

    void showAnnouncement(const TakenAnnouncement& taken);
    void showIdentity(const IdentityView& view);
    void showLock(const LockView& view);
    void showSensors(const SensorView& view);

    FlashLink& link_;
    Dialogs& dialogs_;
    TFormPassword& password_;
    FlashOptions options_;
    // runUpgrade's shell over the link, on the folder recorded at start-up (the firmware
    // files are there); it paints with showWrite and ends the run when the window closes.
    class WriteShell : public LinkUpgradeShell {
    public:
        WriteShell(TForm1& form, FlashLink& link, QString folder)
            : LinkUpgradeShell(link, std::move(folder)), form_(form) {}
        bool cancelled() const override { return form_.closing_; }

    private:
        void show(const UpgradeOp& op) override { form_.showWrite(op); }
        TForm1& form_;
    };
    WriteShell shell_;
    // The memory record of the memories section, kept between runs (a short init.lbr leaves
    // the rest of it as the last run had it).
    MemoryImage memoryRecord_;
    quint32 seconds_ = 0;
    bool factoryMode_ = false;
    bool writing_ = false;
    // The user changed the lock group (Checklock, Editpassword) or the name since the last
    // amplifier was taken.
    bool lockGiven_ = false;
    bool nameGiven_ = false;
    bool firstShow_ = true;
    bool closing_ = false;
    struct Remembered {
        bool write = false, sections = false, parameters = false;
    } remembered_;

    QTimer TimerVU;
    QTimer Timerall;

    // HOWTO and MODE
    QGroupBox* GroupBox2;
    QLabel *Label11, *Label12, *Label13, *Label15;
    QPushButton* SBtemp;
    QGroupBox* Groupmode;
    QRadioButton *Radioempty, *Radiooperational;
    // Discover, amplifier line, sensors, verdict, WRITE / INIT
    QPushButton* BDiscover;
    FlashShape* Rectangle1;
    QLabel* LabelIP;
    std::array<FlashShape*, 4> Recttemp{};
    std::array<QLabel*, 4> LabtempSensor{}; // Labtemp11 .. Labtemp44
    QLabel* Label14;
    FlashShape* Rectangle11;
    QLabel* Labversiondetected;
    QPushButton* BAll;
    QPushButton* BupdateMCU1;
    // sections and LEDs ON
    QGroupBox* GroupBox1;
    QCheckBox *CheckMemories, *CheckParam, *CheckDsp, *CheckMcu;
    QPushButton* BTimer;
    // SIGNAL and SENSING
    QGroupBox* GroupVU;
    QLabel* Labstatus;
    FlashShape* ledon;
    std::array<FlashShape*, 4> SD{}, lim{}, vu{};
    QGroupBox* GroupHALL;
    std::array<FlashShape*, 4> hall{}, temp{};
    std::array<QLabel*, 4> Labhall{}, Labtemp{};
    // factory parameters
    QGroupBox* GroupParam;
    QLabel *LabModel1, *LabSerial1, *LabDate1, *EditFirmware;
    QLineEdit *Editampname, *EditAux, *EditMain, *EditAmp, *EditDsp;
    QGroupBox* Grouplock;
    QCheckBox* Checklock;
    QLineEdit* Editpassword;
    QPushButton* Button1;
    // write status
    QGroupBox* Groupstatus;
    FlashShape* shapestep;
    QLabel *Labstep, *L3, *L2, *L1, *Labtime;
    QProgressBar* PBar1;
    QProgressBar* AniInd;
    QPlainTextEdit* Memo1;
};

} // namespace flash
} // namespace amp
