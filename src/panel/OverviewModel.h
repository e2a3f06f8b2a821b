#pragma once
// The overview's rows as a Qt table model over the registry: row i is slot i, its cells made by
// overviewCells from the slot, its current memory's name and the state its box is in. Nothing is
// copied: every call reads the registry, the box state and the group as they are now, and
// refresh() tells the views (once per metering tick, and after a selection).

#include "GroupSelection.h"
#include "OverviewRows.h"

#include <QAbstractTableModel>
#include <functional>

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

    // Every cell may have changed; a changed amplifier count resets the rows.
    void refresh();
    // The cells of slot i as the rows show them now.
    OverviewCells cells(int slot) const;

private:
    const AmpRegistry& registry_;
    std::function<BoxState(int)> stateOf_;
    const GroupSelection& group_;
    int rows_ = 0;
};

} // namespace amp
