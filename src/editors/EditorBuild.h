#pragma once
// Widget helpers shared by the editors' window builders: named widgets, captions, selectors,
// switches and group boxes in the editors' look.

#include "EditorWidgets.h"
#include "GraphHandles.h"
#include "TextConversion.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <array>
#include <string_view>

namespace amp::build {

inline constexpr int kRowHeight = 22;

template <typename W> W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

inline QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

inline QLabel* unit(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

template <std::size_t N>
void addItems(QComboBox* combo, const std::array<std::string_view, N>& items) {
    for (const std::string_view item : items)
        combo->addItem(ui::fromLatin1Text(item));
}

inline ClosingCombo* selector(const QString& name, QWidget* parent) {
    auto* c = named(new ClosingCombo(parent), name);
    c->setFocusPolicy(Qt::StrongFocus);
    c->setFixedHeight(kRowHeight + 2);
    return c;
}

// On a dark window the style fills a switch's box with the near-black field colour, so an
// unchecked switch is all but invisible there: its box is light grey with a dark check.
inline void clearSwitchBox(QCheckBox* s) {
    QPalette p = s->palette();
    if (p.color(QPalette::Window).lightness() >= 128) return;
    p.setColor(QPalette::Base, QColor(0xC8, 0xCC, 0xD2));
    p.setColor(QPalette::Text, QColor(0x14, 0x15, 0x17));
    s->setPalette(p);
}

inline QCheckBox* switchBox(const QString& name, const QString& text, QWidget* parent) {
    auto* s = named(new QCheckBox(text, parent), name);
    // As wide as its box and text: a layout never stretches it into a dead area.
    s->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    clearSwitchBox(s);
    return s;
}

// The equaliser's band type selectors: 10 pixels high text, smaller (down to 8) until the widest
// type ("High Shelv") fits the field beside the arrow at the selector's present width.
inline void fitWidestItem(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = QRect(QPoint(), combo->size());
    const int room =
        combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .width();
    QFont f = combo->font();
    for (int pixels = 10; pixels >= 8; --pixels) {
        f.setPixelSize(pixels);
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, QFontMetrics(f).horizontalAdvance(combo->itemText(i)));
        if (widest <= room) break;
    }
    combo->setFont(f);
}

inline QGroupBox* group(const QString& title, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    QFont f = g->font();
    f.setBold(true);
    g->setFont(f);
    return g;
}

// Group boxes give their titles in bold; their contents keep the normal weight.
inline void plainContents(QGroupBox* g) {
    QFont f = g->font();
    f.setBold(false);
    for (QWidget* w : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QGroupBox*>(w)) w->setFont(f);
}

// The number of band `band` above its column (whose top left is `column`), in the colour of
// its handle on the graph.
inline QLabel* bandNumber(int band, QPoint column, QWidget* parent) {
    auto* l = named(new QLabel(QString::number(band + 1), parent),
                    QStringLiteral("eqnum%1").arg(band, 2, 10, QLatin1Char('0')));
    l->setGeometry(column.x(), column.y() - 12, 78, 11);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPixelSize(10);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                         .arg(QColor::fromRgba(bandColour(band)).name()));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// The undo and redo buttons and the notice of a dropped history, in a row from `at`.
struct HistoryControls {
    QPushButton* undo;
    QPushButton* redo;
    QLabel* notice;
};
inline HistoryControls historyControls(QPoint at, QWidget* parent) {
    HistoryControls c;
    c.undo = named(new QPushButton(QStringLiteral("Undo"), parent), QStringLiteral("Bundo"));
    c.undo->setGeometry(at.x(), at.y(), 80, 28);
    c.undo->setToolTip(QStringLiteral("Undo the last change of this amplifier (Ctrl+Z)"));
    c.redo = named(new QPushButton(QStringLiteral("Redo"), parent), QStringLiteral("Bredo"));
    c.redo->setGeometry(at.x() + 90, at.y(), 80, 28);
    c.redo->setToolTip(QStringLiteral("Redo (Ctrl+Shift+Z, Ctrl+Y)"));
    c.notice = named(new QLabel(parent), QStringLiteral("LabHistory"));
    c.notice->setGeometry(at.x() + 180, at.y(), 240, 28);
    c.notice->setStyleSheet(QStringLiteral("color: #ffb040;"));
    c.undo->setEnabled(false);
    c.redo->setEnabled(false);
    return c;
}

} // namespace amp::build
