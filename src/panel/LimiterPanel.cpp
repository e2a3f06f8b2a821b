/*
 * Builds a fixed-size frame with two columns, one per limiter, each with three labelled edits, and
 * connects Enter in each edit to confirm with that edit's column and value. confirm passes the
 * text, the registry's decimal separator and the stored value to confirmLimiterEntry, which may
 * give back a new text for the edit. When it also gives back a value, the panel stores it in
 * values_, builds the peak or RMS frame on the link, logs the value to the hidden Memo2 and sends
 * the command to the registry's selected amplifier.
 */
#include "LimiterPanel.h"

#include "AmpRegistry.h"
#include "DeviceLink.h"
#include "ParameterChange.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace amp {

namespace {

constexpr int kWidth = 577;
constexpr int kHeight = 201;
// Integer division makes each column 288 wide, and the RMS column starts at x = 288.
constexpr int kColumnWidth = kWidth / 2;

QLabel* titleLabel(const char* name, const QString& text, QWidget* parent, int x) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(12);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    // Each title is centred over its own column, near the top of the panel.
    label->setGeometry(x, 12, kColumnWidth, 28);
    return label;
}

} // namespace

PowerLimiterPanel::PowerLimiterPanel(AmpRegistry& registry, DeviceLink& link, QWidget* parent)
    : QFrame(parent), registry_(registry), link_(link) {
    setObjectName(QStringLiteral("PanelPLimiter"));
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QStringLiteral("#PanelPLimiter { background: #26282d; border: 1px solid #5a5f69; "
                                 "border-radius: 4px; }"));

    Label2 = titleLabel("Label2", QStringLiteral("POWER PEAK LIMITER"), this, 0);
    Label3 = titleLabel("Label3", QStringLiteral("POWER RMS LIMITER"), this, kColumnWidth);
    const QString threshold = QStringLiteral("Threshold");
    const QString dbu = QStringLiteral("dBu");
    const QString ms = QStringLiteral("mS");
    // These texts are only what the edits show at first; values_ is not set from them here.
    EdittresholdP = addRow("EdittresholdP", "9.0", threshold, dbu, 0, 56);
    EditattackP = addRow("EditattackP", "0,1", QStringLiteral("Attack"), ms, 0, 100);
    EditreleaseP = addRow("EditreleaseP", "20", QStringLiteral("Release"), ms, 0, 144);
    EdittresholdR = addRow("EdittresholdR", "6.0", threshold, dbu, kColumnWidth, 56);
    EditattackR = addRow("EditattackR", "20", QStringLiteral("Attack"), ms, kColumnWidth, 100);
    EditreleaseR = addRow("EditreleaseR", "100", QStringLiteral("Release"), ms, kColumnWidth, 144);

    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->hide();

    using C = LimiterColumn;
    using V = LimiterValue;
    // Pairing each edit with its column and value lets a single loop connect all six edits.
    const struct {
        QLineEdit* edit;
        C column;
        V value;
    } edits[] = {
        {EdittresholdP, C::Peak, V::Threshold}, {EditattackP, C::Peak, V::Attack},
        {EditreleaseP, C::Peak, V::Release},    {EdittresholdR, C::Rms, V::Threshold},
        {EditattackR, C::Rms, V::Attack},       {EditreleaseR, C::Rms, V::Release},
    };
    for (const auto& e : edits) {
        // The lambda captures these locals by value; with this as the context object, the
        // connection ends when the panel is destroyed.
        QLineEdit* edit = e.edit;
        const C column = e.column;
        const V value = e.value;
        connect(edit, &QLineEdit::returnPressed, this,
                [this, edit, column, value] { confirm(column, value, edit); });
    }
}

QLineEdit* PowerLimiterPanel::addRow(const char* editName, const char* initialText,
                                     const QString& caption, const QString& unit, int x, int y) {
    auto* label = new QLabel(caption, this);
    // Each row places the caption at x + 24, the 100-wide edit at x + 118 and the unit at x + 226.
    label->setGeometry(x + 24, y, 90, 28);
    auto* edit = new QLineEdit(QString::fromLatin1(initialText), this);
    edit->setObjectName(QString::fromLatin1(editName));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setGeometry(x + 118, y, 100, 28);
    auto* unitLabel = new QLabel(unit, this);
    unitLabel->setGeometry(x + 226, y, 40, 28);
    return edit;
}

void PowerLimiterPanel::confirm(LimiterColumn column, LimiterValue value, QLineEdit* edit) {
    const LimiterEntry entry =
        confirmLimiterEntry(column, value, edit->text().toStdString(), registry_.decimalSeparator(),
                            values_.at(column, value));
    // The text is applied before the stored test, so an entry that stores nothing can still
    // rewrite the edit.
    if (entry.editText) edit->setText(QString::fromStdString(*entry.editText));
    if (!entry.stored) return;
    values_.at(column, value) = *entry.stored;
    // The frame is built into link_.frame() before SendCommand sends it, so these two steps must
    // stay in this order.
    if (column == LimiterColumn::Peak)
        buildSetPowerPeakLimiter(link_.frame(), value, *entry.stored);
    else
        buildSetPowerRmsLimiter(link_.frame(), value, *entry.stored);
    Memo2->appendPlainText(QStringLiteral("------------------"));
    Memo2->appendPlainText(QString::number(*entry.stored));
    // The value goes to whichever amplifier is selected when Enter is pressed.
    link_.SendCommand(FrameKind::Command, registry_.selected());
}

} // namespace amp
