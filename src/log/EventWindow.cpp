/*
 * The event window: a filter bar over a table of the recorder's store, with CSV export.
 * EventTableModel keeps the sequence numbers of matching events; a filter change rebuilds them,
 * while new events are queued by eventAdded and applied in one batch when a single-shot 100 ms
 * timer fires. Each change of a combo or edit field builds a fresh EventFilter and refills the
 * table; fillChoices rebuilds the combo lists with filling_ set so the rebuild triggers no refill.
 * rowCount, eventAt and the export apply queued events first, so they see the store as it is.
 */
#include "EventWindow.h"

#include "AmpRegistry.h"
#include "Dialogs.h"
#include "EventRecorder.h"
#include "Text8.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <fstream>
#include <set>

namespace amp::eventlog {

// The filtered events as rows, newest first. It holds the sequence numbers of the events that
// pass the filter (oldest first, so a new event is a push at the back and row 0).
class EventTableModel : public QAbstractTableModel {
public:
    // Holds a reference to the store, so the store must outlive the model.
    explicit EventTableModel(const EventStore& store, QObject* parent)
        : QAbstractTableModel(parent), store_(store) {}

    // Rebuilds from the whole store, counting sequence numbers in step with its deque. Pending
    // events are already in the store and thus in the rebuild, so they are cleared to avoid
    // showing them twice.
    void setFilter(const EventFilter& filter) {
        beginResetModel();
        filter_ = filter;
        shown_.clear();
        pending_.clear();
        std::uint64_t sequence = store_.firstSequence();
        for (const Event& e : store_.events()) {
            if (filter_.matches(e)) shown_.push_back(sequence);
            ++sequence;
        }
        endResetModel();
    }

    // A new event of the store: shown at the next applyAdded(), so that a burst of events
    // costs the view one insertion instead of one each.
    void added(std::uint64_t sequence) { pending_.push_back(sequence); }

    // Evicted rows go first, then new ones arrive, so shown_ never refers to an event the store
    // has dropped.
    void applyAdded() {
        if (pending_.empty()) return;
        // Events that fell out of the store's window leave from the bottom.
        std::size_t gone = 0;
        // shown_ is in ascending order, so the evicted numbers are a run at its front.
        while (gone < shown_.size() && shown_[gone] < store_.firstSequence())
            ++gone;
        if (gone > 0) {
            // The front of shown_ is the bottom of the table: with 10 rows and 3 gone, rows 7 to 9
            // are removed.
            const int last = static_cast<int>(shown_.size()) - 1;
            beginRemoveRows({}, last - static_cast<int>(gone) + 1, last);
            shown_.erase(shown_.begin(), shown_.begin() + static_cast<std::ptrdiff_t>(gone));
            endRemoveRows();
        }
        std::vector<std::uint64_t> fresh;
        // Pending numbers already evicted are dropped before eventOf, which could only index
        // inside the store.
        for (const std::uint64_t sequence : pending_)
            if (sequence >= store_.firstSequence() && filter_.matches(eventOf(sequence)))
                fresh.push_back(sequence);
        pending_.clear();
        if (fresh.empty()) return;
        // Appended at the back of shown_, the fresh events become rows 0 to n-1, the newest at row
        // 0.
        beginInsertRows({}, 0, static_cast<int>(fresh.size()) - 1);
        shown_.insert(shown_.end(), fresh.begin(), fresh.end());
        endInsertRows();
    }

