#pragma once

#include <QObject>

class QApplication;

// Keeps NUL characters out of every text box of the application, typed or pasted: no database
// text can hold one, and a filter cut at it would list every row. Line edits also take texts far
// longer than their default 32,767 characters, so that nothing pasted is cut without a word: a
// text too long for its column is refused when it is saved. Installed once on the
// application, it covers each line edit (editable combo boxes included) and text edit as it is
// first shown, whichever window made it.
class TextInputGuard : public QObject {
    Q_OBJECT

public:
    static void install(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextInputGuard(QObject* parent);
    void guard(QObject* widget);
};
