#pragma once

#include "data/Records.h"

#include <QList>
#include <QPointer>
#include <QString>

class QLineEdit;

// The text boxes of a record's columns with the texts they were loaded with, so that a save writes
// only what the user changed: a value stored with blanks around it, or in a form the program
// would not write, stays as it is stored unless the user edits it.
class LoadedTexts {
public:
    struct Box {
        QString column; // the schema key of the column the box shows
        QLineEdit* edit;
    };

    // Takes the boxes' texts now as the loaded ones.
    void remember(const QList<Box>& boxes);
    // The columns whose boxes still hold their loaded texts.
    UnchangedColumns unchanged() const;
    // Trims the texts the user changed (stored without blanks around them) and puts back the
    // loaded text of the others, blanks and all.
    void trimChanged() const;

private:
    struct Loaded {
        QString column;
        QPointer<QLineEdit> edit;
        QString text;
    };
    QList<Loaded> m_boxes;
};