    // Row 0 is the back of shown_, the newest event; the row must be below rowCount.
    const Event& eventAt(int row) const {
        return eventOf(shown_[shown_.size() - 1 - static_cast<std::size_t>(row)]);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(shown_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(kHeaders.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(kHeaders.size()))
            return {};
        return QString::fromLatin1(kHeaders[static_cast<std::size_t>(section)]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A row past the count returns nothing instead of indexing shown_.
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Event& e = eventAt(index.row());
        // Only the severity column of an alarm is drawn in red.
        if (role == Qt::ForegroundRole && e.severity == Severity::Alarm && index.column() == 2)
            return QColor(0xE0, 0x30, 0x30);
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
        case 0:
            // Keeps the first 23 characters of the local time text and puts a space at position
            // 10.
            return QString::fromStdString(
                localTimeText(e.epochMs, e.utcOffsetMinutes).substr(0, 23).replace(10, 1, " "));
        case 1:
            // A slot is shown one-based before the name: slot 0 of an amplifier named Stage reads
            // "1 Stage".
            return e.slot >= 0 ? QString::number(e.slot + 1) + QLatin1Char(' ') +
                                     QString::fromStdString(e.name)
                               : QString::fromStdString(e.name);
        case 2:
            return QString::fromLatin1(severityName(e.severity).data());
        case 3:
            return QString::fromStdString(e.kind);
        case 4:
            return QString::fromStdString(e.mac);
        case 5:
            return QString::fromStdString(e.ip);
        case 6:
            return QString::fromStdString(e.detail);
        default:
            return {};
        }
    }

private:
    static constexpr std::array kHeaders{"Time", "Amplifier", "Severity", "Kind",
                                         "MAC",  "IP",        "Detail"};
    // The number must lie between firstSequence and added() - 1; its distance from firstSequence
    // is the deque index.
    const Event& eventOf(std::uint64_t sequence) const {
        return store_.events()[static_cast<std::size_t>(sequence - store_.firstSequence())];
    }

    const EventStore& store_;
    EventFilter filter_;
    // A deque, so evicted rows leave from the front cheaply.
    std::deque<std::uint64_t> shown_;
    std::vector<std::uint64_t> pending_;
};

namespace {

template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Taken anew for each parse, at the current time rather than at the time typed.
int localOffsetMinutes() {
    return QDateTime::currentDateTime().offsetFromUtc() / 60;
}

} // namespace

TFormEvents::TFormEvents(EventRecorder& recorder, AmpRegistry& registry, Dialogs& dialogs,
                         const QString& exportFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), recorder_(recorder), registry_(registry), dialogs_(dialogs),
      exportFolder_(exportFolder), model_(new EventTableModel(recorder.store(), this)) {
    setObjectName(QStringLiteral("TFormEvents"));
    setWindowTitle(QStringLiteral("Events"));
    resize(980, 520);
    // The combos are created empty; fillChoices fills the amplifier and kind lists before the
    // change signals are connected.
    ComboAmp = named(new QComboBox(this), "ComboAmp");
    ComboKind = named(new QComboBox(this), "ComboKind");
    ComboSeverity = named(new QComboBox(this), "ComboSeverity");
    ComboSeverity->addItem(QStringLiteral("All severities"));
    // filter() turns index i into Severity(i - 1), so this order must follow the enum's values.
    for (const Severity s : {Severity::Info, Severity::Warning, Severity::Alarm})
        ComboSeverity->addItem(QString::fromLatin1(severityName(s).data()));
    EditSince = named(new QLineEdit(this), "EditSince");
    EditUntil = named(new QLineEdit(this), "EditUntil");
    for (QLineEdit* e : {EditSince, EditUntil}) {
        e->setPlaceholderText(QStringLiteral("YYYY-MM-DD HH:MM"));
        e->setMaximumWidth(150);
    }
    EditSince->setToolTip(QStringLiteral("From this local time"));
    EditUntil->setToolTip(QStringLiteral("Before this local time"));
    EditSearch = named(new QLineEdit(this), "EditSearch");
    EditSearch->setPlaceholderText(QStringLiteral("Search"));
    BExport = named(new QPushButton(QStringLiteral("Export CSV"), this), "BExport");
    LabelCount = named(new QLabel(this), "LabelCount");
    TableEvents = named(new QTableView(this), "TableEvents");
    TableEvents->setModel(model_);
    TableEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableEvents->verticalHeader()->hide();
    TableEvents->horizontalHeader()->setStretchLastSection(true);
    TableEvents->setColumnWidth(0, 170);
    TableEvents->setColumnWidth(1, 150);

    auto* filters = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboAmp, ComboKind, ComboSeverity, EditSince,
                                                      EditUntil, EditSearch, BExport})
        filters->addWidget(w);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(filters);
    whole->addWidget(TableEvents, 1);
    whole->addWidget(LabelCount);

