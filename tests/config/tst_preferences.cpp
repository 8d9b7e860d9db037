/*
 * Tests Preferences, which stores named values under slash-separated key paths at the location
 * Preferences::defaultPath gives inside a temporary folder. A read returns the caller's default
 * when the key or the value is absent. SetValue stores nothing under a key that doesn't exist, and
 * CreateKey also creates the parent keys and keeps values already stored. A second instance opened
 * on the same path reads back what the first wrote.
 */
#include "config/Preferences.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void init();
    void missingKeyOrValueGivesDefault();
    void valuesUnderMissingKeyAreNotWritten();
    void valuesSurviveAnotherInstance();
    void createKeyKeepsExistingValues();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    const QString m_main = u"Software/Velmont/Tessaly/Tessaly Desktop"_s;
    // A child of m_main, so creating it also creates m_main.
    const QString m_recent = u"Software/Velmont/Tessaly/Tessaly Desktop/Recent Options"_s;
};

void TestPreferences::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A new folder for each test, so no values carry over between tests.
    m_path = Preferences::defaultPath(m_dir->path());
}

void TestPreferences::missingKeyOrValueGivesDefault()
{
    Preferences preferences(m_path);
    QCOMPARE(preferences.GetValue(m_main, u"Saved Username"_s, u"fallback"_s), u"fallback"_s);
    preferences.CreateKey(m_main);
    // Once the key exists, a missing value still yields the default, here an empty string.
    QCOMPARE(preferences.GetValue(m_main, u"Saved Username"_s, QString()), QString());
}

void TestPreferences::valuesUnderMissingKeyAreNotWritten()
{
    Preferences preferences(m_path);
    preferences.CreateKey(m_main);
    // m_recent was never created, so this value is dropped.
    preferences.SetValue(m_recent, u"Last Window"_s, u"2"_s);
    QVERIFY(!preferences.keyExists(m_recent));
    QCOMPARE(preferences.GetValue(m_recent, u"Last Window"_s, u"0"_s), u"0"_s);
}

void TestPreferences::valuesSurviveAnotherInstance()
{
    {
        Preferences preferences(m_path);
        preferences.CreateKey(m_recent);
        preferences.SetValue(m_recent, u"License List By"_s, u"Order date"_s);
        // Stored under m_main, which exists only because creating m_recent made its parents.
        preferences.SetValue(m_main, u"Saved Username"_s, u"Jane Ünal"_s);
        preferences.SetValue(m_recent, u"License Start Date"_s, u"1/31/26"_s);
    }
    // The first instance was destroyed when its block ended; this one reopens the same path.
    Preferences again(m_path);
    QVERIFY(again.keyExists(m_main)); // parents are created with the key
    QCOMPARE(again.GetValue(m_recent, u"License List By"_s, QString()), u"Order date"_s);
    QCOMPARE(again.GetValue(m_main, u"Saved Username"_s, QString()), u"Jane Ünal"_s);
    QCOMPARE(again.GetValue(m_recent, u"License Start Date"_s, QString()), u"1/31/26"_s);
    // A name stored under m_recent isn't visible under its parent m_main.
    QCOMPARE(again.GetValue(m_main, u"License List By"_s, u"none"_s), u"none"_s);
}

void TestPreferences::createKeyKeepsExistingValues()
{
    Preferences preferences(m_path);
    preferences.CreateKey(m_main);
    preferences.SetValue(m_main, u"Saved Username"_s, u"bob"_s);
    // Creating an existing key again, or a child of it, leaves the values stored under it intact.
    preferences.CreateKey(m_main);
    preferences.CreateKey(m_recent);
    QCOMPARE(preferences.GetValue(m_main, u"Saved Username"_s, QString()), u"bob"_s);
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
