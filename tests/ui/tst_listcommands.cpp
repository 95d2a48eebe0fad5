/*
 * Tests ListCommands' actions against a DataSet over the grup table of a TestDatabase, and also
 * checks RecordNavigator. init builds a fresh window, data set and command set for every test on
 * an emptied database. Message boxes are scripted through Messages: queueAnswer supplies the
 * button the next box returns, and takeShown hands back and clears the texts shown so far. cleanup
 * deletes the window and fails the test if any queued answer was never used.
 */
#include "dataset.h"
#include "listcommands.h"
#include "messages.h"
#include "recordnavigator.h"
#include "testdatabase.h"

#include <QAction>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

class TestListCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void kaydetOnlyAfterAChange();
    void iptalDropsTheChange();
    void silAsksWhenToldTo();
    void yenileReadsOtherWriters();
    void failureIsShownNotThrown();
    void navigator();

private:
    // Counts rows with plain SQL on the session, not through the DataSet, so it sees only what was
    // really written; the default where text "1" counts every row.
    int rows(const QString &where = QStringLiteral("1"))
    {
        return m_db.session().select(QStringLiteral("select count(*) from grup where ") + where).value(0, 0).toInt();
    }

    TestDatabase m_db;
    std::unique_ptr<QWidget> m_window;
    DataSet *m_grup = nullptr;
    ListCommands *m_commands = nullptr;
};

void TestListCommands::init()
{
    // Each test starts from an empty table; yenileReadsOtherWriters relies on a row count of 0.
    m_db.clear();
    m_window = std::make_unique<QWidget>();
    // The data set and commands are children of the window, so m_window.reset() in cleanup deletes
    // them and the raw pointers are only valid until the next init.
    m_grup = new DataSet(QStringLiteral("grup"), m_db.db(), m_window.get());
    // Sorting by id keeps rows in insertion order, which the sil and navigator tests rely on ('A'
    // first, 'C' last).
    m_grup->setSortColumn(QStringLiteral("id"));
    m_grup->open();
    m_commands = new ListCommands(m_grup, m_window.get());
    // Discards any text shown while opening, so each test compares only its own messages.
    Messages::takeShown();
}

void TestListCommands::cleanup()
{
    m_window.reset();
    // A leftover answer means a question the test expected was never asked.
    QCOMPARE(Messages::queuedAnswers(), 0);
}

void TestListCommands::kaydetOnlyAfterAChange()
{
    // Save is enabled only while there is an unsaved change; a new row counts as one.
    QVERIFY(!m_commands->kaydet()->isEnabled());
    m_commands->yeni()->trigger();
    QVERIFY(m_commands->kaydet()->isEnabled());
    m_grup->setData(m_grup->index(m_grup->currentRow(), m_grup->fieldIndex(QStringLiteral("aciklama"))),
                    QStringLiteral("Vardiya \"A\""));
    m_commands->kaydet()->trigger();
    QVERIFY(!m_commands->kaydet()->isEnabled());
    QCOMPARE(rows(QStringLiteral("aciklama = 'Vardiya \"A\"'")), 1);

    // Editing an existing row after a save enables Save again.
    m_grup->setData(m_grup->index(0, m_grup->fieldIndex(QStringLiteral("aciklama"))), QStringLiteral("B"));
    QVERIFY(m_commands->kaydet()->isEnabled());
}

void TestListCommands::iptalDropsTheChange()
{
    // Written past the data set, so it appears there only after yenile.
    m_db.session().exec(QStringLiteral("insert into grup (aciklama) values ('A')"));
    m_commands->yenile()->trigger();
    m_grup->setData(m_grup->index(0, m_grup->fieldIndex(QStringLiteral("aciklama"))), QStringLiteral("B"));
    m_commands->iptal()->trigger();
    QVERIFY(!m_commands->kaydet()->isEnabled());
    // After iptal the current row shows the stored value again and the table is unchanged.
    QCOMPARE(m_grup->currentValue(QStringLiteral("aciklama")).toString(), QStringLiteral("A"));
    QCOMPARE(rows(QStringLiteral("aciklama = 'A'")), 1);
}

