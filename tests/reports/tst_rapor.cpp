/*
 * Tests the report layer directly through Rapor's check, limit parsing, caption and hazirla,
 * against a test database that init empties before each test. calistir builds a request from ISO
 * date strings and the limit text, then runs hazirla with the same deduction settings each time.
 * raporSatirlari flattens the result into strings: G0 and G1 are group headings at their depth, R
 * is a data row, S a group footer and T the table footer, with the columns joined by "|". ikiKisi
 * lays down the common window, the plans and two cards, and each test adds its own visits. The
 * last two tests cover a progress callback that stops a run and the lock a run shares with the
 * deduction calculation.
 */
#include "deductionfixture.h"
#include "deductionreport.h"
#include "rapor.h"
#include "raporsatirlari.h"
#include "testdatabase.h"

#include <QtTest>

// The four reports run against a database: their checks, rows, groups and footers.
class TestRapor : public QObject
{
    Q_OBJECT
private:
    // One database for the object; init clears it, so no test sees another's rows.
    TestDatabase m_db;
    const DeductionSettings m_ayarlar{20, false};

    // The limit goes in as text so that hazirla parses it itself; by default the limit is "0" and
    // only card-days over it are kept.
    RaporTablosu calistir(RaporTuru tur, const QString &secim, const QString &from, const QString &to,
                          const QString &limit = QStringLiteral("0"), bool sadeceAsanlar = true)
    {
        RaporIstegi i;
        i.tur = tur;
        i.secim = secim;
        // An empty string gives a null date, which the checks treat as a missing date.
        i.tarihinden = QDate::fromString(from, Qt::ISODate);
        i.tarihine = QDate::fromString(to, Qt::ISODate);
        i.limit = limit;
        i.sadeceLimitiAsanlar = sadeceAsanlar;
        // Passes no progress callback, unlike stoppedRunShowsNothing.
        return Rapor::hazirla(m_db.session(), m_ayarlar, i);
    }

    // Two cards of the same name in group 1, a window of 5 minutes' time the whole day.
    DeductionFixture ikiKisi()
    {
        DeductionFixture d(m_db.session());
        d.window(1, 2, "00:00", "23:59", "00:05", 0);
        for (const char *gun : {"2026-03-02", "2026-03-03"})
            d.plan(1, QString::fromLatin1(gun), 1);
        // The rates are per hour: card 4 at 60 pays 1,00 a counted minute, and card 7 at 90 pays
        // 1,50.
        d.person(4, "0000000004", "1", "60");
        d.person(7, "0000000007", "1", "90");
        // Returned by value; its rows are already in the database, so a caller may drop the
        // result.
        return d;
    }

private Q_SLOTS:
    // The tests that need them re-create the cards and plans through ikiKisi.
    void init() { m_db.clear(); }

    void checks_data()
    {
        QTest::addColumn<int>("tur");
        QTest::addColumn<QString>("secim");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("denetim");
        using D = Rapor::Denetim;
        // Kinds 0, 1, 2 and 10 are detailed, general, entries and the personnel list. An empty
        // selection is refused for each of them even when the dates are valid.
        for (int tur : {0, 1, 2, 10})
            QTest::addRow("kind %d, nothing chosen", tur) << tur << ""
                                                          << "2026-03-01"
                                                          << "2026-03-31" << int(D::SecimYok);
        // The personnel list skips the date checks: it passes with no dates here and with reversed
        // dates in the next row.
        QTest::newRow("personnel list without dates") << 10 << "Tümü"
                                                      << ""
                                                      << "" << int(D::Calistir);
        // A selection is a parenthesised, comma-separated list of quoted card ids.
        QTest::newRow("personnel list, dates reversed") << 10 << "(\"4\")"
                                                        << "2026-03-31"
                                                        << "2026-03-01" << int(D::Calistir);
        // Every dated kind needs both ends; either one missing gives TarihYok.
        for (int tur : {0, 1, 2}) {
            QTest::addRow("kind %d, no start", tur) << tur << "Tümü"
                                                    << ""
                                                    << "2026-03-31" << int(D::TarihYok);
            QTest::addRow("kind %d, no end", tur) << tur << "Tümü"
                                                  << "2026-03-01"
                                                  << "" << int(D::TarihYok);
        }
        QTest::newRow("end before start") << 0 << "Tümü"
                                          << "2026-03-02"
                                          << "2026-03-01" << int(D::TarihTers);
        // A period of one day, start equal to end, is allowed.
        QTest::newRow("one day") << 2 << "(\"4\")"
                                 << "2026-03-02"
                                 << "2026-03-02" << int(D::Calistir);
    }

