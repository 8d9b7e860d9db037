#pragma once

#include <QDateTime>
#include <QGroupBox>

class QDateEdit;
class QLineEdit;
class QRadioButton;

// The "List" group of the License Keys and Orders views: by order date (a range of whole days), by
// the customer's last name (a LIKE pattern) or all. Typing a name or changing a date selects its option.
class OrderDateListBy : public QGroupBox {
    Q_OBJECT

public:
    // The object names of the group's controls in one view.
    struct Names {
        QString group, byDate, from, start, to, end, byName, lastName, all;
    };

    OrderDateListBy(const Names& names, QWidget* parent);

    // Puts the remembered choice and dates in; returns whether the view must not search on its
    // first showing ("Order date" searches, anything else waits for Search).
    bool apply(const QString& listBy, const QDate& start, const QDate& end);
    // "Order date", "Last Name" or "All".
    QString listBy() const;
    QDate startDate() const;
    QDate endDate() const;

    // The query's filters for the selected option: a date range, or a name pattern, or neither.
    struct Filter {
        QDateTime from;
        QDateTime to;
        QString lastNamePattern;
    };
    Filter filter() const;
    // The selected option in words, for a printed list: "By Order Date 11/13/26 to 12/13/26",
    // "Last Name Sch*" or "All".
    QString describe() const;

    QList<QWidget*> tabOrder() const;
    QLineEdit* lastNameBox() const { return m_lastName; }

private:
    QRadioButton* m_byDate;
    QRadioButton* m_byName;
    QRadioButton* m_all;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QLineEdit* m_lastName;
};
