/*
 * Unit tests for the pure rule checks in KuralDenetimi, with no application object. Windows and
 * breaks are given as Aralik start and end pairs in minutes since midnight, for example 1320 for
 * 22:00 and 360 for 06:00. pencereler and molalar return one mark string per input row, empty when
 * the row is fine. The tests pin down which marks each layout gets and what the midnight split
 * offer says.
 */
#include "kuraldenetimi.h"

#include <QtTest>

class TestKuralDenetimi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windows_data()
    {
        QTest::addColumn<QList<Aralik>>("pencereler");
        QTest::addColumn<QStringList>("expected");
        using namespace KuralDenetimi;
        QTest::newRow("apart") << QList<Aralik>{{600, 720}, {780, 900}} << QStringList{{}, {}};
        // An end equal to the next start, 720 and 720, counts as no overlap.
        QTest::newRow("touching") << QList<Aralik>{{600, 720}, {720, 900}} << QStringList{{}, {}};
        QTest::newRow("overlapping") << QList<Aralik>{{600, 730}, {720, 900}, {1000, 1100}}
                                     << QStringList{kCakisma, kCakisma, {}};
        QTest::newRow("one inside another") << QList<Aralik>{{600, 900}, {700, 800}} << QStringList{kCakisma, kCakisma};
        // 720–600 is judged like a past-midnight window, and its two parts from 12:00 and up to
        // 10:00 leave 650–700 free, so only the reversal is marked.
        QTest::newRow("start after end") << QList<Aralik>{{720, 600}, {650, 700}} << QStringList{kTersPencere, {}};
        // Past midnight: its two parts, 22:00–23:59 and 00:00–06:00, against the others.
        QTest::newRow("past midnight, apart")
            << QList<Aralik>{{1320, 360}, {600, 720}} << QStringList{kTersPencere, {}};
        QTest::newRow("past midnight, over a morning window")
            << QList<Aralik>{{1320, 360}, {300, 420}} << QStringList{kTersPencere + "; " + kCakisma, kCakisma};
        QTest::newRow("past midnight, over an evening window")
            << QList<Aralik>{{1320, 360}, {1380, 1439}} << QStringList{kTersPencere + "; " + kCakisma, kCakisma};
    }
    void windows()
    {
        QFETCH(QList<Aralik>, pencereler);
        QFETCH(QStringList, expected);
        QCOMPARE(KuralDenetimi::pencereler(pencereler), expected);
    }

    // The offer to split a window past midnight says what each kind of allowance becomes.
    void splitOffer_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("hak");
        QTest::newRow("by entries") << 1 << "Her satır ayrı ayrı 3 girişe izin verir: gece boyunca 6 giriş";
        QTest::newRow("by time") << 2 << "Her satır ayrı ayrı 00:45 süreye izin verir: gece boyunca 01:30 süre";
    }
    void splitOffer()
    {
        QFETCH(int, tip);
        QFETCH(QString, hak);
        // Window 22:00–06:00, duration 45 minutes, 3 entries. Doubled, these give 01:30 and 6, the
        // totals named for kind 2 and kind 1.
        const QString soru = KuralDenetimi::geceBolmeSorusu({1320, 360}, tip, 45, 3);
        QVERIFY2(soru.startsWith(QStringLiteral("22:00–06:00 penceresi gece yarısını geçiyor"))
                     && soru.contains(QStringLiteral("İki satıra bölünsün mü: 22:00–23:59 ve 00:00–06:00?"))
                     && soru.contains(hak),
                 qPrintable(soru));
        // A window past midnight gives two parts, a same-day one gives one.
        QCOMPARE(geceParcalari({1320, 360}).size(), 2);
        QCOMPARE(geceParcalari({600, 720}).size(), 1);
    }

    void breaks_data()
    {
        QTest::addColumn<QList<Aralik>>("molalar");
        QTest::addColumn<QStringList>("expected");
        using namespace KuralDenetimi;
        // The windows: 10:00-12:00, 13:00-14:00 and 22:00-06:00.
        QTest::newRow("inside") << QList<Aralik>{{630, 645}} << QStringList{{}};
        // 710–740 overlaps the end of 600–720; touching any window is enough for a break.
        QTest::newRow("over a window's end") << QList<Aralik>{{710, 740}} << QStringList{{}};
        // 725–770, 12:05–12:50, falls in the gap between 12:00 and 13:00.
        QTest::newRow("between windows") << QList<Aralik>{{725, 770}} << QStringList{kMolaDisarida};
        QTest::newRow("start after end") << QList<Aralik>{{645, 630}} << QStringList{kTersMola};
        // 120–130 lies inside the 00:00–06:00 part of 1320–360.
        QTest::newRow("in the morning part of a window past midnight") << QList<Aralik>{{120, 130}} << QStringList{{}};
    }
    void breaks()
    {
        QFETCH(QList<Aralik>, molalar);
        QFETCH(QStringList, expected);
        QCOMPARE(KuralDenetimi::molalar(molalar, {{600, 720}, {780, 840}, {1320, 360}}), expected);
    }
};

QTEST_APPLESS_MAIN(TestKuralDenetimi)
#include "tst_kuraldenetimi.moc"
