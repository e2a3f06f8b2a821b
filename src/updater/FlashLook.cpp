/*
 * Gives the whole application the Fusion style with a dark palette: dark window, base and button
 * colours, white text and its own highlight colour.
 */
#include "FlashLook.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace amp::flash {

void applyFlashLook(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x1E, 0x1F, 0x22));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x14, 0x15, 0x17));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(0x34, 0x36, 0x3A));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x8C, 0xD0));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Set after the colours that apply to every group, so disabled buttons and text are dimmer
    // than white while enabled ones stay white.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
    app.setPalette(p);
}

} // namespace amp::flash
