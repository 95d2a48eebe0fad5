/*
 * Tests GecisKontrol, the pass decision, against a test database. Each case of pass_data writes
 * rules and history on top of addBase's groups, persons and doors. pass then judges the same pass
 * in four setups: the management and panel forms, each with its lookups read ahead and one by one.
 * Each setup runs first as a dry run that must change nothing, then for real. The real run is
 * checked for its verdict, the single row in hareketler, what the KararKaydi receiver got, and the
 * entry/exit rows that records() snapshots show as added or changed. Further tests cover the last
 * minute of a window, how each form meets server errors (the panel logs to Log.ini, the management
 * runner throws DbError), and ziyaretSay's clipping of visits by breaks.
 */
#include "clock.h"
#include "dberror.h"
#include "geciskontrol.h"
#include "inifile.h"
#include "kararkaydi.h"
#include "panelsorgu.h"
#include "sqlliteral.h"
#include "testdatabase.h"
#include "ziyaret.h"

#include <QtTest>

namespace {

// The rules and history of one case, as statements on the base data of the fixture:
// group 1 with day type 1 planned on 2009-06-05; persons 1 "00001" (Ali Kaya, group
// 1), 2 "00002" (group 9, which does not exist), 3 "00003" (group 2, no plan) and 4
// "00004" (group 1); door 1 (entry terminal 1, exit 2), door 2 (entry 3, exit 4),
// door 3 (entry 5, exit 3).
QString pencere(int tip, const char *basla, const char *bitis, const char *sure, int giris)
{
    // Inserts a window of day type 1. As the cases show, tip 1 windows count entries against
    // giris_sayisi and tip 2 windows count time against sure. .arg(tip) fills %1, the three-string
    // arg fills %2 to %4, and the last arg fills %5.
    return QStringLiteral("insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) values "
                          "(1, %1, '%2', '%3', '%4', %5)")
        .arg(tip)
        .arg(QLatin1String(basla), QLatin1String(bitis), QLatin1String(sure))
        .arg(giris);
}
// Inserts a break of day type 1, during which entries are free.
QString mola(const char *basla, const char *bitis)
{
    return QStringLiteral("insert into mola (gun_id, basla, bitis) values (1, '%1', '%2')")
        .arg(QLatin1String(basla), QLatin1String(bitis));
}
QString ozel(int tip, const char *basla, const char *bitis, const char *sure, int giris)
{
    // Inserts a personal exception for person 1 on the cases' day, 2009-06-05, with the same
    // fields as a window.
    return QStringLiteral("insert into ozel_plan (personel_id, tip, basla, bitis, sure, giris_sayisi, tarih) values "
                          "(1, %1, '%2', '%3', '%4', %5, '2009-06-05')")
        .arg(tip)
        .arg(QLatin1String(basla), QLatin1String(bitis), QLatin1String(sure))
        .arg(giris);
}
// An entry/exit record of today: a closed visit when `cikis` is given, else an open one.
QString ziyaret(const char *giris, const char *cikis = nullptr, int kapi = 1, int personel = 1,
                const char *tarih = "2009-06-05", int izin = 1)
{
    // kartno is "0000" followed by the person id, so person 4 gives "00004", matching addBase for
    // ids below 10. A visit without cikis gets cikis_saat "00:00:00" and cikisvarmi 0. izin fills
    // giris_izin, where 0 marks a refused entry, and mesaj is written as 7.
    return QStringLiteral("insert into personel_giriscikis (personel_id, kartno, tarih, giris_saat, cikis_saat, "
                          "giris_izin, kapi, cikisvarmi, mesaj) values (%1, '0000%1', '%2', '%3', '%4', %5, %6, %7, 7)")
        .arg(personel)
        .arg(QLatin1String(tarih), QLatin1String(giris), QLatin1String(cikis ? cikis : "00:00:00"))
        .arg(izin)
        .arg(kapi)
        .arg(cikis ? 1 : 0);
}
// An open visit of today at door kapi, for the given person.
QString acik(const char *giris, int kapi = 1, int personel = 1)
{
    return ziyaret(giris, nullptr, kapi, personel);
}

} // namespace

// GecisKontrol in both programs' forms: each case gives the rules and history, one
// pass, and what must be recorded: the verdict (`gecisdurum`, `durummesaj`, what the
// receiver got), the movement row, and every entry/exit record that the pass added
// or changed, as "personel_id|kartno|giris|cikis|giris_izin|kapi|cikisvarmi|ellegiris|
// ellecikis|mesaj".
class TestGecisKontrol : public QObject
{
    Q_OBJECT
private:
    // One database serves the whole test and is cleared by init.
    std::unique_ptr<TestDatabase> m_db;
    // Set before each pass, so GecisKontrol sees the case's date and time.
    FixedClock m_clock;
    // Collects every verdict that is sent, and is emptied by init.
    KararKaydi m_alici;

