/*
 * Checks that explaining a pass, for a card at a terminal at the clock's time, returns the verdict
 * a real check gives together with text lines, and writes no row. Each case starts from one seeded
 * day for group 1. That day has two windows: 10:00–12:00 allowing 2 entries, with a break inside
 * it, and 13:00–15:00 allowing 15 minutes. It also holds person 1's closed 10:05–10:10 visit and
 * open 11:00 visit. yazilanlar snapshots the written tables before and after, and the fixed clock
 * sets the moment judged. The last two cases explain passes already in the log, each as of its own
 * time, through hareketiAcikla.
 */
#include "clock.h"
#include "gecisaciklamasi.h"
#include "testdatabase.h"

#include <QtTest>

// A pass explained: the engine's own judgement as a dry run, told fact by fact.
class TestGecisAciklamasi : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;
    // Starts at the moment of the "entries used up" row; explains sets it again for each row.
    FixedClock m_clock{QDateTime(QDate(2009, 6, 5), QTime(11, 30, 20))};
    SqlSession &s() { return m_db.session(); }

    // Every row of the tables a pass writes.
    QString yazilanlar()
    {
        QStringList out;
        for (const char *t : {"personel_giriscikis", "hareketler"}) {
            // Rows come in id order with each field as text joined by "|". Two snapshots are
            // therefore equal only if no row was added, removed or changed in either table.
            const SqlRows r = s().select(QStringLiteral("select * from %1 order by id").arg(QLatin1String(t)));
            for (const QVariantList &row : r.rows()) {
                QStringList f;
                for (const QVariant &v : row)
                    f << v.toString();
                out << f.join(u'|');
            }
        }
        return out.join(u'\n');
    }

