#pragma once
// The overview's rows as a Qt table model over the registry: row i is slot i, its cells made by
// overviewCells from the slot, its current memory's name and the state its box is in. The model
// holds no state of its own: refresh() (once per metering tick, and after a selection) makes
// every row again from the registry and the group, and tells the views only about the rows
// that look different, so an unchanged rig costs no repaint. What it shows between two
// refreshes is what the last one made.

#include "GroupSelection.h"
#include "OverviewRows.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace amp {

class AmpRegistry;

class OverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        LightsRole = Qt::UserRole + 1, // QVariantList of fill, stroke ARGB pairs
        SortRole,                      // the sort key, or the text
        SlotRole,                      // the row's slot
    };

    // `stateOf` gives the one state slot i's box is in (the window knows which are being read
    // and which went offline).
    OverviewModel(const AmpRegistry& registry, std::function<BoxState(int)> stateOf,
                  const GroupSelection& group, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Makes the rows again; the views hear of the rows that changed (a changed amplifier count
    // resets them all).
    void refresh();
    // The cells of slot i as the rows show them since the last refresh().
    const OverviewCells& cells(int slot) const;

private:
    const AmpRegistry& registry_;
    std::function<BoxState(int)> stateOf_;
    const GroupSelection& group_;
    // What a row shows: its cells, and whether it is in the group and the selected amplifier.
    struct Row {
        OverviewCells cells;
        bool inGroup = false;
        bool selected = false;
        friend bool operator==(const Row&, const Row&) = default;
    };
    Row make(int slot) const;

    int rows_ = 0;
    std::vector<Row> shown_; // one per row, as the last refresh() made it
};

} // namespace amp