    SqlSession &s() { return m_db->session(); }

    // Returns a snapshot of personel_giriscikis as id mapped to row text in the cases' format, so
    // comparing two snapshots shows each row added or changed.
    QMap<qint64, QString> records()
    {
        const SqlRows r = s().select(QStringLiteral(
            "select id, personel_id, kartno, giris_saat, cikis_saat, giris_izin, kapi, cikisvarmi, ellegiris, "
            "ellecikis, mesaj from personel_giriscikis order by id"));
        QMap<qint64, QString> out;
        for (int i = 0; i < r.size(); ++i) {
            QStringList f;
            // Starts at column 1, so the id is left out of the text.
            for (int c = 1; c < r.columns().size(); ++c) {
                QString v = r.value(i, c).toString();
                // Columns 3 and 4 are giris_saat and cikis_saat. Zero seconds are dropped, so
                // "10:05:00" becomes "10:05", while "10:05:30" would stay whole.
                if (c == 3 || c == 4)
                    v = v.endsWith(QLatin1String(":00")) ? v.left(5) : v;
                f << v;
            }
            out.insert(r.value(i, 0).toLongLong(), f.join(QLatin1Char('|')));
        }
        return out;
    }

    // hesap_kod holds the person's group: person 2's 9 names no group, and person 3's group 2 has
    // no plan. Only group 1 is planned, with day type 1 on 2009-06-05, and that day has no windows
    // until a case adds them.
    void addBase()
    {
        s().exec(QStringLiteral(
            "insert into grup (id, aciklama) values (1, 'Üretim'), (2, 'Depo');"
            "insert into gun (id, aciklama) values (1, 'Hafta İçi');"
            "insert into plan (grup_id, tarih, gun_id) values (1, '2009-06-05', 1);"
            "insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values (1, '00001', 'Ali', 'Kaya', 1), "
            "(2, '00002', 'Ayşe', 'Demir', 9), (3, '00003', 'Can', 'Ak', 2), (4, '00004', 'Efe', 'Şen', 1);"
            "insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values (1, 'WC 1', 1, 2), "
            "(2, 'WC 2', 3, 4), (3, 'WC 3', 5, 3)"));
    }

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    // pass also calls this before each of its four runs, since every run writes rows that the next
    // run must not see.
    void init()
    {
        m_db->clear();
        m_alici.kararlar.clear();
        addBase();
    }

