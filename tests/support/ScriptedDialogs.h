#pragma once
// Dialogs for tests: records every message text in `shown` (information, error and confirm,
// in order; the kind of each in `kinds`) and answers from queues. An empty queue answers as a
// user who cancels: confirm() false, file dialogs an empty name. File dialogs record their
// titles in `fileTitles`, not in `shown`.

#include "Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace amp {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Information, Error, Confirm };

    QStringList shown;
    QList<Kind> kinds;
    QStringList fileTitles;
    QList<bool> confirmAnswers;
    QStringList openAnswers;
    QStringList saveAnswers;

    void information(const QString& text) override { record(text, Kind::Information); }
    void error(const QString& text) override { record(text, Kind::Error); }
    bool confirm(const QString& text) override {
        record(text, Kind::Confirm);
        return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }
    QString openFile(const QString& title, const QString&, const QString&,
                     const QString&) override {
        fileTitles << title;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFile(const QString& title, const QString&, const QString&,
                     const QString&) override {
        fileTitles << title;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

private:
    void record(const QString& text, Kind kind) {
        shown << text;
        kinds << kind;
    }
};

} // namespace amp