    fillChoices();
    for (QComboBox* c : {ComboAmp, ComboKind, ComboSeverity})
        connect(c, &QComboBox::currentIndexChanged, this, &TFormEvents::refill);
    for (QLineEdit* e : {EditSince, EditUntil, EditSearch})
        connect(e, &QLineEdit::textChanged, this, &TFormEvents::refill);
    connect(BExport, &QPushButton::clicked, this, &TFormEvents::BExportClick);
    // eventAdded only queues; liveTimer_ below does the batching.
    connect(&recorder_, &EventRecorder::eventAdded, this, &TFormEvents::eventAdded);
    // New events reach the rows within a tenth of a second, a burst of them at once.
    liveTimer_ = new QTimer(this);
    // Single-shot and started only when idle, so the first event of a burst sets the deadline and
    // none waits more than 100 ms.
    liveTimer_->setSingleShot(true);
    liveTimer_->setInterval(100);
    connect(liveTimer_, &QTimer::timeout, this, &TFormEvents::applyAdded);
    // One refill fills the table with the initial, unfiltered choice.
    refill();
}

TFormEvents::~TFormEvents() = default;

// Remembers the chosen amplifier and kind by their data and selects them again afterwards; a
// choice no longer listed falls back to index 0, since findData gives -1.
void TFormEvents::fillChoices() {
    filling_ = true;
    const QString amp = ComboAmp->currentData().toString();
    const QString kind = ComboKind->currentData().toString();
    ComboAmp->clear();
    ComboAmp->addItem(QStringLiteral("All amplifiers"), QString());
    std::set<std::string> macs;
    for (int i = 0; i < registry_.count(); ++i) {
        const AmpSlot& s = registry_.slot(i);
        // Slots without a MAC cannot be filtered on and are skipped; a MAC already listed is not
        // repeated.
        if (s.macAddress.empty() || !macs.insert(s.macAddress).second) continue;
        ComboAmp->addItem(QString::number(i + 1) + QLatin1Char(' ') +
                              QString::fromStdString(fromText8(s.deviceName)).trimmed() +
                              QStringLiteral("  ") + QString::fromStdString(s.macAddress),
                          QString::fromStdString(s.macAddress));
    }
    // These kinds are offered before any such event exists; the set lists them sorted and once
    // each.
    std::set<std::string> kinds{"clip",   "limiter",  "protect", "temperature", "offline",
                                "online", "start-up", "memory",  "parameter",   "message"};
    for (const Event& e : recorder_.store().events()) {
        kinds.insert(e.kind);
        // Amplifiers known only from stored events are listed by name and MAC, without a slot
        // number.
        if (!e.mac.empty() && macs.insert(e.mac).second)
            ComboAmp->addItem(QString::fromStdString(e.name) + QStringLiteral("  ") +
                                  QString::fromStdString(e.mac),
                              QString::fromStdString(e.mac));
    }
    ComboKind->clear();
    ComboKind->addItem(QStringLiteral("All kinds"), QString());
    for (const std::string& k : kinds)
        ComboKind->addItem(QString::fromStdString(k), QString::fromStdString(k));
    ComboAmp->setCurrentIndex(std::max(0, ComboAmp->findData(amp)));
    ComboKind->setCurrentIndex(std::max(0, ComboKind->findData(kind)));
    filling_ = false;
}

// Empty combo data and unreadable or empty time fields leave that criterion unset, so it matches
// everything.
EventFilter TFormEvents::filter() const {
    EventFilter f;
    f.mac = ComboAmp->currentData().toString().toStdString();
    f.kind = ComboKind->currentData().toString().toStdString();
    if (ComboSeverity->currentIndex() > 0)
        f.severity = static_cast<Severity>(ComboSeverity->currentIndex() - 1);
    f.sinceMs = parseSince(EditSince->text().trimmed().toStdString(), localOffsetMinutes());
    f.untilMs = parseSince(EditUntil->text().trimmed().toStdString(), localOffsetMinutes());
    f.text = EditSearch->text().toStdString();
    return f;
}