void TestListCommands::silAsksWhenToldTo()
{
    m_db.session().exec(QStringLiteral("insert into grup (aciklama) values ('A'), ('B')"));
    m_commands->yenile()->trigger();
    m_commands->setDeleteQuestion(QStringLiteral("Silinsin mi?"));

    // The No answer is consumed by the delete question, so both rows stay and the question text is
    // recorded once.
    Messages::queueAnswer(QMessageBox::No);
    m_commands->sil()->trigger();
    QCOMPARE(rows(), 2);
    QCOMPARE(Messages::takeShown(), QStringList{QStringLiteral("Silinsin mi?")});

    Messages::queueAnswer(QMessageBox::Yes);
    // With Yes the current row goes; the test expects 'A' deleted and 'B' left.
    m_commands->sil()->trigger();
    QCOMPARE(rows(), 1);
    QCOMPARE(rows(QStringLiteral("aciklama = 'B'")), 1);
    Messages::takeShown();

    // With an empty question sil deletes without asking, so no answer is queued and nothing is
    // shown.
    m_commands->setDeleteQuestion({});
    m_commands->sil()->trigger();
    QCOMPARE(rows(), 0);
    m_commands->sil()->trigger(); // nothing left: nothing happens
    QVERIFY(Messages::takeShown().isEmpty());
}

void TestListCommands::yenileReadsOtherWriters()
{
    QCOMPARE(m_grup->rowCount(), 0);
    m_db.session().exec(QStringLiteral("insert into grup (aciklama) values ('Dışarıdan')"));
    m_commands->yenile()->trigger();
    QCOMPARE(m_grup->rowCount(), 1);
}

void TestListCommands::failureIsShownNotThrown()
{
    // Renaming the table makes the refresh fail; the Ok answer closes the error box it shows.
    m_db.session().exec(QStringLiteral("rename table grup to grup_gecici"));
    Messages::queueAnswer(QMessageBox::Ok);
    m_commands->yenile()->trigger(); // the table is gone: an error box, no exception
    // The table is renamed back before any check, because a failing QCOMPARE returns at once and
    // would leave later tests without the table.
    m_db.session().exec(QStringLiteral("rename table grup_gecici to grup"));
    const QStringList shown = Messages::takeShown();
    QCOMPARE(shown.size(), 1);
    // The error text must name the table; on failure the text itself is printed.
    QVERIFY2(shown.first().contains(QLatin1String("grup")), qPrintable(shown.first()));
}

void TestListCommands::navigator()
{
    m_db.session().exec(QStringLiteral("insert into grup (aciklama) values ('A'), ('B'), ('C')"));
    m_commands->yenile()->trigger();
    // positionText is "current / count", counting from 1.
    RecordNavigator nav(m_grup, m_window.get(), m_commands);
    QCOMPARE(nav.positionText(), QStringLiteral("1 / 3"));
    // On the first row the first and prior buttons are disabled; on the last row next and last
    // are.
    QVERIFY(!nav.first()->isEnabled());
    QVERIFY(!nav.prior()->isEnabled());
    nav.next()->click();
    QCOMPARE(m_grup->currentRow(), 1);
    QCOMPARE(nav.positionText(), QStringLiteral("2 / 3"));
    nav.last()->click();
    QCOMPARE(m_grup->currentValue(QStringLiteral("aciklama")).toString(), QStringLiteral("C"));
    QVERIFY(!nav.next()->isEnabled());
    QVERIFY(!nav.last()->isEnabled());
    nav.first()->click();
    QCOMPARE(nav.positionText(), QStringLiteral("1 / 3"));
}

QTEST_MAIN(TestListCommands)
#include "tst_listcommands.moc"
