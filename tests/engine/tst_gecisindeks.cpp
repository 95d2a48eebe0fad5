#include "clock.h"
#include "geciskontrol.h"
#include "onbilgi.h"
#include "testdatabase.h"

#include <QtTest>

namespace {

// A runner that keeps the text of every statement it is given.
class KayitliOturum final : public SqlSession
{
public:
    using SqlSession::SqlSession;
    SqlRows select(const QString &sql) override
    {
        selects << sql;
        return SqlSession::select(sql);
    }
    void exec(const QString &sql) override
    {
        execs << sql;
        ++yazmalar;
        SqlSession::exec(sql);
    }
    SqlRows execAll(const QStringList &statements) override
    {
        execs << statements;
        ++yazmalar;
        return SqlSession::execAll(statements);
    }
    QStringList selects;
    QStringList execs;
    int yazmalar = 0; // round trips that write
};

} // namespace

// Every statement of a pass finds its rows through an index: none reads the whole of
// the records, the rules or the persons, however long the history grows. The data is
// made large enough that the server prefers an index wherever it has one.
class TestGecisIndeks : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 15), QTime(10, 40, 10))};

    SqlSession &s() { return m_db->session(); }

    struct Gecis
    {
        const char *name;
        const char *kart;
        int cihaz;
        QTime saat;
        bool kapiKontrol;
    };
    const QList<Gecis> m_gecisler = {
        {"entry closing an open visit", "00007", 1, QTime(10, 40, 10), false},
        {"entry during a break", "00008", 3, QTime(12, 40, 0), false},
        {"entry with the door check", "00009", 5, QTime(11, 5, 0), true},
        {"exit", "00007", 2, QTime(10, 50, 0), false},
        {"exit without entry", "00011", 4, QTime(10, 50, 0), false},
        {"unknown card", "99999", 1, QTime(10, 50, 0), false},
        {"terminal of no door", "00007", 99, QTime(10, 50, 0), false},
    };

    // Tables read whole are named with the statement that reads them.
    QStringList fullScans(const QString &sql)
    {
        static const QStringList watched
            = {"personel_giriscikis", "plan", "gun_detay", "mola", "ozel_plan", "personel_kartlari"};
        const SqlRows plan = s().select(QStringLiteral("explain ") + sql);
        QStringList out;
        for (int i = 0; i < plan.size(); ++i) {
            const QString table = plan.value(i, QStringLiteral("table")).toString();
            const QString type = plan.value(i, QStringLiteral("type")).toString();
            if (watched.contains(table) && (type == QLatin1String("ALL") || type == QLatin1String("index")))
                out << QStringLiteral("%1 (%2) in: %3").arg(table, type, sql);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        // 300 persons in 50 groups, 50 day types of four windows and three breaks,
        // two months of plans, personal exceptions, 30 doors and a month of records.
        s().exec(QStringLiteral(
            "insert into grup (id, aciklama) select seq, concat('Grup ', seq) from seq_1_to_50;"
            "insert into gun (id, aciklama) select seq, concat('Gün ', seq) from seq_1_to_50;"
            "insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) select g.seq, 1 + w.seq % 2, "
            "sec_to_time(w.seq * 6 * 3600), sec_to_time(w.seq * 6 * 3600 + 6 * 3600 - 60), '00:30', 3 "
            "from seq_1_to_50 g, seq_0_to_3 w;"
            "insert into mola (gun_id, basla, bitis) select g.seq, sec_to_time(b.seq * 3 * 3600 + 36000), "
            "sec_to_time(b.seq * 3 * 3600 + 36900) from seq_1_to_50 g, seq_0_to_2 b;"
            "insert into plan (grup_id, tarih, gun_id) select g.seq, '2024-02-01' + interval d.seq day, g.seq "
            "from seq_1_to_50 g, seq_0_to_59 d;"
            "insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) select seq, lpad(seq, 5, '0'), "
            "'Ad', 'Soyad', 1 + seq % 50 from seq_1_to_300;"
            "insert into ozel_plan (personel_id, tip, basla, bitis, sure, giris_sayisi, tarih) select p.seq, 1, "
            "'09:00', '11:00', '00:00', 5, '2024-02-01' + interval d.seq * 6 day from seq_1_to_300 p, seq_0_to_9 d;"
            "insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) select seq, concat('WC ', seq), "
            "2 * seq - 1, 2 * seq from seq_1_to_30;"
            "insert into personel_giriscikis (personel_id, kartno, tarih, giris_saat, cikis_saat, giris_izin, kapi, "
            "cikisvarmi, mesaj) select p.seq, lpad(p.seq, 5, '0'), '2024-02-15' + interval d.seq day, "
            "sec_to_time(28800 + v.seq * 7200 + p.seq * 7), sec_to_time(29400 + v.seq * 7200 + p.seq * 7), "
            "1, 1 + p.seq % 30, 1, 7 from seq_1_to_300 p, seq_0_to_30 d, seq_0_to_2 v;"
            "insert into personel_giriscikis (personel_id, kartno, tarih, giris_saat, cikis_saat, giris_izin, kapi, "
            "cikisvarmi, mesaj) values (7, '00007', '2024-03-15', '10:05', '00:00', 1, 1, 0, 7), "
            "(7, '00007', '2024-03-16', '10:05', '00:00', 1, 1, 0, 7);"
            "analyze table grup, gun, gun_detay, mola, plan, personel_kartlari, ozel_plan, kapilar, "
            "personel_giriscikis"));
    }

    void statementsUseIndexes_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_gecisler.size(); ++i)
            QTest::newRow(m_gecisler.at(i).name) << i;
    }
    void statementsUseIndexes()
    {
        QFETCH(int, index);
        const Gecis &g = m_gecisler.at(index);
        m_clock.set(QDateTime(QDate(2024, 3, 15), g.saat));
        KayitliOturum kayit(m_db->db());
        GecisOrtami o(kayit, m_clock);
        o.onOkuma = false;
        o.settings.kapiKontrol = g.kapiKontrol;
        const GecisSonucu r = GecisKontrol(o, QString::fromLatin1(g.kart), g.cihaz);
        QVERIFY(r.kaydedildi);

        QStringList statements = kayit.selects;
        for (const QString &sql : std::as_const(kayit.execs)) {
            if (!sql.startsWith(QLatin1String("insert"), Qt::CaseInsensitive))
                statements << sql;
        }
        const QString saat = g.saat.toString(QStringLiteral("hh:mm:ss"));
        statements << OnBilgi::sql({QString::fromLatin1(g.kart), QString::fromLatin1(g.kart), g.cihaz,
                                    QStringLiteral("2024-03-15"), saat, g.kapiKontrol})
                          .literal()
                   << OnBilgi::kurallarSql(8, 7, QStringLiteral("2024-03-15"), saat).literal();
        QStringList scans;
        for (const QString &sql : std::as_const(statements))
            scans << fullScans(sql);
        QVERIFY2(scans.isEmpty(), qPrintable(scans.join(QLatin1Char('\n'))));
    }

    // With the lookups read ahead, the steps of a pass ask the runner nothing: what
    // reaches it are the pass's writes, in one round trip, the closing of open visits
    // included (the read ahead itself goes past the runner, so that the panel does not
    // log it).
    void readAheadAnswersEveryLookup_data() { statementsUseIndexes_data(); }
    void readAheadAnswersEveryLookup()
    {
        QFETCH(int, index);
        const Gecis &g = m_gecisler.at(index);
        m_clock.set(QDateTime(QDate(2024, 3, 16), g.saat));
        KayitliOturum kayit(m_db->db());
        GecisOrtami o(kayit, m_clock);
        o.settings.kapiKontrol = g.kapiKontrol;
        GecisKontrol(o, QString::fromLatin1(g.kart), g.cihaz);
        QVERIFY2(kayit.selects.isEmpty(), qPrintable(kayit.selects.join(QLatin1Char('\n'))));
        QCOMPARE(kayit.yazmalar, 1);
        if (index == 0)
            QVERIFY2(kayit.execs.first().startsWith(QLatin1String("update personel_giriscikis")),
                     qPrintable(kayit.execs.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestGecisIndeks)
#include "tst_gecisindeks.moc"
