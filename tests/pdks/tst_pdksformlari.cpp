/*
 * Drives the payroll settings window and the deduction transfer window against the system test
 * database and the payroll fixture database, checking what they show, write and post. Each test
 * first calls baslat, which rebuilds the data module from the fixture's settings plus extra lines,
 * reopens the settings file and makes a new progress window. The transfer window and the
 * synchronisation both use the connection owned by a settings window. Message boxes are recorded,
 * not shown: init clears the record and answers are queued in advance, so each test sees only its
 * own boxes.
 */
#include "dataset.h"
#include "deductionfixture.h"
#include "formortami.h"
#include "hesapform.h"
#include "kesintiaktarform.h"
#include "kesintiaktarimi.h"
#include "messages.h"
#include "pdksayarform.h"
#include "pdksfixture.h"
#include "tarihkutusu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// The payroll settings window and the transfer window over the two test databases.
class TestPdksFormlari : public QObject, public IkiVeritabani
{
    Q_OBJECT
private:
    FormOrtami m_ortam;
    std::unique_ptr<Tdatalar> m_datalar;
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<Thesapform> m_hesap;

    void baslat(const QString &ekAyarlar = {})
    {
        // The progress window is dropped first, then the data module is reset explicitly:
        // assigning a new pointer would build the new module before destroying the old one, so two
        // would briefly exist.
        m_hesap.reset();
        m_datalar.reset();
        m_datalar = m_ortam.baslat(*m_db, m_pdks->ayarlar(ekAyarlar));
        m_ini = std::make_unique<IniFile>(m_db->folder() + QStringLiteral("sorvani.ini"));
        m_hesap = std::make_unique<Thesapform>();
    }

