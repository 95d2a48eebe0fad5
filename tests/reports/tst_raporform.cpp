/*
 * Drives the report window through its widgets. The window, the progress window and the form
 * environment are built once, while init refills the database, closes the window with reject,
 * empties both date boxes and drops the messages shown earlier. The window learns its kind from
 * the lambda it was given, which reads m_tur, so ac sets m_tur and re-shows the window. Message
 * boxes and file dialogs are replaced by queues: Messages::takeShown returns and clears what was
 * shown, FileDialogs::queueAnswer supplies the next save name, and cleanup fails if a queued
 * answer was left unused.
 */
#include "deductionfixture.h"
#include "filedialogs.h"
#include "formortami.h"
#include "hesapform.h"
#include "messages.h"
#include "rapor.h"
#include "raporform.h"
#include "rapormodeli.h"
#include "tarihkutusu.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

// The report window: what each kind shows, the checks and warnings of "Rapor Çıkar",
// the selection, stopping the deduction run, and the export.
class TestRaporform : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;
    FormOrtami m_ortam;
    std::unique_ptr<Tdatalar> m_datalar;
    std::unique_ptr<Thesapform> m_hesap;
    std::unique_ptr<Traporform> m_form;
    // The kind the window reads when shown; ac changes it.
    int m_tur = 2;

    void ac(int tur)
    {
        m_tur = tur;
        // Hiding first makes show run again even when the window is already open.
        m_form->hide();
        m_form->show();
    }
    void tarihler(const QDate &from, const QDate &to)
    {
        m_form->tarihinden()->setTarih(from);
        m_form->tarihine()->setTarih(to);
    }
    QStringList basliklar() const
    {
        QStringList out;
        for (int c = 0; c < m_form->RaporGrid()->model()->columnCount(); ++c)
            out << m_form->RaporGrid()->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Buttons are found by object name; a renamed button makes findChild return null here.
    void raporCikar() { m_form->findChild<QPushButton *>(QStringLiteral("raporcikar_buton"))->click(); }
    void aktar() { m_form->findChild<QPushButton *>(QStringLiteral("cxButton1"))->click(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_datalar = m_ortam.baslat(m_db);
        m_hesap = std::make_unique<Thesapform>();
        // The form gets a reference to the data and a pointer to the progress window, so both must
        // outlive it.
        m_form = std::make_unique<Traporform>(*m_datalar, m_hesap.get(), [this] { return m_tur; });
    }
    void cleanupTestCase()
    {
        // The form goes first, while the data and the progress window it points to still exist.
        m_form.reset();
        m_hesap.reset();
        m_datalar.reset();
    }
    void init()
    {
        m_db.clear();
        DeductionFixture d(m_db.session());
        // One planned day, 03.02, and two cards at 60 an hour whose visits count 10 and 7 minutes.
        d.window(1, 2, "00:00", "23:59", "00:05", 0);
        d.plan(1, "2026-03-02", 1);
        d.person(4, "0000000004", "1", "60");
        d.person(7, "0000000007", "1", "60");
        d.visit(4, "2026-03-02", "10:00", "10:15");
        d.visit(7, "2026-03-02", "10:00", "10:12");
        // Closing forgets the choice and the "Tüm Personel" box left by the previous test.
        m_form->reject();
        tarihler({}, {});
        // Drops the messages of earlier tests so each test sees only its own.
        Messages::takeShown();
    }
    // An answer left in the queue would be taken by a later test's dialog.
    void cleanup() { QCOMPARE(Messages::queuedAnswers(), 0); }

    void kindSetsColumnsAndBoxes_data()
    {
        QTest::addColumn<int>("tur");
        QTest::addColumn<bool>("tarih");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<QStringList>("sutunlar");
        QTest::addColumn<QString>("aciklama");
        QTest::newRow("detailed") << 0 << true << false
                                  << QStringList{"Tarih", "Giriş Saati", "Çıkış Saati", "Süre Aşımı", "Kesinti"}
                                  << "Ayrıntılı Kesinti Raporu";
        QTest::newRow("general") << 1 << true << false << QStringList{"Kart No", "Adı Soyadı", "Süre Aşımı", "Kesinti"}
                                 << "Genel Bazda Kesinti Raporu";
        QTest::newRow("entries") << 2 << true << true
                                 << QStringList{"Kart No", "Adı Soyadı", "Miktar", "Limit Aşım Miktarı"}
                                 << "Personelin Günlük Giriş Sayıları";
        // The personnel list hides the date group as well as the limit group.
        QTest::newRow("personnel") << 10 << false << false
                                   << QStringList{"Kart No", "Adı Soyadı", "Şirket", "Departman", "Bölüm"}
                                   << "Personel Listesi";
    }

    void kindSetsColumnsAndBoxes()
    {
        QFETCH(int, tur);
        QFETCH(bool, tarih);
        QFETCH(bool, limit);
        QFETCH(QStringList, sutunlar);
        QFETCH(QString, aciklama);
        ac(tur);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Raporlar"));
        QCOMPARE(m_form->TarihGrup()->isVisible(), tarih);
        QCOMPARE(m_form->LimitGrup()->isVisible(), limit);
        QCOMPARE(basliklar(), sutunlar);
        QCOMPARE(m_form->aciklama()->text(), aciklama);
        // Each opening starts with a limit of "0" and the limit box checked.
        QCOMPARE(m_form->LimitEdit()->text(), QStringLiteral("0"));
        QVERIFY(m_form->LimitKontrolBox()->isChecked());
    }

    void checksOfRaporCikar_data()
    {
        QTest::addColumn<int>("tur");
        QTest::addColumn<bool>("tumu");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("uyarilar");
        QTest::addColumn<int>("satirlar");
        const QDate d1(2026, 3, 2), d0(2026, 3, 1);
        for (int tur : {0, 1, 2, 10})
            QTest::addRow("kind %d, nothing chosen", tur)
                << tur << false << d0 << d1 << QStringList{Rapor::kSecimYok} << 0;
        QTest::newRow("personnel list without dates") << 10 << true << QDate() << QDate() << QStringList{} << 2;
        for (int tur : {0, 1, 2})
            QTest::addRow("kind %d without dates", tur)
                << tur << true << d0 << QDate() << QStringList{Rapor::kTarihYok} << 0;
        // Rapor::denetle gives TarihTers for reversed dates, yet the form shows no warning and
        // runs nothing.
        QTest::newRow("end before start: nothing, silently") << 1 << true << d1 << d0 << QStringList{} << 0;
        // Both cards have a visit on 03.02, so there are two rows.
        QTest::newRow("general") << 1 << true << d0 << d1 << QStringList{} << 2;
    }

    void checksOfRaporCikar()
    {
        QFETCH(int, tur);
        QFETCH(bool, tumu);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, uyarilar);
        QFETCH(int, satirlar);
        ac(tur);
        m_form->tumpersonel()->setChecked(tumu);
        tarihler(from, to);
        raporCikar();
        QCOMPARE(Messages::takeShown(), uyarilar);
        QCOMPARE(m_form->tablo().veriSatiriSayisi(), satirlar);
    }

    // The entry limit is a whole number; anything else is refused with a message and no
    // report runs on a limit that was not typed.
    void limitIsAWholeNumber_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("uyari");
        QTest::newRow("a fraction") << "2,5"
                                    << "\"Giriş Limit\" bir tam sayı olmalıdır.";
        QTest::newRow("letters")
            << "iki"
            << "\"Giriş Limit\" alanına yazılan \"iki\" bir sayı değil. Sayıyı 85,50 biçiminde yazınız.";
        QTest::newRow("below zero") << "-1"
                                    << "\"Giriş Limit\" 0 ile 4294967295 arasında bir tam sayı olmalıdır.";
    }
    void limitIsAWholeNumber()
    {
        QFETCH(QString, limit);
        QFETCH(QString, uyari);
        ac(2);
        m_form->tumpersonel()->setChecked(true);
        tarihler(QDate(2026, 3, 2), QDate(2026, 3, 2));
        m_form->LimitEdit()->setText(limit);
        raporCikar();
        QCOMPARE(Messages::takeShown(), QStringList{uyari});
        QCOMPARE(m_form->tablo().veriSatiriSayisi(), 0);
        m_form->LimitEdit()->setText(QStringLiteral("0")); // the window lasts the whole run
    }

    // "Tüm Personel" wins over a choice, and unchecking it forgets the choice.
    void tumPersonelOverAChoice()
    {
        ac(10);
        // Sets the choice directly, without the picker.
        m_form->setSecim(QStringLiteral("(\"7\")"));
        raporCikar();
        QCOMPARE(m_form->tablo().veriSatiriSayisi(), 1);
        m_form->tumpersonel()->setChecked(true);
        // While "Tüm Personel" is checked the picker is disabled.
        QVERIFY(!m_form->personelsec_buton()->isEnabled());
        raporCikar();
        QCOMPARE(m_form->tablo().veriSatiriSayisi(), 2);
        m_form->tumpersonel()->setChecked(false);
        QVERIFY(m_form->personelsec_buton()->isEnabled());
        // Unchecking clears the choice, so the next run warns that nothing is chosen.
        QCOMPARE(m_form->secim(), QString());
        raporCikar();
        QCOMPARE(Messages::takeShown(), QStringList{Rapor::kSecimYok});
        // Closing forgets the choice and "Tüm Personel".
        m_form->tumpersonel()->setChecked(true);
        m_form->reject();
        QVERIFY(!m_form->tumpersonel()->isChecked());
        ac(10);
        QCOMPARE(m_form->secim(), QString());
    }

    // "İptal" on the progress window stops the deduction run: the report says so and
    // shows no rows, and the window takes commands again.
    void iptalStopsTheRun()
    {
        ac(0);
        m_form->tumpersonel()->setChecked(true);
        tarihler(QDate(2026, 3, 2), QDate(2026, 3, 2));
        // The timer fires only once the run lets events through, so it clicks "İptal" on the
        // progress window while the run is going on.
        QTimer::singleShot(0, m_hesap.get(), [this] {
            for (QPushButton *b : m_hesap->findChildren<QPushButton *>()) {
                if (b->text() == QStringLiteral("İptal"))
                    b->click();
            }
        });
        raporCikar();
        QCOMPARE(Messages::takeShown(), QStringList{Rapor::kDurduruldu});
        QVERIFY(m_form->tablo().durduruldu);
        QCOMPARE(m_form->RaporGrid()->model()->rowCount(), 0);
        // The caption says the run was stopped, so the empty grid is not taken for an empty
        // period.
        QVERIFY(m_form->aciklama()->text().contains(QStringLiteral("durduruldu")));
        QVERIFY(!m_hesap->isVisible());
        // The progress window keeps its title after it is hidden.
        QCOMPARE(m_hesap->windowTitle(), QStringLiteral("Kesintiler Hesaplanıyor..."));

        // With no timer queued, the same request runs to the end.
        raporCikar();
        QCOMPARE(Messages::takeShown(), QStringList{});
        QCOMPARE(m_form->tablo().veriSatiriSayisi(), 2);
        QVERIFY(m_form->findChild<QPushButton *>(QStringLiteral("raporcikar_buton"))->isEnabled());
    }

    // A failed run ends with the error box; its progress window goes, the window takes
    // commands again, and the last report is not left on show as if it were this one.
    void failedRunLeavesNothingOnShow()
    {
        ac(0);
        m_form->tumpersonel()->setChecked(true);
        tarihler(QDate(2026, 3, 2), QDate(2026, 3, 2));
        raporCikar();
        QCOMPARE(m_form->tablo().veriSatiriSayisi(), 2);
        // Without the visits table the next run fails with a database error naming it.
        m_db.session().exec(QStringLiteral("rename table personel_giriscikis to giriscikis_yok"));
        raporCikar();
        // The table is renamed back before any check, since a failing QCOMPARE returns at once and
        // would leave it missing for later tests.
        m_db.session().exec(QStringLiteral("rename table giriscikis_yok to personel_giriscikis"));
        const QStringList kutular = Messages::takeShown();
        QCOMPARE(kutular.size(), 1);
        QVERIFY2(kutular.first().contains(QStringLiteral("personel_giriscikis")), qPrintable(kutular.first()));
        // The two rows of the earlier run are gone.
        QCOMPARE(m_form->tablo().veriSatiriSayisi(), 0);
        QVERIFY(!m_hesap->isVisible());
        QVERIFY(m_form->findChild<QPushButton *>(QStringLiteral("raporcikar_buton"))->isEnabled());
    }

    // Groups stand in the grid as headings with their rows and footer beneath, open.
    void gridShowsGroupsOpen()
    {
        ac(0);
        m_form->tumpersonel()->setChecked(true);
        tarihler(QDate(2026, 3, 2), QDate(2026, 3, 2));
        raporCikar();
        QAbstractItemModel *m = m_form->RaporGrid()->model();
        // Both cards carry the fixture's default name, so one name group holds both.
        QCOMPARE(m->rowCount(), 1); // one name
        const QModelIndex ad = m->index(0, 0);
        QCOMPARE(ad.data().toString(), QStringLiteral("Adı Soyadı : Ad Soyad"));
        QCOMPARE(m->rowCount(ad), 3); // two cards and the name's footer
        const QModelIndex kart = m->index(0, 0, ad);
        QCOMPARE(kart.data().toString(), QStringLiteral("Kart No : 0000000004"));
        // Column 4 is the deduction: 15 − 5 = 10 minutes at 60 an hour is 10,00. The row below it
        // is the card's footer.
        QCOMPARE(m->index(0, 4, kart).data().toString(), QStringLiteral("10,00"));
        QCOMPARE(m->index(1, 4, kart).data().toString(), QStringLiteral("Toplam: 10,00"));
        QVERIFY(m_form->RaporGrid()->isExpanded(ad));
        QVERIFY(m_form->RaporGrid()->isExpanded(kart));
        // Heading rows span every column.
        QVERIFY(m_form->RaporGrid()->isFirstColumnSpanned(0, {}));
    }

    // A date box starts empty, takes a date, and Delete on the whole date empties it.
    void dateBoxMayBeEmptied()
    {
        TarihKutusu kutu;
        // A new box holds a null date and shows blank text.
        QVERIFY(kutu.tarih().isNull());
        QCOMPARE(kutu.text().trimmed(), QString());
        kutu.setTarih(QDate(2026, 3, 2));
        QCOMPARE(kutu.text(), QStringLiteral("02.03.2026"));
        kutu.selectAll();
        QTest::keyClick(&kutu, Qt::Key_Delete);
        QVERIFY(kutu.tarih().isNull());
        QTest::keyClick(&kutu, Qt::Key_1); // typing into the empty box starts from today
        QCOMPARE(kutu.tarih().year(), QDate::currentDate().year());
    }

    void exportWritesTheChosenFile_data()
    {
        QTest::addColumn<bool>("rapor");
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("yazilan");
        QTest::newRow("empty grid: no dialog, nothing") << false << "bos.xlsx"
                                                        << "";
        QTest::newRow("dialog cancelled") << true << ""
                                          << "";
        QTest::newRow("no extension: a workbook") << true << "rapor"
                                                  << "rapor.xlsx";
        QTest::newRow("pdf") << true << "rapor.pdf"
                             << "rapor.pdf";
    }

    void exportWritesTheChosenFile()
    {
        QFETCH(bool, rapor);
        QFETCH(QString, ad);
        QFETCH(QString, yazilan);
        QTemporaryDir dir;
        ac(2);
        if (rapor) {
            m_form->tumpersonel()->setChecked(true);
            tarihler(QDate(2026, 3, 2), QDate(2026, 3, 2));
            // With the limit box unchecked, every card-day is listed: two rows.
            m_form->LimitKontrolBox()->setChecked(false);
            raporCikar();
            QCOMPARE(m_form->tablo().veriSatiriSayisi(), 2);
        }
        // The name is queued before the click, since the dialog takes it from the queue.
        FileDialogs::queueAnswer(ad.isEmpty() ? QString() : dir.filePath(ad));
        aktar();
        // Exactly the expected file, or none, is in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), yazilan.isEmpty() ? QStringList{} : QStringList{yazilan});
        if (!rapor)
            FileDialogs::saveFileName(nullptr, {}, {}, {}); // the queued name was not asked for
        QCOMPARE(Messages::takeShown(), QStringList{});
    }
};

// A full application, since the form and its dialogs are widgets.
QTEST_MAIN(TestRaporform)
#include "tst_raporform.moc"
