// The overview of the rig and the group of amplifiers the group actions work on: the OVERVIEW
// toggle (remembered in the program's settings), the table of rows that stands in for the boxes,
// Ctrl- and Shift-clicks on rows and boxes, Ctrl+A and Esc.
#include "Fondo.h"
#include "OverviewTable.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <algorithm>
#include <numeric>

namespace amp {

namespace {
const QString kOverviewKey = QStringLiteral("view/overview");
} // namespace

void TFormFondo::buildOverview() {
    overviewModel_ = new OverviewModel(
        registry_, [this](int slot) { return boxStateOf(slot); }, group_, this);
    PanelOverview = new QWidget(this);
    PanelOverview->setObjectName(QStringLiteral("PanelOverview"));
    auto* column = new QVBoxLayout(PanelOverview);
    // The top bar lies over the window's top edge; the rows start below it.
    column->setContentsMargins(0, PanelScene->maximumHeight(), 0, 0);
    GridOverview = new OverviewTable(*overviewModel_, PanelOverview);
    column->addWidget(GridOverview);
    PanelOverview->hide();
    layout()->addWidget(PanelOverview);

    BOverview = new QPushButton(QStringLiteral("OVERVIEW"), PanelScene);
    BOverview->setObjectName(QStringLiteral("BOverview"));
    BOverview->setCheckable(true);
    BOverview->setMinimumWidth(90);
    BOverview->setToolTip(QStringLiteral("One row per amplifier instead of the boxes"));
    static_cast<QBoxLayout*>(PanelScene->layout())->insertWidget(0, BOverview);
    connect(BOverview, &QPushButton::toggled, this, &TFormFondo::BOverviewClick);

    connect(GridOverview, &OverviewTable::rowClicked, this, &TFormFondo::GridOverviewClick);
    connect(GridOverview, &OverviewTable::rowDoubleClicked, this,
            &TFormFondo::GridOverviewDoubleClick);
    // Live at the metering rate, and row by row while the start-up reads the amplifiers.
    const auto refreshShown = [this] {
        if (PanelOverview->isVisible()) overviewModel_->refresh();
    };
    connect(this, &TFormFondo::meteringTick, this, refreshShown);
    connect(&link_, &DeviceLink::amplifierRead, this, refreshShown);
    connect(this, &TFormFondo::amplifierSelected, this, [this](int slot) {
        // Every way of selecting an amplifier alone ends here: it becomes the whole group.
        group_.reset(slot);
        showGroup();
        if (pendingEditorSlot_ == slot) {
            pendingEditorSlot_ = -1;
            if (Boutputview->isEnabled()) BoutputviewClick();
        }
    });

    auto* selectAll = new QShortcut(QKeySequence::SelectAll, this);
    selectAll->setObjectName(QStringLiteral("ShortcutSelectAll"));
    connect(selectAll, &QShortcut::activated, this, &TFormFondo::SelectAllKey);
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    clear->setObjectName(QStringLiteral("ShortcutClearGroup"));
    connect(clear, &QShortcut::activated, this, &TFormFondo::ClearGroupKey);
}

void TFormFondo::rememberViewIn(QSettings* settings) {
    viewSettings_ = settings;
    if (settings != nullptr) BOverview->setChecked(settings->value(kOverviewKey, false).toBool());
}

void TFormFondo::BOverviewClick(bool on) {
    ScrollBox->setVisible(!on);
    PanelOverview->setVisible(on);
    // Pressed in, the toggle takes the group's blue, so the view it shows is plain to see.
    QPalette look = QApplication::palette(BOverview);
    if (on) look.setColor(QPalette::Button, QColor::fromRgba(kGroupSelectedFill));
    BOverview->setPalette(look);
    if (on) {
        overviewModel_->refresh();
        fitOverviewWidth();
    } else {
        // The window may have changed its size while the boxes were hidden: their area fills
        // the window again.
        layout()->activate();
        fitBoxArea();
    }
    placePanelScene();
    if (viewSettings_ != nullptr) viewSettings_->setValue(kOverviewKey, on);
}

// The window widens to show every column, within the screen (the start-up sizes it to the
// boxes).
void TFormFondo::fitOverviewWidth() {
    int wanted = GridOverview->fullWidth();
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (width() < wanted) resize(wanted, height());
}

void TFormFondo::overviewStarted() {
    group_.reset(registry_.selected());
    showGroup();
    if (BOverview->isChecked()) fitOverviewWidth();
}

std::vector<int> TFormFondo::selectedSlots() const {
    return group_.list();
}

void TFormFondo::showGroup() {
    for (int i = 0; i < AmpRegistry::kSlots; ++i)
        if (AmpBox* b = box(i)) b->showInGroup(group_.contains(i));
    overviewModel_->refresh();
}

bool TFormFondo::clickable(int slot) const {
    // What cannot be clicked on the boxes (a box not usable, or all of them while the start-up
    // runs) cannot be clicked on the rows either.
    return Layout1->usable(slot);
}

void TFormFondo::groupClick(int slot, Qt::KeyboardModifiers modifiers,
                            const std::vector<int>& order) {
    if (!clickable(slot)) return;
    const auto how = GroupSelection::clickOf(modifiers.testFlag(Qt::ControlModifier),
                                             modifiers.testFlag(Qt::ShiftModifier));
    if (const auto selected = group_.click(slot, how, order))
        cajabaseledSelClick(*selected);
    else
        showGroup();
}

void TFormFondo::cajabaseGroupClick(int slot, Qt::KeyboardModifiers modifiers) {
    // On the boxes a range runs along the slots.
    std::vector<int> order(static_cast<std::size_t>(registry_.count()));
    std::iota(order.begin(), order.end(), 0);
    groupClick(slot, modifiers, order);
}

void TFormFondo::GridOverviewClick(int slot, Qt::KeyboardModifiers modifiers) {
    if (!modifiers.testAnyFlags(Qt::ControlModifier | Qt::ShiftModifier)) {
        // A plain click is a click on the box's selection light.
        if (clickable(slot)) cajabaseledSelClick(slot);
        return;
    }
    groupClick(slot, modifiers, GridOverview->shownOrder());
}

void TFormFondo::GridOverviewDoubleClick(int slot) {
    // The double-click's first click selects the amplifier; the output editor opens once that
    // selection has been applied (and not for a locked amplifier, as OUTPUT is then disabled).
    if (!clickable(slot)) return;
    if (registry_.selected() == slot) {
        pendingEditorSlot_ = -1;
        if (Boutputview->isEnabled()) BoutputviewClick();
    } else {
        pendingEditorSlot_ = slot;
    }
}

void TFormFondo::SelectAllKey() {
    std::vector<int> all(static_cast<std::size_t>(registry_.count()));
    std::iota(all.begin(), all.end(), 0);
    group_.selectAll(all);
    showGroup();
}

void TFormFondo::ClearGroupKey() {
    group_.clear();
    showGroup();
}

} // namespace amp