    void pass_data()
    {
        // Statements run on the base data before the pass.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("ayar"); // "kontrol" giriskontrol 2, "izinsiz" izinsizlerikaydet 1, "ek=N"
        QTest::addColumn<QString>("kart");
        // The terminal read. By addBase, 1 and 5 are entries and 2 and 4 are exits; 3 is the entry
        // of door 2 and the exit of door 3; 9 belongs to no door.
        QTest::addColumn<int>("cihaz");
        QTest::addColumn<QTime>("saat");
        // In the cases: 1 means entry allowed, 2 entry refused, 3 exit, 4 exit with an unknown
        // card, and 5 terminal of no door.
        QTest::addColumn<int>("gecisdurum");
        // In the cases: 1 means entries used up, 2 time used up, 3 no window, 4 no plan, 5 group
        // missing, 6 unknown card, 7 the plain answer, 8 no door, 9 entry in a break, 10 exit
        // without entry, and 11 somebody inside.
        QTest::addColumn<int>("durummesaj");
        QTest::addColumn<int>("kapi"); // as the movement log stores it
        // Rows are listed in id order, in records() form. Take "open visits closed after the extra
        // exit time": the 10:05 visit at door 2 is closed at 10:25, and the 10:50 visit at the
        // pass time 11:00, both with ellecikis 1. Their 20 + 10 minutes exceed the 21 allowed, so
        // the new row is refused with giris_izin 0 and mesaj 2. The 09:50 visit, which is before
        // the window, stays open.
        QTest::addColumn<QStringList>("changed");

        struct Case
        {
            const char *name;
            QStringList setup;
            const char *ayar;
            const char *kart;
            int cihaz;
            QTime saat;
            int gecisdurum, durummesaj, kapi;
            QStringList changed;
        };
        // t1130 carries 20 seconds, which the movement row keeps while the expected records show
        // 11:30. In "entries used up", 09:55-10:05 counts because its exit falls inside
        // 10:00-12:00, so 2 of 2 entries are used and the pass is refused with 2 and 1. In
        // "entries left", 09:50-09:59 exits before the window, so only 1 of 2 is used and the pass
        // is allowed with 7.
        const QTime t1130(11, 30, 20);
        // clang-format off
        const QList<Case> cases = {
            // Counting by entries: visits belong to the window of their exit.
            {"entries used up",
             {pencere(1, "10:00", "12:00", "00:00", 2), ziyaret("09:55", "10:05"), ziyaret("10:50", "11:00")}, "",
             "00001", 1, t1130, 2, 1, 1, {"1|00001|11:30|00:00|0|1|0|0|0|1"}},
            {"entries left",
             {pencere(1, "10:00", "12:00", "00:00", 2), ziyaret("09:50", "09:59"), ziyaret("10:50", "11:00")}, "",
             "00001", 1, t1130, 1, 7, 1, {"1|00001|11:30|00:00|1|1|0|0|0|7"}},
            {"only the person's allowed visits of today count",
             {pencere(1, "10:00", "12:00", "00:00", 1), ziyaret("10:05", "10:10", 1, 4),
              ziyaret("10:05", "10:10", 1, 1, "2009-06-04"), ziyaret("10:05", "10:10", 1, 1, "2009-06-05", 0)},
             "", "00001", 1, t1130, 1, 7, 1, {"1|00001|11:30|00:00|1|1|0|0|0|7"}},
            // Counting by time: allowed while less than the allowance was used.
            {"time left, 14 of 15 minutes",
             {pencere(2, "10:00", "12:00", "00:15", 0), ziyaret("10:00", "10:05"), ziyaret("10:20", "10:29")}, "",
             "00001", 1, QTime(11, 0, 20), 1, 7, 1, {"1|00001|11:00|00:00|1|1|0|0|0|7"}},
            {"time used up, 15 of 15 minutes",
             {pencere(2, "10:00", "12:00", "00:15", 0), ziyaret("10:00", "10:05"), ziyaret("10:20", "10:29"),
              ziyaret("10:40", "10:41")},
             "", "00001", 1, QTime(11, 0, 20), 2, 2, 1, {"1|00001|11:00|00:00|0|1|0|0|0|2"}},
            {"a break inside a visit is taken out: 25 minutes count 10",
             {pencere(2, "10:00", "12:00", "00:11", 0), mola("10:30", "10:45"), ziyaret("10:25", "10:50")}, "",
             "00001", 1, t1130, 1, 7, 1, {"1|00001|11:30|00:00|1|1|0|0|0|7"}},
            {"a visit inside a break is not counted",
             {pencere(1, "10:00", "12:00", "00:00", 1), mola("10:30", "10:45"), ziyaret("10:32", "10:40")}, "",
             "00001", 1, t1130, 1, 7, 1, {"1|00001|11:30|00:00|1|1|0|0|0|7"}},
            {"only 999 visits are read, the rest count as empty",
             {pencere(2, "10:00", "12:00", "16:40", 0)}, "", "00001", 1, t1130, 1, 7, 1,
             {"1|00001|11:30|00:00|1|1|0|0|0|7"}},
            // A window past midnight, stored where no window refuses it (the command line, the SQL
            // console): it holds as its two parts, each with the whole allowance, not not at all.
            {"window past midnight, evening part used up",
             {pencere(1, "22:00", "06:00", "00:00", 1), ziyaret("05:00", "05:10"), ziyaret("22:10", "22:15")}, "",
             "00001", 1, QTime(23, 30, 20), 2, 1, 1, {"1|00001|23:30|00:00|0|1|0|0|0|1"}},
            {"window past midnight, morning part counts its own visits",
             {pencere(1, "22:00", "06:00", "00:00", 1), ziyaret("22:10", "22:15")}, "",
             "00001", 1, QTime(5, 30, 20), 1, 7, 1, {"1|00001|05:30|00:00|1|1|0|0|0|7"}},
            {"window past midnight, by time in the morning part",
             {pencere(2, "22:00", "06:00", "00:10", 0), ziyaret("00:10", "00:20")}, "",
             "00001", 1, QTime(3, 0, 20), 2, 2, 1, {"1|00001|03:00|00:00|0|1|0|0|0|2"}},
            {"window past midnight does not hold by day",
             {pencere(1, "22:00", "06:00", "00:00", 0)}, "",
             "00001", 1, QTime(12, 0, 20), 1, 3, 1, {"1|00001|12:00|00:00|1|1|0|0|0|3"}},
            // Breaks: entries are free and close nothing.
            {"entry during a break",
             {pencere(1, "10:00", "12:00", "00:00", 0), mola("10:30", "10:45"), acik("10:05")}, "", "00001", 1,
             QTime(10, 40, 20), 1, 9, 1, {"1|00001|10:40|00:00|1|1|0|0|0|9"}},
            {"entry in the last minute of a break",
             {pencere(1, "10:00", "12:00", "00:00", 0), mola("10:30", "10:45"), acik("10:05")}, "", "00001", 1,
             QTime(10, 45, 20), 1, 9, 1, {"1|00001|10:45|00:00|1|1|0|0|0|9"}},
            // At the window's last minute to the second both programs find it, one by one too.
            {"entry at the window's end",
             {pencere(1, "10:00", "12:00", "00:00", 1)}, "", "00001", 1, QTime(12, 0, 0), 1, 7, 1,
             {"1|00001|12:00|00:00|1|1|0|0|0|7"}},
            // Open visits of the window, at any door, are closed before counting.
            {"open visits closed after the extra exit time",
             {pencere(2, "10:00", "12:00", "00:21", 0), acik("09:50"), acik("10:05", 2), acik("10:50")}, "", "00001",
             1, QTime(11, 0, 20), 2, 2, 1,
             {"1|00001|10:05|10:25|1|2|1|0|1|7", "1|00001|10:50|11:00|1|1|1|0|1|7",
              "1|00001|11:00|00:00|0|1|0|0|0|2"}},
            {"open visit closed at the end of a break",
             {pencere(2, "10:00", "12:00", "00:21", 0), mola("10:10", "10:15"), acik("10:05")}, "ek=30", "00001", 1,
             QTime(11, 0, 20), 1, 7, 1, {"1|00001|10:05|10:15|1|1|1|0|1|7", "1|00001|11:00|00:00|1|1|0|0|0|7"}},
            // The rule: day type, window, personal exception.
            {"no window now, even with a personal exception",
             {pencere(1, "10:00", "12:00", "00:00", 0), ozel(1, "12:30", "13:30", "00:00", 5)}, "", "00001", 1,
             QTime(13, 0, 20), 1, 3, 1, {"1|00001|13:00|00:00|1|1|0|0|0|3"}},
            {"a personal exception replaces the window",
             {pencere(1, "10:00", "12:00", "00:00", 1), ziyaret("10:05", "10:10"), ozel(1, "11:00", "12:00", "00:00", 1)},
             "", "00001", 1, t1130, 1, 7, 1, {"1|00001|11:30|00:00|1|1|0|0|0|7"}},
            // Windows that overlap (the rules window warns of it): the one first by its
            // start holds; two plan rows for a group's day: the first by day type holds.
            {"overlapping windows, the earlier start holds",
             {pencere(1, "11:00", "12:00", "00:00", 0), pencere(1, "10:00", "12:00", "00:00", 5)}, "", "00001", 1,
             t1130, 1, 7, 1, {"1|00001|11:30|00:00|1|1|0|0|0|7"}},
            {"two plans for the group today, the first day type holds",
             {"insert into gun (id, aciklama) values (2, 'Kapalı')",
              "insert into plan (grup_id, tarih, gun_id) values (1, '2009-06-05', 2)",
              "insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) values (2, 1, '10:00', '12:00', "
              "'00:00', 0)",
              "insert into mola (gun_id, basla, bitis) values (2, '11:00', '12:00')"},
             "", "00001", 1, t1130, 1, 3, 1, {"1|00001|11:30|00:00|1|1|0|0|0|3"}},
            {"no plan for the group today", {pencere(1, "10:00", "12:00", "00:00", 5)}, "", "00003", 1, t1130, 2, 4, 1,
             {"3|00003|11:30|00:00|0|1|0|0|0|4"}},
            {"the person's group does not exist", {pencere(1, "10:00", "12:00", "00:00", 5)}, "", "00002", 1, t1130, 2,
             5, 1, {"2|00002|11:30|00:00|0|1|0|0|0|5"}},
            {"unknown card at an entry", {pencere(1, "10:00", "12:00", "00:00", 5)}, "", "99999", 1, t1130, 2, 6, 1,
             {"0|99999|11:30|00:00|0|1|0|0|0|6"}},
            {"card text with quotes and backslashes", {pencere(1, "10:00", "12:00", "00:00", 5)}, "", "1\"2'3\\4;5", 1,
             t1130, 2, 6, 1, {"0|1\"2'3\\4;5|11:30|00:00|0|1|0|0|0|6"}},
            {"card text cut to 15 characters in the records", {}, "", "0000100000000000000000", 1, t1130, 2, 6, 1,
             {"0|000010000000000|11:30|00:00|0|1|0|0|0|6"}},
            // Door occupancy.
            {"somebody inside, check on", {pencere(2, "10:00", "12:00", "01:00", 0), acik("10:05", 1, 4)}, "kontrol",
             "00001", 1, t1130, 2, 11, 1, {"1|00001|11:30|00:00|0|1|0|0|0|11"}},
            {"somebody inside, unknown card", {pencere(2, "10:00", "12:00", "01:00", 0), acik("10:05", 1, 4)},
             "kontrol", "99999", 1, t1130, 2, 11, 1, {"0|99999|11:30|00:00|0|1|0|0|0|11"}},
            {"somebody inside another door", {pencere(2, "10:00", "12:00", "01:00", 0), acik("10:05", 1, 4)},
             "kontrol", "00001", 3, t1130, 1, 7, 2, {"1|00001|11:30|00:00|1|2|0|0|0|7"}},
            {"somebody inside, check off", {pencere(2, "10:00", "12:00", "01:00", 0), acik("10:05", 1, 4)}, "",
             "00001", 1, t1130, 1, 7, 1, {"1|00001|11:30|00:00|1|1|0|0|0|7"}},
            {"entry terminal of one door, exit terminal of another", {pencere(2, "10:00", "12:00", "01:00", 0)}, "",
             "00001", 3, t1130, 1, 7, 2, {"1|00001|11:30|00:00|1|2|0|0|0|7"}},
            // Exits.
            {"exit closes the open visit", {acik("10:05")}, "", "00001", 2, QTime(10, 12, 40), 3, 7, 1,
             {"1|00001|10:05|10:12|1|1|1|0|0|7"}},
            {"exit closes only the last open visit", {acik("10:05"), acik("10:30", 2)}, "", "00001", 2,
             QTime(10, 40, 0), 3, 7, 1, {"1|00001|10:30|10:40|1|2|1|0|0|7"}},
            {"exit without entry",
             {ziyaret("09:00", "09:05"), ziyaret("09:30", nullptr, 1, 1, "2009-06-05", 0),
              acik("10:00", 1, 1).replace("2009-06-05", "2009-06-04")},
             "", "00001", 2, QTime(10, 12, 40), 3, 10, 1, {"1|00001|09:52|10:12|1|1|1|1|1|10"}},
            {"exit without entry soon after midnight keeps the date", {}, "", "00001", 2, QTime(0, 5, 10), 3, 10, 1,
             {"1|00001|00:00|00:05|1|1|1|1|1|10"}},
            {"exit with an unknown card", {}, "", "99999", 2, QTime(10, 12, 40), 4, 6, 1, {}},
            {"exit with an unknown card, recorded", {}, "izinsiz", "99999", 2, QTime(10, 12, 40), 4, 6, 1,
             {"0|99999|00:00|10:12|0|1|1|0|0|6"}},
            {"terminal of no door", {}, "", "00001", 9, QTime(10, 12, 40), 5, 8, 0, {}},
            {"terminal of no door, recorded", {}, "izinsiz", "00001", 9, QTime(10, 12, 40), 5, 8, 0,
             {"1|00001|00:00|10:12|0|0|0|0|0|8"}},
        };
        // clang-format on
        for (const Case &c : cases)
            QTest::newRow(c.name) << c.setup << QString::fromLatin1(c.ayar) << QString::fromUtf8(c.kart) << c.cihaz
                                  << c.saat << c.gecisdurum << c.durummesaj << c.kapi << c.changed;
    }

