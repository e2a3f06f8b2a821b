#include "OverviewModel.h"

#include "AmpRegistry.h"
#include "TextBridge.h"

#include <QColor>
#include <QFont>

namespace amp {

OverviewModel::OverviewModel(const AmpRegistry& registry, std::function<BoxState(int)> stateOf,
                             const GroupSelection& group, QObject* parent)
    : QAbstractTableModel(parent), registry_(registry), stateOf_(std::move(stateOf)), group_(group),
      rows_(registry.count()) {}

int OverviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int OverviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kOverviewColumns;
}

OverviewCells OverviewModel::cells(int slot) const {
    const AmpSlot& s = registry_.slot(slot);
    return overviewCells(slot, s, registry_.currentRecord(slot).name(), stateOf_(slot),
                         registry_.demo(), registry_.expectedFirmware());
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= kOverviewColumns) return {};
    const int slot = index.row();
    switch (role) {
    case SlotRole:
        return slot;
    case Qt::BackgroundRole:
        if (group_.contains(slot)) return QColor::fromRgba(kGroupSelectedFill);
        return {};
    case Qt::FontRole: {
        // The amplifier the editors follow stands out in bold, in or out of the group.
        if (slot != registry_.selected()) return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        break;
    }
    const OverviewCell cell = cells(slot)[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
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
    if (rows_ != registry_.count()) {
        beginResetModel();
        rows_ = registry_.count();
        endResetModel();
        return;
    }
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kOverviewColumns - 1));
}

} // namespace amp
