/*
 * Tests CheckableRowModel, with QAbstractItemModelTester watching each model for Qt model-contract
 * violations. One test checks that a row's texts come back per column through setRows and
 * setRowTexts, while its tag stays as it was. The other checks ticking through CheckStateRole,
 * checkedRows, setAllChecked and clear, and counts the dataChanged signals they emit.
 */
#include "ui/common/CheckableRowModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCheckableRowModel : public QObject {
    Q_OBJECT

private slots:
    void rowsKeepTheirColumns_data();
    void rowsKeepTheirColumns();
    void checkStatesAndTags();
};

void TestCheckableRowModel::rowsKeepTheirColumns_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("plain") << QStringList { u"1"_s, u"Atlas"_s, u"x"_s };
    QTest::newRow("empty columns") << QStringList { u"2"_s, QString(), QString() };
    QTest::newRow("separator inside") << QStringList { u"3"_s, u"a\u001fb"_s, u"c"_s };
    QTest::newRow("beyond ASCII") << QStringList { u"Łódź"_s, u"東京 😀"_s, u"é\u00a0ü"_s };
}

void TestCheckableRowModel::rowsKeepTheirColumns()
{
    QFETCH(QStringList, texts);
    CheckableRowModel model({ u"Id"_s, u"Name"_s, u"Other"_s });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows({ CheckableRowModel::Row::make(texts, 7) });
    QCOMPARE(model.rowCount(), 1);
    for (int column = 0; column < 3; ++column) {
        const QString expected = QString(texts.at(column)).remove(QChar(0x1F));
        QCOMPARE(model.data(model.index(0, column)).toString(), expected);
    }
    // Only the texts change: the tag 7 given by Row::make survives.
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
    // One signal from setData and one from each setAllChecked call; after clear, setAllChecked on
    // no rows adds none.
    QCOMPARE(changed.count(), 3);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    model.setAllChecked(true); // nothing to check
    QCOMPARE(changed.count(), 3);
}

QTEST_GUILESS_MAIN(TestCheckableRowModel)
#include "tst_checkablerowmodel.moc"