void TFormEvents::refill() {
    // Returns while combos are being rebuilt or reset, so those changes cost no refills.
    if (filling_) return;
    // A time field being typed that does not read as a time yet marks itself and filters on
    // nothing, rather than hiding every row.
    for (QLineEdit* e : {EditSince, EditUntil}) {
        const bool bad = !e->text().trimmed().isEmpty() &&
                         !parseSince(e->text().trimmed().toStdString(), localOffsetMinutes());
        e->setStyleSheet(bad ? QStringLiteral("color: #E03030;") : QString());
    }
    model_->setFilter(filter());
    showCount();
}

void TFormEvents::eventAdded(quint64 sequence) {
    // Reads the store's last event, which is the one just added when the recorder emits.
    const std::string& kind = recorder_.store().events().back().kind;
    // A kind seen for the first time is added to the list, with filling_ set so the addition
    // triggers no refill.
    if (ComboKind->findData(QString::fromStdString(kind)) < 0) {
        filling_ = true;
        ComboKind->addItem(QString::fromStdString(kind), QString::fromStdString(kind));
        filling_ = false;
    }
    model_->added(sequence);
    // A running timer is left alone, so a stream of events cannot postpone the batch.
    if (!liveTimer_->isActive()) liveTimer_->start();
}

void TFormEvents::applyAdded() {
    model_->applyAdded();
    // A hidden window skips the count; showEvent sets it when the window appears.
    if (isVisible()) showCount();
}

void TFormEvents::showCount() {
    LabelCount->setText(QStringLiteral("%1 of %2 events")
                            .arg(model_->rowCount())
                            .arg(recorder_.store().events().size()));
}

// Applies queued events first so the answer matches the store.
int TFormEvents::rowCount() {
    applyAdded();
    return model_->rowCount();
}

const Event& TFormEvents::eventAt(int row) {
    applyAdded();
    return model_->eventAt(row);
}

void TFormEvents::showEvent(QShowEvent* event) {
    // Refreshes the lists with amplifiers and kinds seen while the window was hidden.
    fillChoices();
    showCount();
    QWidget::showEvent(event);
}

void TFormEvents::showAll() {
    // filling_ holds back the six refills these resets would trigger; one refill follows.
    filling_ = true;
    ComboAmp->setCurrentIndex(0);
    ComboKind->setCurrentIndex(0);
    ComboSeverity->setCurrentIndex(0);
    EditSince->clear();
    EditUntil->clear();
    EditSearch->clear();
    filling_ = false;
    refill();
    show();
    raise();
    activateWindow();
}

void TFormEvents::showAlarms() {
    showAll();
    // Unlike showAll's resets, this change is not held back and refills the table with alarms
    // only; index Alarm + 1 skips "All severities".
    ComboSeverity->setCurrentIndex(static_cast<int>(Severity::Alarm) + 1);
    recorder_.acknowledgeAlarms();
}

void TFormEvents::BExportClick() {
    const QString path =
        dialogs_.saveFile(QStringLiteral("Export Events"), exportFolder_, QStringLiteral("csv"),
                          QStringLiteral("CSV files (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    // Applies queued events first so the file holds every row the table would show.
    applyAdded();
    // Rows are written in table order, newest first, ending in CRLF; binary mode keeps the line
    // ends as written.
    std::string csv = csvHeader() + "\r\n";
    for (int row = 0; row < model_->rowCount(); ++row)
        csv += toCsvRow(model_->eventAt(row)) + "\r\n";
    std::ofstream out(path.toLocal8Bit().toStdString(), std::ios::binary | std::ios::trunc);
    out.write(csv.data(), static_cast<std::streamsize>(csv.size()));
    out.close();
    // The stream's state after close covers a failed open, write or close alike.
    if (!out) dialogs_.error(QStringLiteral("The events could not be written to %1.").arg(path));
}

} // namespace amp::eventlog
