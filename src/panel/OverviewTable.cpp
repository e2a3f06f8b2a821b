/*
 * Shows OverviewModel through a QSortFilterProxyModel that sorts on SortRole, with a delegate that
 * paints light cells as circles. Mouse presses become row signals instead of selection. Sorting
 * can reorder the rows, so lookups go from view row to slot through SlotRole and from slot to view
 * row through mapFromSource. A click is emitted only when the left button is pressed and released
 * on the same slot and that release does not end a double-click.
 */
#include "OverviewTable.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <array>

namespace amp {

namespace {

// A cell of lights is drawn as a row of round lights, one per output, as on the boxes.
class LightsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariantList lights = index.data(OverviewModel::LightsRole).toList();
        // Cells without lights get the default painting of text, colour and alignment.
        if (lights.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QVariant background = index.data(Qt::BackgroundRole);
        // The group's background is filled by hand because the default painting is skipped for
        // light cells.
        if (background.canConvert<QColor>())
            painter->fillRect(option.rect, background.value<QColor>());
        constexpr int size = 12, gap = 5;
        // The list holds fill and stroke pairs. For example, 4 lights give 8 entries and a width
        // of 4*12 + 3*5 = 63, so the row of lights starts 31 pixels left of the cell centre.
        const int count = static_cast<int>(lights.size() / 2);
        const int width = count * size + (count - 1) * gap;
        int x = option.rect.center().x() - width / 2;
        const int y = option.rect.center().y() - size / 2;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k + 1 < lights.size(); k += 2, x += size + gap) {
            painter->setPen(QPen(QColor::fromRgba(lights[k + 1].toUInt()), 1.5));
            painter->setBrush(QColor::fromRgba(lights[k].toUInt()));
            // Inset by half the 1.5-pixel pen so the stroke stays inside the 12-pixel square.
            painter->drawEllipse(QRectF(x + 0.75, y + 0.75, size - 1.5, size - 1.5));
        }
        painter->restore();
    }
};

// Widths that hold each column's longest text (a 32-character name, "0A.53.49.4D.00.66") so
// that 32 rows of every column fit a 1920-pixel screen.
constexpr std::array<int, kOverviewColumns> kColumnWidths{36, 230, 96, 136, 84, 70,  250, 76, 56,
                                                          80, 80,  64, 80,  80, 124, 90,  96};

} // namespace

OverviewTable::OverviewTable(OverviewModel& model, QWidget* parent)
    : QTableView(parent), sorter_(new QSortFilterProxyModel(this)) {
    setObjectName(QStringLiteral("GridOverview"));
    sorter_->setSourceModel(&model);
    sorter_->setSortRole(OverviewModel::SortRole);
    // Dynamic sorting re-sorts the rows when refresh() changes a sorted column's data, so
    // shownOrder follows the current values.
    sorter_->setDynamicSortFilter(true);
    setModel(sorter_);
    setItemDelegate(new LightsDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setObjectName(QStringLiteral("GridOverviewHeader"));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < kOverviewColumns; ++c)
        setColumnWidth(c, kColumnWidths[static_cast<std::size_t>(c)]);
    setSortingEnabled(true);
    sortByColumn(static_cast<int>(OverviewColumn::Slot), Qt::AscendingOrder);
}

int OverviewTable::fullWidth() const {
    int columns = 0;
    for (const int w : kColumnWidths)
        columns += w;
    // Adds the vertical scroll bar's width and both frame edges to the sum of the column widths.
    return columns + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

std::vector<int> OverviewTable::shownOrder() const {
    std::vector<int> order;
    for (int r = 0; r < sorter_->rowCount(); ++r)
        order.push_back(sorter_->index(r, 0).data(OverviewModel::SlotRole).toInt());
    return order;
}

int OverviewTable::shownRow(int slot) const {
    const QModelIndex source = sorter_->sourceModel()->index(slot, 0);
    // A slot outside the source model's rows gives an invalid index and so -1.
    return source.isValid() ? sorter_->mapFromSource(source).row() : -1;
}

QPoint OverviewTable::cellCentre(int slot, OverviewColumn column) const {
    // For a slot with no row, shownRow's -1 gives an invalid proxy index, whose visual rect is
    // empty.
    return visualRect(sorter_->index(shownRow(slot), static_cast<int>(column))).center();
}

int OverviewTable::slotAt(QPoint pos) const {
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.data(OverviewModel::SlotRole).toInt() : -1;
}

// The table's own press, move and release handling would select cells and start drags: a
// row acts only as the box it stands for.
void OverviewTable::mousePressEvent(QMouseEvent* event) {
    // Remembers which slot the left button went down on. Any other button stores -1, which no
    // release can match.
    pressedSlot_ = event->button() == Qt::LeftButton ? slotAt(event->position().toPoint()) : -1;
    afterDoubleClick_ = false;
    event->accept();
}

void OverviewTable::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void OverviewTable::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const int slot = slotAt(event->position().toPoint());
    // Pressing on one row and releasing on another is not a click.
    const bool click = event->button() == Qt::LeftButton && slot >= 0 && slot == pressedSlot_;
    pressedSlot_ = -1;
    // A double-click arrives as press, release, double-click, release. This flag swallows that
    // final release so the double-click does not also emit rowClicked.
    if (afterDoubleClick_) {
        afterDoubleClick_ = false;
        return;
    }
    if (click) emit rowClicked(slot, event->modifiers());
}

void OverviewTable::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    afterDoubleClick_ = true;
    const int slot = slotAt(event->position().toPoint());
    if (slot >= 0) emit rowDoubleClicked(slot);
}

} // namespace amp
