/*
 * Checks that CheckableRowModel keeps each row's column texts, tag and check state together
 * through every way rows enter and move: single rows built with Row::make, whole lists set with
 * setRows, batches packed with PackedRow::pack and added with appendRows, and a full reorder. A
 * QAbstractItemModelTester is attached to every model before its rows change, so each reset,
 * insertion and dataChanged signal is also checked against the item model rules. Check state is
 * set per index through setData with Qt::CheckStateRole or for all rows with setAllChecked. The
 * tag is read either through TagRole or through tag(row).
 */
#include "lists/CheckableRowModel.h"
#include "lists/PackedRow.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Each slot builds its own model, so no state is shared between them.
class TestCheckableRowModel : public QObject {
    Q_OBJECT

private slots:
    void rowsKeepTheirColumns_data();
    void rowsKeepTheirColumns();
    void checkStatesAndTags();
    void batchesKeepEveryRow();
};

void TestCheckableRowModel::rowsKeepTheirColumns_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("plain") << QStringList { u"1"_s, u"Atlas"_s, u"x"_s };
    QTest::newRow("empty columns") << QStringList { u"2"_s, QString(), QString() };
    // The 0x1F character inside a column text does not show in the displayed data. The comparison
    // below removes it from the expected text.
    QTest::newRow("separator inside") << QStringList { u"3"_s, u"a\u001fb"_s, u"c"_s };
    QTest::newRow("beyond ASCII") << QStringList { u"Łódź"_s, u"東京 😀"_s, u"é\u00a0ü"_s };
}

void TestCheckableRowModel::rowsKeepTheirColumns()
{
    QFETCH(QStringList, texts);
    CheckableRowModel model({ u"Id"_s, u"Name"_s, u"Other"_s });
    // The tester is attached before any rows are set, so it also checks the signals of setRows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows({ CheckableRowModel::Row::make(texts, 7) });
    QCOMPARE(model.rowCount(), 1);
    for (int column = 0; column < 3; ++column) {
        const QString expected = QString(texts.at(column)).remove(QChar(0x1F));
        QCOMPARE(model.data(model.index(0, column)).toString(), expected);
    }
    // Replacing a row's texts keeps its tag, which was 7 when the row was made.
    model.setRowTexts(0, { u"9"_s, u"New"_s, u"z"_s });
    QCOMPARE(model.row(0).texts(), (QStringList { u"9"_s, u"New"_s, u"z"_s }));
    QCOMPARE(model.row(0).tag.toInt(), 7);
}

void TestCheckableRowModel::checkStatesAndTags()
{
    CheckableRowModel model({ u"Id"_s });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    CheckableRowModel::Rows rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(CheckableRowModel::Row::make({ QString::number(i) }, i * 10));
    model.setRows(std::move(rows));

    // The spy starts after setRows, so it counts only the check-state changes below.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.checkedRows(), QList<int> { 2 });
    QCOMPARE(model.data(model.index(2, 0), CheckableRowModel::TagRole).toInt(), 20);
    QVERIFY(model.flags(model.index(2, 0)) & Qt::ItemIsUserCheckable);
    model.setAllChecked(true);
    QCOMPARE(model.checkedRows(), (QList<int> { 0, 1, 2, 3 }));
    model.setAllChecked(false);
    QVERIFY(model.checkedRows().isEmpty());
    // One signal from setData, and one for each setAllChecked call across all four rows, makes 3.
    QCOMPARE(changed.count(), 3);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    model.setAllChecked(true); // nothing to check
    // Checking all rows of an empty model emits no signal.
    QCOMPARE(changed.count(), 3);
}

// Rows gathered in batches on a worker, handed over and appended in pieces, then sorted: texts that
// fill several buffers, tags of every kind and check states all stay with their rows.
void TestCheckableRowModel::batchesKeepEveryRow()
{
    // Text lengths vary with i % 97, so the texts fill several buffers unevenly.
    const auto text = [](int i) { return u"row %1 "_s.arg(i) + QString(i % 97, u'x'); };
    // Tags cycle through a string, an int and an invalid QVariant.
    const auto tag = [](int i) {
        return i % 3 == 0 ? QVariant(u"t%1"_s.arg(i)) : i % 3 == 1 ? QVariant(i) : QVariant();
    };
    CheckableRowModel model({ u"Text"_s, u"Number"_s });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    constexpr int Count = 6000; // about 400 KiB of texts
    CheckableRowModel::Rows pending;
    // Rows are appended after the batches starting at 1000, 3000 and 5000, 2000 rows each time.
    // The appendRows after the loop then gets an empty list.
    for (int first = 0; first < Count; first += 1000) {
        CheckableRowModel::Rows batch;
        for (int i = first; i < first + 1000; ++i)
            batch.push_back({ PackedRow::pack({ text(i), QString::number(i) }), tag(i), i % 5 == 0 });
        pending.append(std::move(batch));
        // Moving a batch into pending must leave the batch empty.
        QVERIFY(batch.empty());
        if (first % 2000 == 1000) {
            model.appendRows(std::move(pending));
            // Resets the moved-from list before the next batches are gathered into it.
            pending = {};
        }
    }
    model.appendRows(std::move(pending));
    QCOMPARE(model.rowCount(), Count);

    std::vector<int> reversed(Count);
    for (int i = 0; i < Count; ++i)
        reversed[size_t(i)] = Count - 1 - i;
    // After the reorder, row r holds the former row Count - 1 - r. For example, row 0 shows the
    // row made with i = 5999.
    model.reorder(reversed);
    // Taken after the reorder, so its rows follow the new order.
    const CheckableRowModel::TextSnapshot snapshot = model.textSnapshot();
    for (int row = 0; row < Count; ++row) {
        const int i = Count - 1 - row;
        QCOMPARE(model.data(model.index(row, 0)).toString(), text(i));
        QCOMPARE(model.data(model.index(row, 1)).toString(), QString::number(i));
        QCOMPARE(model.tag(row), tag(i));
        QCOMPARE(model.isChecked(row), i % 5 == 0);
        QCOMPARE(snapshot.rows[size_t(row)], PackedRow::pack({ text(i), QString::number(i) }));
    }
    model.clear();
    // The snapshot keeps its texts after the rows are gone, as a sort on a worker needs.
    QCOMPARE(snapshot.rows.back(), PackedRow::pack({ text(0), u"0"_s }));
}

QTEST_GUILESS_MAIN(TestCheckableRowModel)
#include "tst_checkablerowmodel.moc"