    QString ayar(const QString &key)
    {
        // A fresh IniFile is read on each call, so the result is what was written to disk, not
        // what m_ini holds in memory.
        return IniFile(m_db->folder() + QStringLiteral("sorvani.ini")).value(QStringLiteral("personelesitle"), key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        veritabanlariniAc();
        // Three payroll fields exist for every test, so a connected field list has exactly three
        // entries and 198 is a field payroll lacks.
        m_pdks->bordro(150, "Yol Yardımı");
        m_pdks->bordro(199, "Tuvalet Süre Aşımı Kesintisi");
        m_pdks->bordro(200, "Avans");
    }
    void cleanupTestCase()
    {
        m_hesap.reset();
        m_datalar.reset();
        veritabanlariniKapat();
    }
    // Discards boxes left by an earlier test so counts and contents below start empty.
    void init() { Messages::takeShown(); }

    // What the file says is shown; payroll's fields wait for a connection.
    void settingsShown()
    {
        baslat(QStringLiteral("bordroalani=200\naktarilacakgun=45\n"));
        Tpdksayarform form(*m_datalar, *m_ini, m_hesap.get());
        form.show();
        QCOMPARE(form.veritabaniedit()->text(), m_pdks->db().name());
        QCOMPARE(form.parolaedit()->text(), QStringLiteral("vuq"));
        QCOMPARE(form.parolaedit()->echoMode(), QLineEdit::Password);
        QVERIFY(!form.bordroedit()->isEnabled());
        QVERIFY(!form.gunedit()->isEnabled());
        QCOMPARE(form.bordroedit()->currentData().toInt(), 200);
        QCOMPARE(form.gunedit()->value(), 30); // 45 is taken as the 30th
        form.reject();
    }

    // A failed "Bağlan" shows no box, leaves payroll's fields closed, and closing then
    // writes nothing.
    void failedConnectWritesNothing()
    {
        baslat(QStringLiteral("bordroalani=199\n"));
        Tpdksayarform form(*m_datalar, *m_ini, m_hesap.get());
        form.show();
        form.veritabaniedit()->setText(QStringLiteral("no_such_payroll"));
        form.BitBtn1()->click();
        QVERIFY(!form.baglanti().bagli());
        QVERIFY(!form.bordroedit()->isEnabled());
        QVERIFY(form.durum()->text().contains(QStringLiteral("no_such_payroll")));
        form.BitBtn3()->click();
        QVERIFY(Messages::takeShown().isEmpty());
        // The file still names the fixture's database, not the name typed into the box, because
        // the failed connection leaves nothing to save.
        QCOMPARE(ayar(QStringLiteral("database")), m_pdks->db().name());
    }

    // Connected, the field and day are chosen from payroll and kept on closing, in the
    // file and in the settings the program holds; the connection ends with the window.
    void connectChooseAndClose()
    {
        baslat(QStringLiteral("bordroalani=199\naktarilacakgun=30\n"));
        Tpdksayarform form(*m_datalar, *m_ini, m_hesap.get());
        form.show();
        form.BitBtn1()->click();
        QVERIFY(form.baglanti().bagli());
        QVERIFY(form.bordroedit()->isEnabled());
        // The three fields added in initTestCase; the preselected one is 199 from the settings.
        QCOMPARE(form.bordroedit()->count(), 3);
        QCOMPARE(form.bordroedit()->currentText(), QStringLiteral("Tuvalet Süre Aşımı Kesintisi"));
        form.bordroedit()->setCurrentIndex(form.bordroedit()->findData(150));
        form.gunedit()->setValue(15);
        form.BitBtn3()->click();
        QVERIFY(!form.baglanti().bagli());
        QCOMPARE(ayar(QStringLiteral("bordroalani")), QStringLiteral("150"));
        QCOMPARE(ayar(QStringLiteral("aktarilacakgun")), QStringLiteral("15"));
        QCOMPARE(m_datalar->ayarlar().bordroAlani, QStringLiteral("150"));
        QCOMPARE(m_datalar->ayarlar().aktarilacakGun, QStringLiteral("15"));
        // A setting the window did not change is written back unchanged.
        QCOMPARE(ayar(QStringLiteral("port")), QString::number(m_pdks->db().params().port)); // kept
    }

    void transferOutcomes_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("answer"); // to the question before posting; empty: none asked
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("shown"); // in the last box
        QTest::addColumn<bool>("emptied");  // the start date's box emptied by the user
        // Columns: settings, refuse, answer, done, shown, emptied; "shown" is the text expected in
        // the last box.
        QTest::newRow("written") << "" << false << "yes" << true << kesintiaktarimi::kAktarildi << false;
        QTest::newRow("declined") << "" << false << "no" << false << kesintiaktarimi::kSoru << false;
        QTest::newRow("no start date") << "" << false << "" << false << kesintiaktarimi::kTarihYok << true;
        QTest::newRow("payroll unreachable") << "database=no_such_payroll\n"
                                             << false << "" << false << PdksBaglantisi::kBaglantiYok << false;
        QTest::newRow("field payroll lacks") << "bordroalani=198\n"
                                             << false << "" << false << kesintiaktarimi::kBordroYok << false;
        // A trigger rejects the insert, and its SQL message text must reach the user.
        QTest::newRow("payroll refuses the advance") << "" << true << "yes" << false << "bordro kapalı" << false;
    }
    // What will be posted is shown and asked before payroll is touched; however a
    // transfer ends, the window is usable again and the progress window gone.
    void transferOutcomes()
    {
        QFETCH(QString, settings);
        QFETCH(bool, refuse);
        QFETCH(QString, answer);
        QFETCH(bool, done);
        QFETCH(QString, shown);
        QFETCH(bool, emptied);
        baslat(settings);
        // The system side gets one person with card 00101 whose 10:00–10:15 visit on 2010-02-15
        // falls in the deduction window, giving the 10,00 TL posted below.
        m_db->clear();
        DeductionFixture d(m_db->session());
        d.window(1, 2, "00:00", "23:59", "00:05", 0);
        d.plan(1, "2010-02-15", 1);
        d.person(1, "00101", "1", "60");
        d.visit(1, "2010-02-15", "10:00", "10:15");
        m_pdks->s().exec(QStringLiteral("delete from personel_kartlari"));
        m_pdks->s().exec(QStringLiteral("delete from personel_avans"));
        // Also dropped here because a failed comparison returns before the drop at the end, which
        // would leave the trigger refusing later rows.
        m_pdks->s().exec(QStringLiteral("drop trigger if exists reddet"));
        m_pdks->kart(501, "00101");
        // An existing 4.00 advance for the same card, date and field shows whether posting
        // replaces it or adds a row.
        m_pdks->avans(501, "2010-02-28", "4.00", 199);
        if (refuse)
            m_pdks->s().exec(QStringLiteral("create trigger reddet before insert on personel_avans for each row "
                                            "signal sqlstate '45000' set message_text = 'bordro kapalı'"));

        Tpdksayarform ayar(*m_datalar, *m_ini, m_hesap.get());
        Tkesintiaktarform form(*m_datalar, ayar.baglanti(), m_hesap.get());
        form.show();
        form.tumpersonel()->setChecked(true);
        QVERIFY(!form.personelsec()->isEnabled());
        form.tarihinden()->setTarih(QDate(2010, 2, 15));
        form.tarihine()->setTarih(QDate(2010, 2, 16));
        if (emptied) {
            form.tarihinden()->setFocus();
            form.tarihinden()->selectAll();
            // Deleting the selected text leaves the start date box empty, which must stop the
            // transfer before any question.
            QTest::keyClick(form.tarihinden(), Qt::Key_Delete);
        }
        if (!answer.isEmpty())
            Messages::queueAnswer(answer == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No);
        // Returns true only when the deductions were written.
        QCOMPARE(form.BitBtn3Click(), done);
        // A queued answer must be used, so the question was asked exactly in the rows that expect
        // it.
        QCOMPARE(Messages::queuedAnswers(), 0);
        QCOMPARE(form.idlistesi(), QStringLiteral("(\"1\")"));
        const QStringList kutular = Messages::takeShown();
        // Yes gives the question and then the result; every other outcome shows a single box.
        QCOMPARE(kutular.size(), answer == QLatin1String("yes") ? 2 : 1);
        if (!answer.isEmpty())
            QCOMPARE(kutular.first(), QStringLiteral("Aktarım tarihi: 28.02.2010\n"
                                                     "Bordro alanı: 199 Tuvalet Süre Aşımı Kesintisi\n"
                                                     "Yazılacak: 1 kişi, toplam 10,00 TL\n"
                                                     "    00101 Ad Soyad: 10,00\n\n")
                                          + kesintiaktarimi::kSoru);
        QVERIFY2(kutular.last().contains(shown), qPrintable(kutular.last()));
        QVERIFY(form.isEnabled());
        // The progress window is hidden again whatever the outcome; its title shows it was used
        // only in rows that got as far as the question.
        QVERIFY(!m_hesap->isVisible());
        if (!answer.isEmpty())
            QCOMPARE(m_hesap->windowTitle(), QStringLiteral("Kesintiler Aktarılıyor..."));
        // The window closes only after a successful transfer.
        QCOMPARE(form.isVisible(), !done);
        // The settings window's connection is closed again after the transfer.
        QVERIFY(!ayar.baglanti().bagli());
        // On success the single row holds 10.00, replacing the old 4.00 rather than adding to it;
        // otherwise it is untouched.
        QCOMPARE(m_pdks->avanslar(), QStringList{done ? "501|2010-02-28|10.00|199" : "501|2010-02-28|4.00|199"});
        // Leaves payroll accepting inserts for the next row and test.
        m_pdks->s().exec(QStringLiteral("drop trigger if exists reddet"));
    }

