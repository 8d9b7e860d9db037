// Sorting many texts by their collation keys gives the order of the locale's collator: a list's
// header sort must order text as a comparison of each pair would.
#include "lists/CollationOrder.h"

#include <QCollator>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

class TestCollationOrder : public QObject {
    Q_OBJECT

private slots:
    void sameOrderAsTheCollator_data();
    void sameOrderAsTheCollator();
    void manyTextsOnEveryCore();
};

namespace {

const QStringList Texts { u"Zeta"_s, u"alpha"_s, u"Alpha"_s, QString(), u"\u00e4rger"_s, u"Arger"_s,
    u"zebra"_s, u"\u00c5ngstr\u00f6m"_s, u"co-op"_s, u"coop"_s, u"Coop"_s, u"10"_s, u"9"_s, u" lead"_s,
    u"\u6771\u4eac"_s, u"\u00e9t\u00e9"_s, u"ete"_s, u"Ete"_s, u"e\u0301te"_s, u"Stra\u00dfe"_s, u"Strasse"_s,
    u"\u0141\u00f3d\u017a"_s, u"Lodz"_s, u"\U0001F600"_s, u"alpha"_s, u"!bang"_s, u"_under"_s };

// What a stable sort with the collator's own comparison gives, empty texts first.
std::vector<int> byCollator(const QStringList& texts, const QLocale& locale, bool descending)
{
    QCollator collator(locale);
    std::vector<int> order(size_t(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = texts[a].isEmpty() || texts[b].isEmpty()
            ? int(!texts[a].isEmpty()) - int(!texts[b].isEmpty())
            : collator.compare(texts[a], texts[b]);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

std::vector<int> byKeys(const QStringList& texts, const QLocale& locale, bool descending)
{
    std::vector<QByteArray> utf8;
    for (const QString& text : texts)
        utf8.push_back(text.toUtf8());
    return CollationOrder::sorted(std::vector<QByteArrayView>(utf8.begin(), utf8.end()), descending, locale);
}

QStringList inOrder(const QStringList& texts, const std::vector<int>& order)
{
    QStringList result;
    for (int i : order)
        result << texts[i];
    return result;
}

} // namespace

void TestCollationOrder::sameOrderAsTheCollator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("descending");
    for (const char* name : { "en_US", "de_DE", "sv_SE", "pl_PL", "ja_JP", "C" }) {
        QTest::addRow("%s ascending", name) << QLocale(QString::fromLatin1(name)) << false;
        QTest::addRow("%s descending", name) << QLocale(QString::fromLatin1(name)) << true;
    }
}

void TestCollationOrder::sameOrderAsTheCollator()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, descending);
    QCOMPARE(inOrder(Texts, byKeys(Texts, locale, descending)),
        inOrder(Texts, byCollator(Texts, locale, descending)));
}

// Enough texts to share the work between threads; equal texts keep their order across the shares.
void TestCollationOrder::manyTextsOnEveryCore()
{
    QStringList texts;
    for (int i = 0; i < 30000; ++i)
        texts << Texts[(i * 7) % Texts.size()] + QString::number(i % 13);
    const QLocale locale(QLocale::German, QLocale::Germany);
    for (bool descending : { false, true })
        QCOMPARE(byKeys(texts, locale, descending), byCollator(texts, locale, descending));
}

QTEST_GUILESS_MAIN(TestCollationOrder)
#include "tst_collationorder.moc"
