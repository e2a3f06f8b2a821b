/*
 * Exposes the registry's amplifiers as a table whose rows are cached Row values in shown_, built
 * by make() from the registry, the group and stateOf_. data() only reads that cache. refresh()
 * resets the model when the amplifier count changes. Otherwise it compares each new Row with the
 * cached one and emits dataChanged for the whole row or just the cells that differ. Background,
 * font and slot come from the Row's flags; every other role comes from the cell in the index's
 * column.
 */
#include "OverviewModel.h"

#include "AmpRegistry.h"
#include "TextBridge.h"

#include <QColor>
#include <QFont>
#include <utility>

namespace amp {

OverviewModel::OverviewModel(const AmpRegistry& registry, std::function<BoxState(int)> stateOf,
                             const GroupSelection& group, QObject* parent)
    : QAbstractTableModel(parent), registry_(registry), stateOf_(std::move(stateOf)),
      group_(group) {
    // Filled at construction so that rows_ and shown_ agree before any view asks. With a count of
    // 0 nothing is reset and the table stays empty.
    refresh();
}

int OverviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int OverviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kOverviewColumns;
}

OverviewModel::Row OverviewModel::make(int slot) const {
    const AmpSlot& s = registry_.slot(slot);
    return {overviewCells(slot, s, registry_.currentRecord(slot).name(), stateOf_(slot),
                          registry_.demo(), registry_.expectedFirmware()),
            group_.contains(slot), slot == registry_.selected()};
}

const OverviewCells& OverviewModel::cells(int slot) const {
    // at() throws std::out_of_range for a slot outside the rows of the last refresh, instead of
    // reading past the vector.
    return shown_.at(static_cast<std::size_t>(slot)).cells;
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const {
    // rows_ bounds the row rather than the registry's count, so a row the last refresh did not
    // make returns nothing.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= kOverviewColumns) return {};
    const int slot = index.row();
    const Row& row = shown_[static_cast<std::size_t>(slot)];
    switch (role) {
    case SlotRole:
        return slot;
    case Qt::BackgroundRole:
        if (row.inGroup) return QColor::fromRgba(kGroupSelectedFill);
        return {};
    case Qt::FontRole: {
        // The amplifier the editors follow stands out in bold, in or out of the group.
        if (!row.selected) return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        break;
    }
    const OverviewCell& cell = row.cells[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // A cell of lights shows no text because the delegate draws its lights, but its text still
        // serves tooltips, accessibility and sorting.
        return cell.lights.empty() ? fromRecordText(cell.text) : QString();
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return fromRecordText(cell.text);
    case Qt::ForegroundRole:
        if (cell.colour != 0) return QColor::fromRgba(cell.colour);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == static_cast<int>(OverviewColumn::Name) ||
                       index.column() == static_cast<int>(OverviewColumn::Memory)
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignCenter);
    case LightsRole: {
        QVariantList lights;
        for (const LightLook& l : cell.lights)
            lights << QVariant::fromValue(l.fill) << QVariant::fromValue(l.stroke);
        return lights;
    }
    case SortRole:
        // Numeric columns sort by their key and the rest by case-folded text, so "amp" and "Amp"
        // sort together.
        if (cell.sortKey) return *cell.sortKey;
        return fromRecordText(cell.text).toCaseFolded();
    default:
        return {};
    }
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kOverviewColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(overviewHeader(static_cast<OverviewColumn>(section)));
}

void OverviewModel::refresh() {
    const int count = registry_.count();
    if (count != rows_) {
        beginResetModel();
        rows_ = count;
        shown_.clear();
        for (int slot = 0; slot < count; ++slot)
            shown_.push_back(make(slot));
        endResetModel();
        return;
    }
    for (int slot = 0; slot < count; ++slot) {
        Row row = make(slot);
        Row& shown = shown_[static_cast<std::size_t>(slot)];
        if (row == shown) continue;
        // A change in group or selection alters the background or font of every cell, so the whole
        // row is announced; a row joining the group repaints columns 0 through 16.
        const bool wholeRow = row.inGroup != shown.inGroup || row.selected != shown.selected;
        // After the swap, shown holds the new Row and row holds the old one, so the cell loop
        // below compares old with new.
        std::swap(row, shown);
        if (wholeRow) {
            emit dataChanged(index(slot, 0), index(slot, kOverviewColumns - 1));
            continue;
        }
        // Only the cells that look different are drawn again (most ticks change a temperature
        // or a light, not the whole row).
        for (int c = 0; c < kOverviewColumns; ++c) {
            const auto k = static_cast<std::size_t>(c);
            if (!(row.cells[k] == shown.cells[k])) emit dataChanged(index(slot, c), index(slot, c));
        }
    }
}

} // namespace amp
