#include "ui/common/FlatListView.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

// A list of numbered rows that counts how often the view asks for an index.
class CountingRows : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 12; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole
            ? QVariant(QStringLiteral("row %1 column %2").arg(index.row()).arg(index.column()))
            : QVariant();
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        ++indexCalls;
        return QAbstractTableModel::index(row, column, parent);
    }
    void append(int rows)
    {
        beginInsertRows({}, m_rows, m_rows + rows - 1);
        m_rows += rows;
        endInsertRows();
    }

    mutable qint64 indexCalls = 0;

private:
    int m_rows = 0;
};

class TestFlatListView : public QObject {
    Q_OBJECT
private slots:
    void keysMoveThroughRows_data();
    void keysMoveThroughRows();
    void appendingDoesNotLayOutTheListAgain();
};

void TestFlatListView::keysMoveThroughRows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row"); // the current row after the key, from row 2
    QTest::addColumn<int>("scrolled"); // -1 left, 0 not, 1 right

    QTest::newRow("End goes to the last row") << int(Qt::Key_End) << 19 << 0;
    QTest::newRow("Home goes to the first row") << int(Qt::Key_Home) << 0 << 0;
    QTest::newRow("Down goes to the next row") << int(Qt::Key_Down) << 3 << 0;
    QTest::newRow("Right scrolls and stays") << int(Qt::Key_Right) << 2 << 1;
    QTest::newRow("Left scrolls back and stays") << int(Qt::Key_Left) << 2 << -1;
}

void TestFlatListView::keysMoveThroughRows()
{
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, scrolled);

    CountingRows rows;
    rows.append(20);
    FlatListView view;
    view.setModel(&rows);
    view.header()->setStretchLastSection(false);
    view.resize(300, 400); // narrower than its twelve columns
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(rows.index(2, 0));
    QScrollBar* bar = view.horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(scrolled < 0 ? bar->maximum() : 0);
    const int before = bar->value();

    QTest::keyClick(&view, Qt::Key(key));

    QCOMPARE(view.currentIndex().row(), row);
    QCOMPARE(view.currentIndex().column(), 0); // the check box's column, where Space ticks
    QCOMPARE(bar->value() > before ? 1 : bar->value() < before ? -1 : 0, scrolled);
    QVERIFY(view.selectionModel()->isRowSelected(row, {}));
}

void TestFlatListView::appendingDoesNotLayOutTheListAgain()
{
    // A tree view asks for an index of every listed row after each append; a long list filled in
    // batches then costs the window more with every batch.
    CountingRows rows;
    rows.append(200000);
    FlatListView view;
    view.setModel(&rows);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    for (int batch = 0; batch < 5; ++batch) {
        rows.indexCalls = 0;
        rows.append(1000);
        view.viewport()->repaint();
        QCoreApplication::processEvents();
        QVERIFY2(rows.indexCalls < 20000, qPrintable(QString::number(rows.indexCalls)));
    }
    QCOMPARE(view.verticalScrollBar()->maximum() > 0, true);
}

QTEST_MAIN(TestFlatListView)
#include "tst_flatlistview.moc"
