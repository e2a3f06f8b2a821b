/*
 * Builds the about window, a fixed-size, frameless window that stays on top, showing the logo, a
 * read-only text with the version, credits and support lines, and a Close button. Both Close and
 * Esc only hide the window, so the same object can be shown again later.
 */
#include "About.h"

#include "CommandLine.h"
#include "Style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace amp {

TFormabout::TFormabout(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TFormabout"));
    setFixedSize(483, 448);
    setAttribute(Qt::WA_StyledBackground);
    // The selector matches the object name set above, so the border is drawn around this window
    // only and not around its child widgets.
    setStyleSheet(QStringLiteral("#TFormabout { border: 2px solid #505560; }"));
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(logoPixmap(200, 130));
    logo->setAlignment(Qt::AlignCenter);
    Memo2 = new QTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setWordWrapMode(QTextOption::WordWrap);
    Memo2->setFrameShape(QFrame::NoFrame);
    Memo2->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    const QString version = QString::fromLatin1(kVersionText.data(), kVersionText.size());
    const QStringList lines{
        QString(),
        QStringLiteral("VORNU AMPDESK ") + version,
        QString(),
        QStringLiteral("Credits:"),
        QStringLiteral("Control application and firmware tools by the Vornu engineering team."),
        QStringLiteral("Built with Qt."),
        QString(),
        QStringLiteral("Support:"),
        QStringLiteral("support@vornu.example"),
        QStringLiteral("Vornu Audio, service department"),
    };
    Memo2->setPlainText(lines.join(QLatin1Char('\n')));
    // setAlignment applies to the paragraphs of the current selection, so selecting all first
    // centres every line. Moving the cursor to the start then drops the selection and shows the
    // text from its top.
    Memo2->selectAll();
    Memo2->setAlignment(Qt::AlignCenter);
    Memo2->moveCursor(QTextCursor::Start);
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo);
    layout->addWidget(Memo2, 1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, &QWidget::hide);
}

// Esc closes the window as its Close button does.
void TFormabout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // Every key other than Esc goes to the base class unchanged.
    QWidget::keyPressEvent(event);
}

} // namespace amp
