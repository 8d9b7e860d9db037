#pragma once

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

// A date picker that may hold no date: a check box says whether there is one, the editor beside
// it holds it. An invalid value stands for no date; values are wall times, returned as UTC.
class OptionalDateTimeEdit : public QWidget {
    Q_OBJECT

public:
    // fallback: the date offered when a date is switched on in an empty picker (the program's clock).
    OptionalDateTimeEdit(const QString& accessibleName, const QDateTime& fallback, QWidget* parent = nullptr);

    QDateTime dateTime() const;
    void setDateTime(const QDateTime& value);
    // The date offered when a date is switched on in an empty picker (its wall time).
    void setFallback(const QDateTime& value);

    QCheckBox* checkBox() const { return m_check; }
    QDateTimeEdit* editor() const { return m_edit; }

signals:
    void changed();

private:
    QCheckBox* m_check;
    QDateTimeEdit* m_edit;
    QDateTime m_fallback;
};