private Q_SLOTS:
    void init()
    {
        // Every case starts from the same rows, so changes made by an earlier case do not carry
        // over.
        m_db.clear();
        // Person 3 names group 7, which is never inserted. Card 99999 and terminal 9 exist
        // nowhere, which the failure rows rely on. The open visit has exit time 00:00 and
        // cikisvarmi 0.
        s().exec(QStringLiteral(
            "insert into grup (id, aciklama) values (1, 'Üretim');"
            "insert into gun (id, aciklama) values (1, 'Hafta İçi');"
            "insert into plan (grup_id, tarih, gun_id) values (1, '2009-06-05', 1);"
            "insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values (1, '00001', 'Ali', 'Kaya', 1),"
            "(3, '00003', 'Can', 'Ak', 7);"
            "insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values (1, 'WC 1', 1, 2);"
            "insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) values "
            "(1, 1, '10:00', '12:00', '00:00', 2), (1, 2, '13:00', '15:00', '00:15', 0);"
            "insert into mola (gun_id, basla, bitis) values (1, '10:30', '10:45');"
            "insert into personel_giriscikis (personel_id, kartno, tarih, giris_saat, cikis_saat, giris_izin, kapi, "
            "cikisvarmi, mesaj) values (1, '00001', '2009-06-05', '10:05', '10:10', 1, 1, 1, 7), "
            "(1, '00001', '2009-06-05', '11:00', '00:00', 1, 1, 0, 7)"));
    }
    void cleanup()
    {
        // explains switches both tables' storage engine for each row; this sets them back to
        // InnoDB so the next case does not inherit MyISAM.
        for (const char *t : {"personel_giriscikis", "hareketler"})
            s().exec(QStringLiteral("alter table %1 engine=InnoDB").arg(QLatin1String(t)));
    }

    void explains_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kart");
        QTest::addColumn<int>("cihaz");
        QTest::addColumn<QTime>("saat");
        QTest::addColumn<int>("gecisdurum");
        QTest::addColumn<int>("durummesaj");
        QTest::addColumn<QStringList>("lines");
        // Every row runs once on each engine. MyISAM tables take no part in transactions, so
        // unchanged rows cannot be the result of a rollback.
        for (const char *engine : {"InnoDB", "MyISAM"}) {
            auto row = [&](const char *name) -> QTestData & {
                // The tag is "engine, name"; the engine fills the first column and the caller
                // appends the rest.
                return QTest::addRow("%s, %s", engine, name) << QString::fromLatin1(engine);
            };
            // The open visit of 11:00 is taken as ended and counts: 2 of 2.
            row("entries used up") << "00001" << 1 << QTime(11, 30, 20) << 2 << 1
                                   << QStringList{"Karar: Giriş - İzin Verilmedi - Giriş Hakkı Dolmuş",
                                                  "Kapı: WC 1 (1), giriş cihazı 1.",
                                                  "Kapı doluluğu: denetlenmiyor.",
                                                  "Personel: Ali Kaya (1), kart 00001.",
                                                  "Grup: Üretim (1).",
                                                  "Plan: 2009-06-05 tarihli satır, gün tipi Hafta İçi (1).",
                                                  "Pencere: 10:00-12:00, Giriş Sayısına Göre, 2 giriş.",
                                                  "Mola: şu an mola yok.",
                                                  "Açık kalan 1 ziyaret bu geçişle bitmiş sayıldı.",
                                                  "Kullanılan (bu geçişten önce): 2 giriş / 2 hak.",
                                                  "Yeniden giriş: bir sonraki pencerenin başında, saat 13:00."};
            // 10:40 falls inside the 10:30–10:45 break.
            row("during a break") << "00001" << 1 << QTime(10, 40) << 1 << 9
                                  << QStringList{"Pencere: 10:00-12:00, Giriş Sayısına Göre, 2 giriş.",
                                                 "Mola: 10:30-10:45; molada giriş serbest."};
            // 14:00 is inside the 13:00–15:00 time window, where no minutes have been used yet.
            row("by time, left") << "00001" << 1 << QTime(14, 0) << 1 << 7
                                 << QStringList{"Pencere: 13:00-15:00, Toplam Süreye Göre, 15 dakika.",
                                                "Kullanılan (bu geçişten önce): 0 dakika / 15 dakika."};
            // 12:30 lies between the two windows.
            row("no window now") << "00001" << 1 << QTime(12, 30) << 1 << 3
                                 << QStringList{"Pencere: şu an gün tipinin hiçbir penceresi geçerli değil; giriş "
                                                "serbest."};
            row("group missing") << "00003" << 1 << QTime(11, 0) << 2 << 5
                                 << QStringList{"Grup: personelin hesap grubu (7) tanımlı değil.",
                                                "Yeniden giriş: tanımlar düzeltilmeden yok."};
            row("unknown card") << "99999" << 1 << QTime(11, 0) << 2 << 6
                                << QStringList{"Personel: 99999 kartı hiçbir personele ait değil."};
            // Terminal 9 belongs to no door; door 1 uses terminals 1 and 2.
            row("terminal of no door") << "00001" << 9 << QTime(11, 0) << 5 << 8
                                       << QStringList{"Cihaz 9 hiçbir kapının giriş ya da çıkış cihazı değil."};
        }
    }

    void explains()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kart);
        QFETCH(int, cihaz);
        QFETCH(QTime, saat);
        QFETCH(int, gecisdurum);
        QFETCH(int, durummesaj);
        QFETCH(QStringList, lines);
        for (const char *t : {"personel_giriscikis", "hareketler"})
            s().exec(QStringLiteral("alter table %1 engine=%2").arg(QLatin1String(t), engine));
        const QString before = yazilanlar();
        m_clock.set(QDateTime(QDate(2009, 6, 5), saat));
        GecisOrtami o(s(), m_clock);
        const GecisAciklamasi a = GecisAcikla(o, kart, cihaz);
        QCOMPARE(a.sonuc.gecisdurum, gecisdurum);
        QCOMPARE(a.sonuc.durummesaj, durummesaj);
        // Only the listed lines are checked. Each must appear somewhere in the explanation, and
        // other lines may come between them.
        for (const QString &line : lines)
            QVERIFY2(a.satirlar.contains(line), qPrintable(line + QStringLiteral("\n---\n") + a.satirlar.join(u'\n')));
        // Both tables hold the same rows afterwards, on either engine.
        QCOMPARE(yazilanlar(), before);
        // For that row only, the second line must be the moment judged, which is the clock's time.
        if (QByteArray(QTest::currentDataTag()).endsWith("entries used up"))
            QCOMPARE(a.satirlar.mid(1, 1), QStringList{"Zaman: 2009-06-05 11:30:20"});
    }

    // A pass of the log asked about later, as of its time: its own record and the
    // records after it are left out, so it gets the verdict it got.
    void aPassOfTheLogAsOfItsTime()
    {
        // With the open 11:00 visit gone, only the 10:05 visit counts: 1 of 2.
        s().exec(QStringLiteral("delete from personel_giriscikis where giris_saat='11:00'"));
        m_clock.set(QDateTime(QDate(2009, 6, 5), QTime(11, 0, 10)));
        GecisOrtami o(s(), m_clock);
        // The real check, unlike the explanation, leaves its pass in the log: at 11:20 that
        // 11:00:10 pass counts, and the answer changes.
        const GecisSonucu r = GecisKontrol(o, QStringLiteral("00001"), 1);
        QCOMPARE(r.durummesaj, 7); // 1 of 2 used
        m_clock.set(QDateTime(QDate(2009, 6, 5), QTime(11, 20, 0)));
        QCOMPARE(GecisKontrol(o, QStringLiteral("00001"), 1).durummesaj, 1); // the 11:00 visit counts now
        // Asked as of 11:00:10, the explanation leaves out the record written at that moment and
        // any after it. It therefore finds 1 of 2 used again and repeats the verdict 7.
        const GecisAciklamasi a
            = hareketiAcikla(s(), {}, QStringLiteral("00001"), 1, QDateTime(QDate(2009, 6, 5), QTime(11, 0, 10)), 1, 7);
        QCOMPARE(a.sonuc.durummesaj, 7);
        QVERIFY2(a.satirlar.contains(QStringLiteral("Kullanılan (bu geçişten önce): 1 giriş / 2 hak.")),
                 qPrintable(a.satirlar.join(u'\n')));
    }

    // An exit asked about later finds the entry it closed, as it did then; what the
    // person did after it does not count.
    void anExitOfTheLogAsOfItsTime()
    {
        // Only the 10:05–10:10 visit remains. Terminal 2 is door 1's exit terminal, asked 5
        // seconds after that exit.
        s().exec(QStringLiteral("delete from personel_giriscikis where giris_saat='11:00'"));
        const GecisAciklamasi a
            = hareketiAcikla(s(), {}, QStringLiteral("00001"), 2, QDateTime(QDate(2009, 6, 5), QTime(10, 10, 5)), 3, 7);
        QCOMPARE(a.sonuc.gecisdurum, 3);
        QCOMPARE(a.sonuc.durummesaj, 7);
    }
};

// No window is used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestGecisAciklamasi)
#include "tst_gecisaciklamasi.moc"