    void checks()
    {
        QFETCH(int, tur);
        QFETCH(QString, secim);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, denetim);
        RaporIstegi i;
        i.tur = RaporTuru(tur);
        i.secim = secim;
        i.tarihinden = QDate::fromString(from, Qt::ISODate);
        i.tarihine = QDate::fromString(to, Qt::ISODate);
        // denetle needs no database; only the request's fields decide the result.
        QCOMPARE(int(Rapor::denetle(i)), denetim);
    }

    void limitText_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<int>("limit");
        QTest::newRow("number") << "3" << 3;
        // Surrounding blanks are trimmed before parsing.
        QTest::newRow("blanks around") << " 4 " << 4;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("a word") << "üç" << 0;
        // A fraction, even with the Turkish decimal comma, is not a whole number and falls back to
        // 0.
        QTest::newRow("a fraction") << "3,5" << 0;
        QTest::newRow("digits and letters") << "3a" << 0;
    }

    void limitText()
    {
        QFETCH(QString, metin);
        QFETCH(int, limit);
        QCOMPARE(Rapor::limit(metin), limit);
    }

    void captionNamesThePeriodInTurkish()
    {
        RaporIstegi i;
        i.tur = RaporTuru::Ayrintili;
        i.tarihinden = QDate(2026, 3, 2);
        i.tarihine = QDate(2026, 3, 8);
        // Each date is written as dd.MM.yyyy with its Turkish weekday; 2 March 2026 is a Monday.
        QCOMPARE(Rapor::aciklama(i), QStringLiteral("02.03.2026 Pazartesi ile 08.03.2026 Pazar tarihleri arasındaki "
                                                    "Ayrıntılı Kesinti Raporu"));
        // The same request is reused with only the kind changed; the personnel list's caption
        // leaves the period out.
        i.tur = RaporTuru::PersonelListesi;
        QCOMPARE(Rapor::aciklama(i), QStringLiteral("Personel Listesi"));
    }

    // Grouped by name, then by card: two cards of one name are two groups under it; a
    // card without visits has no rows and its totals go to zero.
    void detailedGroupsAndFooters()
    {
        DeductionFixture d = ikiKisi();
        // Card 12 has no visits in the period, so no group of its own appears.
        d.person(12, "0000000012", "1", "60");
        d.visit(4, "2026-03-02", "10:00", "10:15");
        d.visit(7, "2026-03-02", "10:00", "10:12");
        d.visit(7, "2026-03-03", "08:00", "09:10");
        m_db.session().exec(QStringLiteral("update personel_kartlari set adi=\"Zeki\", soyadi=\"Ak\" where id=12"));
        const RaporTablosu t = calistir(RaporTuru::Ayrintili, "(\"4\",\"7\",\"12\")", "2026-03-02", "2026-03-03");
        // Card 4's 15 minutes less the free 5 give 00:10 and 10,00. Card 7's footer sums 7 + 65 =
        // 72 minutes, 01:12, and 10,50 + 97,50 = 108,00. The name's footer adds the two cards: 10
        // + 72 = 82 minutes, 01:22, and 118,00.
        QCOMPARE(raporSatirlari(t), (QStringList{
                                        "G0 Adı Soyadı : Ad Soyad",
                                        "G1 Kart No : 0000000004",
                                        "R 02.03.2026|10:00|10:15|00:10|10,00",
                                        "S |||Toplam: 00:10|Toplam: 10,00",
                                        "G1 Kart No : 0000000007",
                                        "R 02.03.2026|10:00|10:12|00:07|10,50",
                                        "R 03.03.2026|08:00|09:10|01:05|97,50",
                                        "S |||Toplam: 01:12|Toplam: 108,00",
                                        "S |||Toplam: 01:22|Toplam: 118,00",
                                    }));
        // The title names only the kind; the caption with the period comes from Rapor::aciklama.
        QCOMPARE(t.baslik, QStringLiteral("Ayrıntılı Kesinti Raporu"));
        // Reads back card 12's stored duration and amount.
        QCOMPARE(d.card(12), QStringLiteral("00:00:00|0.00"));
    }

    // The footer's hours are not a time of day: they pass 24.
    void detailedFooterPassesADay()
    {
        DeductionFixture d = ikiKisi();
        d.visit(4, "2026-03-02", "00:00", "23:00");
        d.visit(4, "2026-03-03", "00:00", "23:00");
        const QStringList satirlar = raporSatirlari(calistir(RaporTuru::Ayrintili, "Tümü", "2026-03-02", "2026-03-03"));
        // Each 23-hour visit less 5 free minutes counts 22:55, so two of them make 45:50; at 60 an
        // hour the 2750 minutes cost 2750,00.
        QCOMPARE(satirlar.last(), QStringLiteral("S |||Toplam: 45:50|Toplam: 2750,00"));
    }

    // One row per card with visits in the period: the counted minutes summed as hours
    // (whole hours, beyond 24) and minutes (always two digits); the footer row sums them.
    void generalHoursAndMinutes_data()
    {
        QTest::addColumn<QList<int>>("dakikalar"); // counted minutes of each visit, one visit a day
        QTest::addColumn<QString>("sure");
        QTest::newRow("minutes only") << QList<int>{5} << "0:05";
        QTest::newRow("an hour and a half is not two") << QList<int>{90} << "1:30";
        QTest::newRow("minutes below ten") << QList<int>{60, 5} << "1:05";
        // Twelve visits of 120 minutes make 24 hours; with 65 minutes more the total is 25:05.
        QTest::newRow("beyond a day") << QList<int>(12, 120) + QList<int>{65} << "25:05";
        // 4 × 540 + 99 = 2259 minutes, which is 37 hours and 39 minutes.
        QTest::newRow("visits beyond a byte's minutes") << QList<int>(4, 540) + QList<int>{99} << "37:39";
    }

    void generalHoursAndMinutes()
    {
        QFETCH(QList<int>, dakikalar);
        QFETCH(QString, sure);
        DeductionFixture d(m_db.session());
        // With no free minutes, the counted minutes equal each visit's length.
        d.window(1, 2, "00:00", "23:59", "00:00", 0);
        d.person(4, "0000000004", "1", "60");
        d.person(7, "0000000007", "1", "60"); // no visits: no row
        // Visits fall on consecutive planned days from 1 March; the longest list has 13 entries,
        // so all of them stay inside March.
        QDate gun(2026, 3, 1);
        for (int dk : dakikalar) {
            d.plan(1, gun.toString(Qt::ISODate), 1);
            d.visit(4, gun.toString(Qt::ISODate), "08:00", QTime(8, 0).addSecs(dk * 60).toString("hh:mm"));
            gun = gun.addDays(1);
        }
        // At 60 an hour the amount in money equals the total of minutes.
        int toplam = 0;
        for (int dk : dakikalar)
            toplam += dk;
        const RaporTablosu t = calistir(RaporTuru::Genel, "Tümü", "2026-03-01", "2026-03-31");
        const QLocale tr(QLocale::Turkish);
        // The Turkish locale writes the decimal comma, so 65 minutes gives 65,00.
        const QString tutar = tr.toString(toplam * 1.0, 'f', 2);
        // Card 4's row and the table footer carry the same values, since card 4 is the only card
        // with visits.
        QCOMPARE(raporSatirlari(t), (QStringList{QStringLiteral("R 0000000004|Ad Soyad|%1|%2").arg(sure, tutar),
                                                 QStringLiteral("T |Toplam:|%1|%2").arg(sure, tutar)}));
    }

    void entriesAgainstTheLimit_data()
    {
        QTest::addColumn<QString>("secim");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("sadeceAsanlar");
        QTest::addColumn<QStringList>("satirlar");
        // Card 4 has 5 entries on 03.02, 2 over the limit. Card 7's 3 allowed entries are not over
        // it, and neither are card 4's 2 entries on 03.03, so both are left out.
        QTest::newRow("limit 3, only those over it")
            << "Tümü"
            << "3" << true
            << QStringList{"G0 Tarih : 02.03.2026", "R 0000000004|Ad Soyad|5|2", "S ||Toplam: 5|Limit Aşımı Toplamı: 2",
                           "T |Toplam:|5|2"};
        // Every card-day with entries is listed, with 0 over where it stays within the limit. The
        // table footer sums 5 + 3 + 2 = 10 entries.
        QTest::newRow("limit 3, every day with entries") << "Tümü"
                                                         << "3" << false
                                                         << QStringList{"G0 Tarih : 02.03.2026",
                                                                        "R 0000000004|Ad Soyad|5|2",
                                                                        "R 0000000007|Ad Soyad|3|0",
                                                                        "S ||Toplam: 8|Limit Aşımı Toplamı: 2",
                                                                        "G0 Tarih : 03.03.2026",
                                                                        "R 0000000004|Ad Soyad|2|0",
                                                                        "S ||Toplam: 2|Limit Aşımı Toplamı: 0",
                                                                        "T |Toplam:|10|2"};
        // A limit of 0 makes every entry an excess.
        QTest::newRow("a limit that is no number is 0") << "Tümü"
                                                        << "üç" << true
                                                        << QStringList{"G0 Tarih : 02.03.2026",
                                                                       "R 0000000004|Ad Soyad|5|5",
                                                                       "R 0000000007|Ad Soyad|3|3",
                                                                       "S ||Toplam: 8|Limit Aşımı Toplamı: 8",
                                                                       "G0 Tarih : 03.03.2026",
                                                                       "R 0000000004|Ad Soyad|2|2",
                                                                       "S ||Toplam: 2|Limit Aşımı Toplamı: 2",
                                                                       "T |Toplam:|10|10"};
        // The selection keeps only card 7's row, and the footers sum that row alone.
        QTest::newRow("one card chosen") << "(\"7\")"
                                         << "3" << false
                                         << QStringList{"G0 Tarih : 02.03.2026", "R 0000000007|Ad Soyad|3|0",
                                                        "S ||Toplam: 3|Limit Aşımı Toplamı: 0", "T |Toplam:|3|0"};
        // No card-day passes 9, so no group remains. The footer's entry total is 0, which shows
        // that it sums only the rows kept.
        QTest::newRow("nothing over the limit") << "Tümü"
                                                << "9" << true << QStringList{"T |Toplam:|0|0"};
    }

    // Allowed entries per card and day; refused ones and days outside the period do
    // not count.
    void entriesAgainstTheLimit()
    {
        QFETCH(QString, secim);
        QFETCH(QString, limit);
        QFETCH(bool, sadeceAsanlar);
        QFETCH(QStringList, satirlar);
        DeductionFixture d = ikiKisi();
        for (int i = 0; i < 5; ++i)
            d.visit(4, "2026-03-02", QStringLiteral("1%1:00").arg(i), QStringLiteral("1%1:05").arg(i));
        d.visit(4, "2026-03-03", "10:00", "10:05");
        d.visit(4, "2026-03-03", "11:00", "11:05");
        // 04.03 lies outside the period and is not counted.
        d.visit(4, "2026-03-04", "11:00", "11:05");
        for (int i = 0; i < 3; ++i)
            d.visit(7, "2026-03-02", QStringLiteral("0%1:00").arg(i), QStringLiteral("0%1:05").arg(i));
        // A visit with no exit and a last argument of 0; the expected rows keep card 7 at 3
        // entries, so it does not count.
        d.visit(7, "2026-03-02", "09:00", "", 0);
        const RaporTablosu t
            = calistir(RaporTuru::GirisSayilari, secim, "2026-03-02", "2026-03-03", limit, sadeceAsanlar);
        QCOMPARE(raporSatirlari(t), satirlar);
    }

    void personnelList_data()
    {
        QTest::addColumn<QString>("secim");
        QTest::addColumn<QStringList>("satirlar");
        QTest::newRow("all") << "Tümü"
                             << QStringList{"R 0000000004|Ad Soyad|Zentravo \"A.Ş.\"|Üretim|Dokuma",
                                            "R 0000000007|Ad Soyad|||", "T |||Toplam:|2"};
        QTest::newRow("chosen") << "(\"7\")" << QStringList{"R 0000000007|Ad Soyad|||", "T |||Toplam:|1"};
    }

    void personnelList()
    {
        QFETCH(QString, secim);
        QFETCH(QStringList, satirlar);
        DeductionFixture d(m_db.session());
        // Card 7 is inserted before card 4, yet the rows come out in card-number order.
        d.person(7, "0000000007", "1", "60");
        d.person(4, "0000000004", "1", "60");
        m_db.session().exec(
            QStringLiteral("insert into kodlar_sirket (id, aciklama) values (1, 'Zentravo \"A.Ş.\"');"
                           "insert into kodlar_departman (id, aciklama) values (2, 'Üretim');"
                           "insert into kodlar_bolum (id, aciklama) values (3, 'Dokuma');"
                           "update personel_kartlari set sirket_kod=1, departman_kod=2, bolum_kod=3 where id=4"));
        // Empty date strings give null dates, which this kind does not check.
        QCOMPARE(raporSatirlari(calistir(RaporTuru::PersonelListesi, secim, "", "")), satirlar);
    }

    // A deduction run stopped between persons shows nothing, and says so.
    void stoppedRunShowsNothing()
    {
        DeductionFixture d = ikiKisi();
        d.visit(4, "2026-03-02", "10:00", "10:15");
        d.visit(7, "2026-03-02", "10:00", "10:12");
        RaporIstegi i;
        i.tur = RaporTuru::Genel;
        i.secim = Rapor::kTumu;
        i.tarihinden = i.tarihine = QDate(2026, 3, 2);
        QList<QPair<int, int>> cagrilar;
        // The callback is called with the persons done so far and the total. Returning false on
        // the second call, at 1 of 2, stops the run.
        const RaporTablosu t = Rapor::hazirla(m_db.session(), m_ayarlar, i, [&](int done, int count) {
            cagrilar << qMakePair(done, count);
            return done < 1;
        });
        QVERIFY(t.durduruldu);
        // A stopped run keeps no rows at all, not even those of the first person.
        QCOMPARE(t.satirlar.size(), 0);
        QCOMPARE(cagrilar, (QList<QPair<int, int>>{{0, 2}, {1, 2}}));
    }

    // The result table is rebuilt only by one run at a time: the entry counts too.
    void busyWhileAnotherRunGoesOn_data()
    {
        QTest::addColumn<int>("tur");
        QTest::newRow("detailed") << 0;
        QTest::newRow("entries") << 2;
    }

    void busyWhileAnotherRunGoesOn()
    {
        QFETCH(int, tur);
        // The fixture is dropped, but its rows stay in the database.
        ikiKisi();
        const DeductionRunLock baskasi(m_db.session());
        // While another holder has the run lock, hazirla throws for these kinds instead of waiting
        // or rebuilding the table.
        QVERIFY_THROWS_EXCEPTION(DeductionsBusy, calistir(RaporTuru(tur), "Tümü", "2026-03-02", "2026-03-03"));
    }
};

QTEST_GUILESS_MAIN(TestRapor)
#include "tst_rapor.moc"