    // Runs each case in four setups. In every setup, the dry run and the real run must both give
    // the expected verdict.
    void pass()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, ayar);
        QFETCH(QString, kart);
        QFETCH(int, cihaz);
        QFETCH(QTime, saat);
        QFETCH(int, gecisdurum);
        QFETCH(int, durummesaj);
        QFETCH(int, kapi);
        QFETCH(QStringList, changed);

        // Each form with its lookups read ahead in one round trip, and one by one.
        for (const auto &[form, onOkuma] :
             {std::pair{ProgramForm::Yonetim, true}, std::pair{ProgramForm::Yonetim, false},
              std::pair{ProgramForm::Panel, true}, std::pair{ProgramForm::Panel, false}}) {
            // The run's name goes into each compared list, so a failing QCOMPARE shows which of
            // the four runs differed.
            const QString formName = QStringLiteral("%1, %2").arg(form == ProgramForm::Yonetim ? "management" : "panel",
                                                                  onOkuma ? "read ahead" : "one by one");
            // Resets the database and the receiver, because the previous run wrote a movement row
            // and records.
            init();
            for (const QString &sql : setup)
                s().exec(sql);
            // Adds 1000 one-minute visits by person 1 inside the window, which allows 16:40, i.e.
            // 1000 minutes. With all 1000 visits read, the time would be used up. With 999 read,
            // 999 < 1000 leaves time, and the pass is allowed with 7.
            if (QByteArray(QTest::currentDataTag()).startsWith("only 999")) {
                QStringList rows(1000, QStringLiteral("(1, '00001', '2009-06-05', '10:00', '10:01', 1, 1, 1)"));
                s().exec(QStringLiteral("insert into personel_giriscikis (personel_id, kartno, tarih, giris_saat, "
                                        "cikis_saat, giris_izin, kapi, cikisvarmi) values ")
                         + rows.join(QLatin1Char(',')));
            }
            // Taken after the setup, so only the pass's own changes differ from it.
            const QMap<qint64, QString> before = records();

            m_clock.set(QDateTime(QDate(2009, 6, 5), saat));
            PanelSqlSession panel(m_db->db(), m_clock);
            // The panel form runs through PanelSqlSession, and the management form runs on the
            // fixture's session directly. The cast gives both branches of the conditional one
            // type.
            GecisOrtami o(form == ProgramForm::Panel ? static_cast<SqlSession &>(panel) : s(), m_clock);
            o.form = form;
            o.onOkuma = onOkuma;
            o.alici = &m_alici;
            o.settings.kapiKontrol = ayar.contains(QLatin1String("kontrol"));
            o.settings.izinsizleriKaydet = ayar.contains(QLatin1String("izinsiz"));
            // "ek=N" sets the extra exit time to N. With "ek=30", the expected row shows the 10:05
            // visit closed at 10:15, the end of the break.
            if (ayar.startsWith(QLatin1String("ek=")))
                o.settings.ekCikisSaat = ayar.mid(3).toInt();

            // Judged first as a dry run: the same verdict, with nothing written or sent.
            GecisOrtami kuru = o;
            kuru.kuru = true;
            const GecisSonucu d = GecisKontrol(kuru, kart, cihaz);
            QCOMPARE(QStringList({formName, QString::number(d.gecisdurum), QString::number(d.durummesaj)}),
                     QStringList({formName, QString::number(gecisdurum), QString::number(durummesaj)}));
            // The dry run must leave the records, the movement table and the receiver as they
            // were.
            QCOMPARE(records(), before);
            QCOMPARE(s().select(QStringLiteral("select count(*) from hareketler")).value(0, 0).toInt(), 0);
            QVERIFY(m_alici.kararlar.isEmpty());

            const GecisSonucu r = GecisKontrol(o, kart, cihaz);
            QVERIFY2(r.kaydedildi, qPrintable(formName));
            QCOMPARE(QStringList({formName, QString::number(r.gecisdurum), QString::number(r.durummesaj)}),
                     QStringList({formName, QString::number(gecisdurum), QString::number(durummesaj)}));

            // The movement row keeps the seconds.
            const SqlRows h = s().select(
                QStringLiteral("select kartno, cihaz, kapi, gecisdurum, durummesaj, saat, tarih from hareketler"));
            QCOMPARE(h.size(), 1);
            // The movement row keeps at most 15 characters of the card, so
            // "0000100000000000000000" is stored as "000010000000000".
            QCOMPARE(h.value(0, 0).toString(), kart.left(15));
            // kapi is 0 for a terminal of no door, and otherwise the terminal's door, e.g. 2 for
            // terminal 3.
            QCOMPARE((QList<int>{h.value(0, 1).toInt(), h.value(0, 2).toInt(), h.value(0, 3).toInt(),
                                 h.value(0, 4).toInt()}),
                     (QList<int>{cihaz, kapi, gecisdurum, durummesaj}));
            // The seconds are kept: a pass at 11:30:20 shows "11:30:20" here, though its record
            // shows 11:30.
            QCOMPARE(h.value(0, 5).toString(), saat.toString(QStringLiteral("hh:mm:ss")));
            QCOMPARE(h.value(0, 6).toDate(), QDate(2009, 6, 5));

            // The verdict, in the program's form.
            QCOMPARE(m_alici.kararlar.size(), 1);
            const KararKaydi::Karar k = m_alici.kararlar.first();
            QCOMPARE(k.cihazno, cihaz);
            if (form == ProgramForm::Yonetim) {
                QCOMPARE(k.gecisdurum, gecisdurum);
            } else {
                // The panel gets izin 1 for an allowed entry or an exit (gecisdurum 1 or 3) and
                // izin 2 for everything else, including 4 and 5. The card is cut to 20 characters.
                QCOMPARE(k.izin, gecisdurum == 1 || gecisdurum == 3 ? 1 : 2);
                QCOMPARE(k.kartno, kart.left(20));
                // Among the cases' cards, this test matches exactly the cards of addBase's
                // persons. Any other card must come with the name "Tanımsız Kart".
                const bool known = kart.startsWith(QLatin1String("0000")) && kart.size() == 5 && kart != "00009";
                QVERIFY(known ? k.isim != QStringLiteral("Tanımsız Kart") : k.isim == QStringLiteral("Tanımsız Kart"));
            }

            // Every record the pass added or changed.
            const QMap<qint64, QString> after = records();
            QStringList actual;
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                // A row that did not exist before compares against an empty string, so added rows
                // are listed too.
                if (before.value(it.key()) != it.value())
                    actual << it.value();
            }
            // The compared lists do not carry the run's name, so the name is printed before a
            // mismatch fails.
            if (actual != changed)
                qWarning() << formName;
            QCOMPARE(actual, changed);
        }
    }

    // In the last minute of a window the panel, which writes the time with ":00",
    // still finds the window; the management program, which keeps the seconds, does
    // not.
    void lastMinuteOfWindow()
    {
        // A window counted by entries, with 1 allowed, and that one entry already used by
        // 09:10-09:20.
        const QStringList setup = {pencere(1, "09:00", "10:00", "00:00", 1), ziyaret("09:10", "09:20")};
        for (const ProgramForm form : {ProgramForm::Yonetim, ProgramForm::Panel}) {
            init();
            for (const QString &sql : setup)
                s().exec(sql);
            // 10:00:30 falls in the window's last minute, after its 10:00 end to the second.
            m_clock.set(QDateTime(QDate(2009, 6, 5), QTime(10, 0, 30)));
            PanelSqlSession panel(m_db->db(), m_clock);
            GecisOrtami o(form == ProgramForm::Panel ? static_cast<SqlSession &>(panel) : s(), m_clock);
            o.form = form;
            const GecisSonucu r = GecisKontrol(o, QStringLiteral("00001"), 1);
            // The management program, which keeps 10:00:30, finds no window and allows the pass
            // with 3. The panel finds the window and refuses with 1, because its one entry is
            // used.
            if (form == ProgramForm::Yonetim) {
                QCOMPARE(r.gecisdurum, 1);
                QCOMPARE(r.durummesaj, 3);
            } else {
                QCOMPARE(r.gecisdurum, 2);
                QCOMPARE(r.durummesaj, 1);
            }
        }
    }

    // The panel drops a pass whose first lookup fails with a server error: nothing is
    // recorded, no verdict is sent, the failure is in "Log.ini". The management
    // program's runner throws.
    void firstLookupFails()
    {
        // With the cards table gone, the first lookup fails with a server error.
        s().exec(QStringLiteral("rename table personel_kartlari to personel_kartlari_x"));
        m_clock.set(QDateTime(QDate(2009, 6, 5), QTime(11, 30, 20)));
        PanelSqlSession panel(m_db->db(), m_clock);
        GecisOrtami o(panel, m_clock);
        o.form = ProgramForm::Panel;
        o.alici = &m_alici;
        const GecisSonucu r = GecisKontrol(o, QStringLiteral("00001"), 1);
        // y runs on the fixture's session, not through PanelSqlSession.
        GecisOrtami y(s(), m_clock);
        y.alici = &m_alici;
        QVERIFY_THROWS_EXCEPTION(DbError, GecisKontrol(y, QStringLiteral("00001"), 1));
        // Restored before the checks, since a failing check returns at once and would leave the
        // table renamed.
        s().exec(QStringLiteral("rename table personel_kartlari_x to personel_kartlari"));

        QVERIFY(!r.kaydedildi);
        QVERIFY(m_alici.kararlar.isEmpty());
        QCOMPARE(s().select(QStringLiteral("select count(*) from hareketler")).value(0, 0).toInt(), 0);
        QCOMPARE(s().select(QStringLiteral("select count(*) from personel_giriscikis")).value(0, 0).toInt(), 0);
        IniFile log(m_db->folder() + QStringLiteral("Log.ini"));
        // Log.ini has a section named by the clock's time. HataKodu holds the server's error
        // number, 1146 for a missing table, and Sql_Text holds the failed statement, which
        // contains the card.
        QCOMPARE(log.value(QStringLiteral("2009-06-05 11:30:20"), QStringLiteral("HataKodu")), QStringLiteral("1146"));
        QVERIFY(log.value(QStringLiteral("2009-06-05 11:30:20"), QStringLiteral("Sql_Text")).contains("00001"));
    }

    // A failed write is logged by the panel and the pass goes on: the verdict is sent
    // and the entry/exit record written. The management program stops at it.
    void panelGoesOnAfterFailedWrite()
    {
        // A window counted by time, with an hour allowed and no visits, so "00001" at 11:30 is
        // allowed with 7.
        s().exec(pencere(2, "10:00", "12:00", "01:00", 0));
        // Makes the insert of the movement row fail.
        s().exec(QStringLiteral("rename table hareketler to hareketler_x"));
        m_clock.set(QDateTime(QDate(2009, 6, 5), QTime(11, 30, 20)));
        PanelSqlSession panel(m_db->db(), m_clock);
        GecisOrtami o(panel, m_clock);
        o.form = ProgramForm::Panel;
        o.alici = &m_alici;
        const GecisSonucu r = GecisKontrol(o, QStringLiteral("00001"), 1);
        QVERIFY(r.kaydedildi);
        QCOMPARE(m_alici.kararlar.size(), 1);
        QCOMPARE(m_alici.kararlar.first().izin, 1);
        // The entry/exit record is written even though the movement write failed.
        QCOMPARE(records().values(), QStringList{"1|00001|11:30|00:00|1|1|0|0|0|7"});

        GecisOrtami y(s(), m_clock);
        y.alici = &m_alici;
        QVERIFY_THROWS_EXCEPTION(DbError, GecisKontrol(y, QStringLiteral("00001"), 1));
        s().exec(QStringLiteral("rename table hareketler_x to hareketler"));
        // The management run sent no verdict and wrote no record before it threw.
        QCOMPARE(m_alici.kararlar.size(), 1);
        QCOMPARE(records().size(), 1);
    }

    // When the entry/exit record cannot be written, the movement row and the verdict
    // are there already, as when the two are written one after the other; the
    // management program then stops with the error, the panel logs it.
    void recordFailsAfterTheVerdict()
    {
        // Makes the insert of the entry/exit record fail.
        s().exec(QStringLiteral("rename table personel_giriscikis to personel_giriscikis_x"));
        m_clock.set(QDateTime(QDate(2009, 6, 5), QTime(13, 0, 0))); // no window: allowed with 3
        GecisOrtami y(s(), m_clock);
        y.alici = &m_alici;
        // The management run throws after its movement row and verdict are already written, as the
        // counts below show.
        QVERIFY_THROWS_EXCEPTION(DbError, GecisKontrol(y, QStringLiteral("00001"), 1));
        PanelSqlSession panel(m_db->db(), m_clock);
        GecisOrtami o(panel, m_clock);
        o.form = ProgramForm::Panel;
        o.alici = &m_alici;
        const GecisSonucu r = GecisKontrol(o, QStringLiteral("00001"), 1);
        s().exec(QStringLiteral("rename table personel_giriscikis_x to personel_giriscikis"));

        QCOMPARE(r.durummesaj, 3);
        // One verdict comes from each run: the management form's gecisdurum 1 and the panel's izin
        // 1.
        QCOMPARE(m_alici.kararlar.size(), 2);
        QCOMPARE(m_alici.kararlar.at(0).gecisdurum, 1);
        QCOMPARE(m_alici.kararlar.at(1).izin, 1);
        // Two movement rows, one for each run.
        QCOMPARE(s().select(QStringLiteral("select count(*) from hareketler")).value(0, 0).toInt(), 2);
        const IniFile log(m_db->folder() + QStringLiteral("Log.ini"));
        // The panel logged the failed insert under the clock's time.
        QVERIFY(log.value(QStringLiteral("2009-06-05 13:00:00"), QStringLiteral("Sql_Text"))
                    .startsWith(QLatin1String("insert into personel_giriscikis")));
    }

    // The clipping of visits by breaks, the cases of a visit against the break
    // 10:30-10:45.
    void breaksTakenOut_data()
    {
        // Times are minutes since midnight, e.g. 625 is 10:25, so the break 630-645 is
        // 10:30-10:45. sayi is the number of visits counted, and dakika the minutes left after the
        // break is removed.
        QTest::addColumn<int>("giris");
        QTest::addColumn<int>("cikis");
        QTest::addColumn<int>("sayi");
        QTest::addColumn<int>("dakika");
        // 25 minutes minus the 15 of the break leaves 10.
        QTest::newRow("break inside 10:25-10:50") << 625 << 650 << 1 << 10;
        QTest::newRow("inside the break 10:32-10:40") << 632 << 640 << 0 << 0;
        // 10:40-10:55 loses 10:40-10:45, leaving 10 minutes.
        QTest::newRow("over its end 10:40-10:55") << 640 << 655 << 1 << 10;
        QTest::newRow("over its start 10:20-10:35") << 620 << 635 << 1 << 10;
        QTest::newRow("before it 10:00-10:30") << 600 << 630 << 1 << 30;
        QTest::newRow("after it 10:45-10:50") << 645 << 650 << 1 << 5;
        // A visit lying wholly within the break, edges included, counts as no visit.
        QTest::newRow("exactly the break") << 630 << 645 << 0 << 0;
        // A zero-length visit still counts as one, with no minutes.
        QTest::newRow("an empty visit stays one") << 0 << 0 << 1 << 0;
    }
    void breaksTakenOut()
    {
        QFETCH(int, giris);
        QFETCH(int, cikis);
        QFETCH(int, sayi);
        QFETCH(int, dakika);
        // ziyaretSay takes visits and breaks as pairs of minutes, and returns the visit count and
        // the minutes left.
        const auto [n, m] = ziyaretSay({{giris, cikis}}, {{630, 645}});
        QCOMPARE(n, sayi);
        QCOMPARE(m, dakika);
    }

    void twoBreaksInOneVisit()
    {
        // 10:00-11:00 over 10:10-10:15 and 10:30-10:45: 60 - 5 - 15.
        QCOMPARE(ziyaretSay({{600, 660}}, {{610, 615}, {630, 645}}), std::make_pair(1, 40));
    }
};

QTEST_GUILESS_MAIN(TestGecisKontrol)
#include "tst_geciskontrol.moc"
