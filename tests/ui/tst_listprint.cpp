// File > Print List on the real lists, printed to PDF and read back with pdftotext -bbox: every
// shown column is on the paper, inside its page, in type no smaller than the smallest size.

#include "TestApp.h"
#include "WindowTest.h"
#include "core/AppInfo.h"
#include "ui/common/FlatListView.h"
#include "ui/common/ListExport.h"
#include "ui/main/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

struct Word {
    QString text;
    QRectF box; // in points, from the page's top left
    int page = 0;
};

struct Printed {
    QList<QSizeF> pages;
    QList<Word> words;
    QString text() const
    {
        QStringList all;
        for (const Word& word : words)
            all << word.text;
        return all.join(u' ');
    }
};

// The words of a PDF with their boxes, as pdftotext -bbox gives them.
Printed readBoxes(const QString& pdf)
{
    QProcess tool;
    tool.start(u"pdftotext"_s, { u"-bbox"_s, pdf, u"-"_s });
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        qFatal("pdftotext (poppler-utils) must run");
    Printed printed;
    QXmlStreamReader xml(tool.readAllStandardOutput());
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"page"_s) {
            printed.pages << QSizeF(a.value(u"width"_s).toDouble(), a.value(u"height"_s).toDouble());
        } else if (xml.name() == u"word"_s) {
            Word word;
            word.box = QRectF(QPointF(a.value(u"xMin"_s).toDouble(), a.value(u"yMin"_s).toDouble()),
                QPointF(a.value(u"xMax"_s).toDouble(), a.value(u"yMax"_s).toDouble()));
            word.page = int(printed.pages.size()) - 1;
            // Ligatures (the "fi" of "fits") as their letters.
            word.text = xml.readElementText().normalized(QString::NormalizationForm_KC);
            printed.words << word;
        }
    }
    return printed;
}

} // namespace

class TestListPrint : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyColumnIsPrintedInsideThePage_data();
    void everyColumnIsPrintedInsideThePage();

private:
    template <typename T> T* child(const QString& name) { return findControl<T>(m_window.get(), name); }
    void click(const QString& name)
    {
        waitForLists(m_window.get());
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
        waitForLists(m_window.get());
    }

    TestApp m_app;
    std::unique_ptr<MainWindow> m_window;
};

void TestListPrint::init()
{
    QString error;
    QVERIFY2(m_app.start(&error), qPrintable(error));
    m_app.context->restricted = false;
    m_app.context->currentUserName = AppInfo::AdministratorName;
    m_app.context->defaultEndDate = QDate::currentDate();
    m_app.context->defaultStartDate = QDate(2000, 1, 1);
    m_window = showMainWindow(*m_app.context);
}

void TestListPrint::cleanup()
{
    m_window.reset();

    VERIFY_TEST_END(m_app.messenger);
}

void TestListPrint::everyColumnIsPrintedInsideThePage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<int>("shown"); // the first columns left shown; 0 for all
    QTest::addColumn<bool>("split"); // too wide for one page at the smallest size
    // The widest lists on both usual paper sizes, and a few columns that fit at a larger size.
    QTest::newRow("license keys, A4")
        << u"cmdMLicense"_s << u"cmdLicenseReload"_s << u"lvLicense"_s << u"A4"_s << 0 << true;
    QTest::newRow("license keys, Letter")
        << u"cmdMLicense"_s << u"cmdLicenseReload"_s << u"lvLicense"_s << u"Letter"_s << 0 << true;
    QTest::newRow("license frames, A4")
        << u"cmdMLicFrame"_s << u"cmdLicFrameReload"_s << u"lvLicFrame"_s << u"A4"_s << 0 << true;
    QTest::newRow("five license key columns, A4")
        << u"cmdMLicense"_s << u"cmdLicenseReload"_s << u"lvLicense"_s << u"A4"_s << 5 << false;
}

void TestListPrint::everyColumnIsPrintedInsideThePage()
{
    QFETCH(QString, button);
    QFETCH(QString, search);
    QFETCH(QString, list);
    QFETCH(QString, pageSize);
    QFETCH(int, shown);
    QFETCH(bool, split);
    click(button);
    click(search);
    auto* view = child<FlatListView>(list);
    QTRY_VERIFY(view->model()->rowCount() > 0);
    for (int column = shown; shown > 0 && column < view->model()->columnCount(); ++column)
        view->header()->setSectionHidden(column, true);
    QStringList headers;
    for (const CsvWriter::Column& column : ListExport::shownColumns(view))
        headers << column.header.simplified();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"list.pdf"_s);
    bool printed = false;
    whenModal([&](QWidget* modal) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        if (preview)
            preview->printer()->setPageSize(
                QPageSize(pageSize == u"A4"_s ? QPageSize::A4 : QPageSize::Letter));
        printed = printPreviewTo(modal, pdf);
    });
    // The printout is headed with the program's clock, not the wall's.
    m_app.clock.set(QDateTime(QDate(2031, 5, 6), QTime(7, 8)));
    child<QAction>(u"mnuPrintList"_s)->trigger();
    QVERIFY2(printed, "File > Print List shows the print preview");
    const Printed paper = readBoxes(pdf);
    QVERIFY(!paper.pages.isEmpty());
    QVERIFY2(paper.text().contains(u"2031"_s), qPrintable(paper.text().left(400)));

    // Every word inside its page.
    for (const Word& word : paper.words) {
        const QRectF page(QPointF(0, 0), paper.pages.at(word.page));
        QVERIFY2(page.contains(word.box),
            qPrintable(u"\"%1\" at %2..%3 on a page %4 wide"_s.arg(word.text)
                           .arg(word.box.left())
                           .arg(word.box.right())
                           .arg(page.width())));
    }
    // Every header's words on the paper.
    QSet<QString> words;
    for (const Word& word : paper.words)
        words.insert(word.text);
    for (const QString& header : std::as_const(headers)) {
        for (const QString& word : header.split(u' ', Qt::SkipEmptyParts))
            QVERIFY2(words.contains(word), qPrintable(u"the header \"%1\" is not printed"_s.arg(header)));
    }
    // No type smaller than 7 pt: a word's box is as tall as its font's ascent and descent, which
    // for the printed font at 7 pt is 7 pt times their share of the font's size.
    QFont font;
    font.setPixelSize(1000);
    const QFontMetricsF metrics(font);
    const qreal smallestBox = 7 * (metrics.ascent() + metrics.descent()) / 1000 * 0.99;
    for (const Word& word : paper.words)
        QVERIFY2(word.box.height() >= smallestBox,
            qPrintable(u"\"%1\" is %2 pt tall, 7 pt type %3"_s.arg(word.text)
                           .arg(word.box.height())
                           .arg(smallestBox)));

    // The printout says how it was fitted.
    const QString text = paper.text();
    if (split) {
        QVERIFY2(text.contains(u"too wide for the page at 7 pt"_s), qPrintable(text.left(400)));
        QVERIFY2(text.contains(u"each beginning with "_s + headers.first()), qPrintable(text.left(400)));
    } else {
        QVERIFY2(text.contains(u"Every column fits the page width at"_s), qPrintable(text.left(400)));
        QVERIFY(!text.contains(u"fits the page width at 7 pt"_s));
        QCOMPARE(headers.size(), shown);
    }
}

QTEST_MAIN(TestListPrint)
#include "tst_listprint.moc"
