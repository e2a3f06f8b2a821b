#pragma once
// The overview's table: one row per amplifier, sortable by any column (a click on its header),
// lights drawn as the boxes draw them. The table keeps no selection of its own: the rows show
// the group and the selected amplifier from the model, and a click on a row is handed to the
// window, which treats it exactly as a click on that amplifier's box.

#include "OverviewModel.h"

#include <QTableView>
#include <vector>

class QSortFilterProxyModel;

namespace amp {

class OverviewTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 24;

    explicit OverviewTable(OverviewModel& model, QWidget* parent = nullptr);

    // The width that shows every column whole (with a vertical scroll bar).
    int fullWidth() const;
    // The slots in the order the rows show them now (after sorting).
    std::vector<int> shownOrder() const;
    // Where slot's row is shown now (-1: none), and the centre of its cell in `column`, in the
    // viewport's coordinates.
    int shownRow(int slot) const;
    QPoint cellCentre(int slot, OverviewColumn column) const;
    QSortFilterProxyModel* sorter() const { return sorter_; }

signals:
    // A click on a row with the left button; modifiers tell Ctrl and Shift.
    void rowClicked(int slot, Qt::KeyboardModifiers modifiers);
    void rowDoubleClicked(int slot);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int slotAt(QPoint pos) const;

    QSortFilterProxyModel* sorter_;
    int pressedSlot_ = -1;
    bool afterDoubleClick_ = false; // the release that ends a double-click is no further click
};

} // namespace amp
