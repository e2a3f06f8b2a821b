#pragma once
// Widget helpers shared by the editors' window builders: named widgets, captions, selectors,
// switches and group boxes in the editors' look.

#include "EditorWidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <array>
#include <string_view>

namespace amp::build {

inline constexpr int kRowHeight = 22;

inline QString qtext(std::string_view ascii) {
    return QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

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
        combo->addItem(qtext(item));
}

inline ClosingCombo* selector(const QString& name, QWidget* parent) {
    auto* c = named(new ClosingCombo(parent), name);
    c->setFocusPolicy(Qt::StrongFocus);
    c->setFixedHeight(kRowHeight + 2);
    return c;
}

inline QCheckBox* switchBox(const QString& name, const QString& text, QWidget* parent) {
    auto* s = named(new QCheckBox(text, parent), name);
    // As wide as its box and text: a layout never stretches it into a dead area.
    s->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return s;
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

} // namespace amp::build
