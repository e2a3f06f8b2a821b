/*
 * Puts two actions on the main window's bottom panel and shows verify's results in a separate
 * table window. A click on either button is refused while a run is already going or the link is
 * busy. Otherwise readable() picks the amplifiers, readAll() reads them with metering paused and
 * the overlay up, and the rig core writes a backup or compares the reads with one. TFormRig keeps
 * the text form of the last report so that its save button can write it. Both classes hold the
 * main window by reference and get dialogs, registry, link and working folder from it.
 */
#include "RigWindow.h"

#include "Dialogs.h"
#include "FileIo.h"
#include "Fondo.h"
#include "Hud.h"
#include "RigLink.h"
#include "Text8.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

namespace amp {

namespace {

// QString::fromStdString decodes the bytes as UTF-8; every label, file name and result from the
// rig core reaches the widgets through this.
QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Marks a run for its length: the buttons do nothing while one runs.
class Running {
public:
    // Setting the flag in the constructor and clearing it in the destructor clears it on every
    // return path of the slot that holds the object.
    explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
    ~Running() { flag_ = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    // A reference, so the object must not outlive the flag it marks.
    bool& flag_;
};

} // namespace

TFormRig::TFormRig(TFormFondo& fondo) : QWidget(&fondo, Qt::Window), fondo_(fondo) {
    setObjectName(QStringLiteral("FormRig"));
    setWindowTitle(QStringLiteral("Verify rig"));
    resize(820, 420);
    auto* layout = new QVBoxLayout(this);
    LabelRigSummary = new QLabel(this);
    LabelRigSummary->setObjectName(QStringLiteral("LabelRigSummary"));
    LabelRigSummary->setWordWrap(true);
    layout->addWidget(LabelRigSummary);
    // Five columns, in the order addRow's cells fill them; rows are only ever appended by addRow.
    GridRig = new QTableWidget(0, 5, this);
    GridRig->setObjectName(QStringLiteral("GridRig"));
    GridRig->setHorizontalHeaderLabels({QStringLiteral("Amplifier"), QStringLiteral("Memory"),
                                        QStringLiteral("Field"), QStringLiteral("File value"),
                                        QStringLiteral("Amplifier value")});
    GridRig->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRig->horizontalHeader()->setStretchLastSection(true);
    GridRig->verticalHeader()->hide();
    layout->addWidget(GridRig, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    BRigSave = new QPushButton(QStringLiteral("Save as Text..."), this);
    BRigSave->setObjectName(QStringLiteral("BRigSave"));
    BRigClose = new QPushButton(QStringLiteral("Close"), this);
    BRigClose->setObjectName(QStringLiteral("BRigClose"));
    buttons->addWidget(BRigSave);
    buttons->addWidget(BRigClose);
    layout->addLayout(buttons);
    connect(BRigSave, &QPushButton::clicked, this, &TFormRig::BRigSaveClick);
    // Close only hides the window; it stays alive as a child of the main window and is filled
    // again by the next showReport.
    connect(BRigClose, &QPushButton::clicked, this, &QWidget::hide);
}

void TFormRig::addRow(const QStringList& cells) {
    // Cells fill the new row from column 0; a short list, as for the three-cell status rows,
    // leaves the later columns without items.
    const int row = GridRig->rowCount();
    GridRig->insertRow(row);
    for (int c = 0; c < cells.size(); ++c)
        GridRig->setItem(row, c, new QTableWidgetItem(cells[c]));
}

void TFormRig::showReport(const rig::VerifyReport& report, const QString& folder) {
    // Kept for BRigSaveClick, which writes this text rather than the grid's contents.
    text_ = rig::verifyText(report);
    // Clears the previous report's rows, since the same window serves every verify.
    GridRig->setRowCount(0);
    int equal = 0;
    // verdicts[i] and amps[i] are read with the same index, so the report must hold one amplifier
    // per verdict, in the same order.
    for (std::size_t i = 0; i < report.verdicts.size(); ++i) {
        const rig::AmpVerdict& v = report.verdicts[i];
        const QString amp = utf8(rig::ampLabel(report.amps[i]));
        using Kind = rig::AmpVerdict::Kind;
        switch (v.kind) {
        case Kind::Equal:
            ++equal;
            addRow({amp, QString(), QStringLiteral("equal")});
            break;
        case Kind::NotRead:
            addRow({amp, QString(), utf8("not read: " + report.amps[i].result())});
            break;
        case Kind::NoFile:
            addRow({amp, QString(), utf8("no file " + v.file)});
            break;
        case Kind::FileUnreadable:
            addRow({amp, QString(), utf8(v.file + " is not a library file")});
            break;
        case Kind::Differs:
            // One row per differing field of each differing memory, with memory + 1 in the memory
            // column, so memory 0 shows as 1; a differing amplifier whose memories list no fields
            // gets no row at all.
            for (const rig::MemoryDifference& d : v.differences)
                for (const rig::FieldDifference& f : d.fields)
                    addRow({amp, QString::number(d.memory + 1), utf8(f.field), utf8(f.fileValue),
                            utf8(f.ampValue)});
            break;
        }
    }
    // Files of the backup that no amplifier took come after all amplifiers, one row each, with the
    // file's name in the first column.
    for (const std::string& file : report.filesWithout)
        addRow({utf8(file), QString(), QStringLiteral("no amplifier")});
    GridRig->resizeColumnsToContents();
    // Example: 5 verdicts with 3 equal and 2 files left over give "<folder>: 3 of 5 amplifiers
    // equal, 2 files with no amplifier"; with no leftover files the last part is empty.
    LabelRigSummary->setText(QStringLiteral("%1: %2 of %3 amplifiers equal%4")
                                 .arg(QDir::toNativeSeparators(folder))
                                 .arg(equal)
                                 .arg(report.verdicts.size())
                                 .arg(report.filesWithout.empty()
                                          ? QString()
                                          : QStringLiteral(", %1 files with no amplifier")
                                                .arg(report.filesWithout.size())));
    // raise() brings the window to the front when it was already shown behind the main window.
    show();
    raise();
}

void TFormRig::BRigSaveClick() {
    const QString path =
        fondo_.dialogs().saveFile(QStringLiteral("Save Verify Report"), fondo_.workingFolder(),
                                  QStringLiteral("txt"), QStringLiteral("Text files (*.txt)"));
    // An empty path writes nothing and shows no error.
    if (path.isEmpty()) return;
    // Converts the path to the 8-bit form Qt uses for file names on this system, passed on as a
    // std::string.
    const QByteArray local = QFile::encodeName(path);
    // The report's bytes go over as a span over text_; only a false return shows the error.
    if (!replaceFile(local.toStdString(),
                     {reinterpret_cast<const std::uint8_t*>(text_.data()), text_.size()}))
        fondo_.dialogs().error(QStringLiteral("The report could not be written to %1.")
                                   .arg(QDir::toNativeSeparators(path)));
}

TRigRun::TRigRun(TFormFondo& fondo) : QObject(&fondo), fondo_(fondo) {
    // At the right of the bar at the window's foot, beside the other actions on many
    // amplifiers: the top bar keeps the window narrow enough for a 1366-pixel screen.
    BBackupRig = new QPushButton(QStringLiteral("Backup rig..."), fondo.PanelGroup);
    BBackupRig->setObjectName(QStringLiteral("BBackupRig"));
    BBackupRig->setToolTip(QStringLiteral("Read every memory of every amplifier into a new "
                                          "backup folder"));
    BVerifyRig = new QPushButton(QStringLiteral("Verify rig..."), fondo.PanelGroup);
    BVerifyRig->setObjectName(QStringLiteral("BVerifyRig"));
    BVerifyRig->setToolTip(QStringLiteral("Compare every amplifier with a backup"));
    // The static_cast requires the panel's layout to be a QHBoxLayout; the buttons are appended
    // after whatever it already holds.
    auto* row = static_cast<QHBoxLayout*>(fondo.PanelGroup->layout());
    row->addWidget(BBackupRig);
    row->addWidget(BVerifyRig);
    connect(BBackupRig, &QPushButton::clicked, this, &TRigRun::BBackupRigClick);
    connect(BVerifyRig, &QPushButton::clicked, this, &TRigRun::BVerifyRigClick);
    // The report window is created once here, parented to the main window, and reused by every
    // verify.
    FormRig = new TFormRig(fondo);
}

std::vector<int> TRigRun::readable() {
    std::vector<int> chosen;
    const AmpRegistry& registry = fondo_.registry();
    // In demo mode nothing is offered, whatever the registry's slots hold.
    if (registry.demo()) {
        fondo_.dialogs().information(QStringLiteral("Demo mode: there are no amplifiers."));
        return chosen;
    }
    // The result holds registry slot indexes in ascending order; a slot counts only when it is
    // present and was read at start-up.
    for (int i = 0; i < registry.count(); ++i)
        if (registry.slot(i).present && registry.slot(i).statusRead) chosen.push_back(i);
    // The message is shown here, so callers only need to return on an empty result.
    if (chosen.empty()) fondo_.dialogs().information(QStringLiteral("No amplifier to read."));
    return chosen;
}

std::vector<rig::RigAmp> TRigRun::readAll(const std::vector<int>& chosen, const QString& title) {
    // Metering waits meanwhile, so no other exchange starts on the link.
    const TimerPause paused = fondo_.pauseMetering();
    // The overlay is shown before readRig and hidden after it; the pause object restores metering
    // when the function returns, after the hide.
    fondo_.hud().showText(title, &fondo_);
    auto amps = rig::readRig(fondo_.link(), fondo_.registry(), chosen);
    fondo_.hud().hide();
    return amps;
}

void TRigRun::BBackupRigClick() {
    // A second click during a run, or a click while another exchange holds the link, returns at
    // once without a message.
    if (running_ || fondo_.link().busy()) return;
    const Running run(running_);
    const std::vector<int> chosen = readable();
    if (chosen.empty()) return;
    // The new folder lies under "Backups" in the working folder and is named by
    // rig::backupFolderName from the current local date and time to the second.
    const QString folder =
        QDir(fondo_.workingFolder())
            .filePath(QStringLiteral("Backups/") +
                      utf8(rig::backupFolderName(
                          QDate::currentDate().year(), QDate::currentDate().month(),
                          QDate::currentDate().day(), QTime::currentTime().hour(),
                          QTime::currentTime().minute(), QTime::currentTime().second())));
    // mkpath also creates "Backups" when it is missing; the folder is made before any amplifier is
    // read, so a failure here costs no reading.
    if (!QDir().mkpath(folder)) {
        fondo_.dialogs().error(QStringLiteral("The folder %1 could not be created.")
                                   .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    const auto amps = readAll(chosen, QStringLiteral("Backup rig"));
    const auto outcome =
        rig::writeBackup(QFile::encodeName(folder).toStdString(), fondo_.registry(), chosen, amps);
    // Example: 4 amplifiers read with 1 unread gives "... 3 of 4 amplifiers."; each unread
    // amplifier and each failed file then adds a line of its own.
    QString text = QStringLiteral("Backup written to %1: %2 of %3 amplifiers.")
                       .arg(QDir::toNativeSeparators(folder))
                       .arg(amps.size() - outcome.unread.size())
                       .arg(amps.size());
    // Entries of unread are used as indexes into amps.
    for (const int i : outcome.unread)
        text += QStringLiteral("\nNot backed up: ") +
                utf8(rig::ampLabel(amps[static_cast<std::size_t>(i)]) + " (" +
                     amps[static_cast<std::size_t>(i)].result() + ")");
    for (const std::string& file : outcome.writeFailed)
        text += QStringLiteral("\nCould not write ") + utf8(file);
    // complete() chooses between an information and an error dialog for the same text.
    if (outcome.complete())
        fondo_.dialogs().information(text);
    else
        fondo_.dialogs().error(text);
}

void TRigRun::BVerifyRigClick() {
    if (running_ || fondo_.link().busy()) return;
    const Running run(running_);
    // The index is chosen before any reading, so cancelling reads nothing; the dialog starts in
    // the working folder's "Backups".
    const QString index = fondo_.dialogs().openFile(
        QStringLiteral("Verify rig: a backup's index"),
        QDir(fondo_.workingFolder()).filePath(QStringLiteral("Backups")), QStringLiteral("csv"),
        QStringLiteral("Backup index (index.csv)"));
    if (index.isEmpty()) return;
    // The backup folder is the directory that holds the chosen index file.
    const QString folder = QFileInfo(index).absolutePath();
    const std::vector<int> chosen = readable();
    if (chosen.empty()) return;
    const auto amps = readAll(chosen, QStringLiteral("Verify rig"));
    // verifyRig compares the fresh reads with that folder's files; the report window then shows
    // the result and keeps its text.
    FormRig->showReport(
        rig::verifyRig(QFile::encodeName(folder).toStdString(), fondo_.registry(), chosen, amps),
        folder);
}

} // namespace amp
