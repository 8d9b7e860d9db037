// No NUL character gets into a text box, typed or pasted, in any window of the application.
#include "ui/common/TextInputGuard.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Checks that the guard, installed once on the application, drops NUL characters pasted into each
// kind of editable text control. initTestCase installs it before any widget exists, and init
// builds a fresh window for every data row. Each row names one control: the test types, pastes
// clipboard text holding two NULs, types again, then compares the plain text.
class TestTextInputGuard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pastedNulIsDropped_data();
    void pastedNulIsDropped();

private:
    // A window made the way any view makes its controls, after the guard was installed.
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_line = nullptr;
    QComboBox* m_combo = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    QTextEdit* m_rich = nullptr;
};

void TestTextInputGuard::initTestCase()
{
    // Installed before init creates any widget, so the guard has to act on controls made after it.
    TextInputGuard::install(*qApp);
}

void TestTextInputGuard::init()
{
    // Replacing the pointer destroys the previous row's window, so every row starts with empty
    // controls.
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_line = new QLineEdit);
    layout->addWidget(m_combo = new QComboBox);
    m_combo->setEditable(true);
    layout->addWidget(m_plain = new QPlainTextEdit);
    layout->addWidget(m_rich = new QTextEdit);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTextInputGuard::pastedNulIsDropped_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("line edit") << u"line"_s;
    QTest::newRow("editable combo box") << u"combo"_s;
    QTest::newRow("plain text edit") << u"plain"_s;
    QTest::newRow("rich text edit") << u"rich"_s;
}

void TestTextInputGuard::pastedNulIsDropped()
{
    QFETCH(QString, control);
    // One NUL sits inside the name and one at its end.
    QApplication::clipboard()->setText(u"Sm"_s + QChar(0) + u"ith"_s + QChar(0));
    // For the combo box, keys go to its inner line edit, which takes focus and receives the paste.
    QWidget* target = control == u"line" ? static_cast<QWidget*>(m_line)
        : control == u"combo"            ? static_cast<QWidget*>(m_combo->lineEdit())
        : control == u"plain"            ? static_cast<QWidget*>(m_plain)
                                         : static_cast<QWidget*>(m_rich);
    target->setFocus();
    QTest::keyClicks(target, u"Mr "_s);
    QTest::keySequence(target, QKeySequence::Paste);
    QTest::keyClicks(target, u"!"_s);

    const QString text = control == u"line" ? m_line->text()
        : control == u"combo"               ? m_combo->currentText()
        : control == u"plain"               ? m_plain->toPlainText()
                                            : m_rich->toPlainText();
    // "Mr " + "Smith" + "!" matches only if both NULs were dropped and the typing around the paste
    // still landed.
    QCOMPARE(text, u"Mr Smith!"_s);
}

QTEST_MAIN(TestTextInputGuard)
#include "tst_textinputguard.moc"
