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
        QTest::newRow("touching") << QList<Aralik>{{600, 720}, {720, 900}} << QStringList{{}, {}};
        QTest::newRow("overlapping") << QList<Aralik>{{600, 730}, {720, 900}, {1000, 1100}}
                                     << QStringList{kCakisma, kCakisma, {}};
        QTest::newRow("one inside another") << QList<Aralik>{{600, 900}, {700, 800}} << QStringList{kCakisma, kCakisma};
        QTest::newRow("start after end") << QList<Aralik>{{720, 600}, {650, 700}} << QStringList{kTersPencere, {}};
    }
    void windows()
    {
        QFETCH(QList<Aralik>, pencereler);
        QFETCH(QStringList, expected);
        QCOMPARE(KuralDenetimi::pencereler(pencereler), expected);
    }

    void breaks_data()
    {
        QTest::addColumn<QList<Aralik>>("molalar");
        QTest::addColumn<QStringList>("expected");
        using namespace KuralDenetimi;
        // The windows: 10:00-12:00 and 13:00-14:00.
        QTest::newRow("inside") << QList<Aralik>{{630, 645}} << QStringList{{}};
        QTest::newRow("over a window's end") << QList<Aralik>{{710, 740}} << QStringList{{}};
        QTest::newRow("between windows") << QList<Aralik>{{725, 770}} << QStringList{kMolaDisarida};
        QTest::newRow("start after end") << QList<Aralik>{{645, 630}} << QStringList{kTersMola};
    }
    void breaks()
    {
        QFETCH(QList<Aralik>, molalar);
        QFETCH(QStringList, expected);
        QCOMPARE(KuralDenetimi::molalar(molalar, {{600, 720}, {780, 840}}), expected);
    }
};

QTEST_APPLESS_MAIN(TestKuralDenetimi)
#include "tst_kuraldenetimi.moc"