    // The synchronisation needs no window of its own: it runs with the settings'
    // connection, shows its progress, and the personnel list shows the new cards.
    void synchronise()
    {
        baslat();
        m_db->clear();
        m_pdks->s().exec(QStringLiteral("delete from personel_kartlari"));
        m_pdks->kart(509, "00109", "Yusuf", "Korkmaz");
        {
            Tpdksayarform form(*m_datalar, *m_ini, m_hesap.get());
            m_datalar->personeltable()->refresh();
            // The system has no cards yet, so the one row afterwards is card 00109 from payroll.
            QCOMPARE(m_datalar->personeltable()->rowCount(), 0);
            QVERIFY(form.personelesitle(&form));
            QCOMPARE(m_datalar->personeltable()->rowCount(), 1);
            QCOMPARE(m_hesap->windowTitle(), QStringLiteral("Personeller PDKS ile eşitleniyor..."));
            QVERIFY(!m_hesap->isVisible());
            QVERIFY(!form.baglanti().bagli());
            // The card came without group or wage: said at the end, not left in silence.
            const QStringList kutular = Messages::takeShown();
            QCOMPARE(kutular.size(), 1);
            QVERIFY2(kutular.first().startsWith(QStringLiteral("PDKS'deki 1 karttan 1 kart eklendi.")),
                     qPrintable(kutular.first()));
            QVERIFY2(kutular.first().contains(QStringLiteral("00109 Yusuf Korkmaz (grubu yok, saatlik ücreti yok)")),
                     qPrintable(kutular.first()));
        }
        baslat(QStringLiteral("database=no_such_payroll\n"));
        Tpdksayarform kopuk(*m_datalar, *m_ini, m_hesap.get());
        // Returns false when payroll cannot be reached, and the only box is the connection failure
        // text.
        QVERIFY(!kopuk.personelesitle(&kopuk));
        QCOMPARE(Messages::takeShown(), QStringList{PdksBaglantisi::kBaglantiYok});
    }
};

// The full application object is needed because these tests create and show windows.
QTEST_MAIN(TestPdksFormlari)
#include "tst_pdksformlari.moc"
