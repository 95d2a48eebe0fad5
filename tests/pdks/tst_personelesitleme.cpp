#include "dberror.h"
#include "deductionfixture.h"
#include "pdksfixture.h"
#include "personelesitleme.h"

#include <QtTest>

// The personnel synchronisation from a payroll database into the system's.
class TestPersonelEsitleme : public QObject, public IkiVeritabani
{
    Q_OBJECT
private:
    // "kartno adi soyadi" of every card, by card number.
    QStringList kartlar()
    {
        const SqlRows r = m_db->session().select(
            QStringLiteral("select concat_ws(' ', kartno, adi, soyadi, ifnull(hesap_kod, '-'), "
                           "ifnull(saatucreti_1, '-')) from personel_kartlari order by kartno"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { veritabanlariniAc(); }
    void cleanupTestCase() { veritabanlariniKapat(); }
    void init()
    {
        m_db->clear();
        m_pdks->tablolar(QStringLiteral("InnoDB"));
    }

    void synchronise_data()
    {
        QTest::addColumn<QStringList>("pdks");   // kartno:adi:soyadi, in payroll's order
        QTest::addColumn<QStringList>("system"); // card numbers already here
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("the missing cards, with payroll's names")
            << QStringList{"100:Yusuf:Korkmaz", "101:Başka:Ad", "102:Melek:Tekin"} << QStringList{"101"}
            << QStringList{"00100", "00102"}
            << QStringList{"00100 Yusuf Korkmaz - -", "00102 Melek Tekin - -", "101 Ad Soyad 1 60.00000"};
        // Stored as the terminals send the number; a card already here in either form
        // is the same card.
        QTest::newRow("card number in the terminals' form")
            << QStringList{"140:Can:Ak", "00101:A:B", "1234567:E:F", "K-7:G:H"} << QStringList{"00140", "101"}
            << QStringList{"0001234567", "K-7"}
            << QStringList{"0001234567 E F - -", "00140 Ad Soyad 1 60.00000", "101 Ad Soyad 1 60.00000", "K-7 G H - -"};
        QTest::newRow("nothing to add") << QStringList{"101:A:B"} << QStringList{"101"} << QStringList{}
                                        << QStringList{"101 Ad Soyad 1 60.00000"};
        QTest::newRow("payroll without cards")
            << QStringList{} << QStringList{"101"} << QStringList{} << QStringList{"101 Ad Soyad 1 60.00000"};
        // The card-number key takes "ab" and "AB" for one card: not a new card, and no
        // refused insert ending the run.
        QTest::newRow("same number in other letters")
            << QStringList{"ab:A:B", "103:C:D"} << QStringList{"AB"} << QStringList{"00103"}
            << QStringList{"00103 C D - -", "AB Ad Soyad 1 60.00000"};
    }
    void synchronise()
    {
        QFETCH(QStringList, pdks);
        QFETCH(QStringList, system);
        QFETCH(QStringList, added);
        QFETCH(QStringList, after);
        int id = 1;
        for (const QString &k : pdks) {
            const QStringList f = k.split(QLatin1Char(':'));
            m_pdks->kart(id++, f[0], f[1], f[2]);
        }
        DeductionFixture d(m_db->session());
        for (int i = 0; i < system.size(); ++i)
            d.person(i + 1, system[i], "1", "60");

        QList<QPair<int, int>> ilerleme;
        EsitlemeSonucu sonuc;
        personelleriEsitle(m_db->session(), m_pdks->s(), sonuc,
                           [&](int yapilan, int toplam) { ilerleme << qMakePair(yapilan, toplam); });
        QStringList eklenen;
        for (const PdksKarti &k : sonuc.eklenenler)
            eklenen << k.kartno;
        QCOMPARE(eklenen, added);
        QCOMPARE(kartlar(), after);
        QCOMPARE(ilerleme.size(), pdks.size() + 1);
        QCOMPARE(ilerleme.first(), qMakePair(0, int(pdks.size())));

        // A second run adds nothing.
        EsitlemeSonucu ikinci;
        personelleriEsitle(m_db->session(), m_pdks->s(), ikinci);
        QVERIFY(ikinci.eklenenler.isEmpty());
        QCOMPARE(kartlar(), after);
    }

    // A number longer than a card holds is refused by name and the others come in; cut,
    // it stopped every later run on the card-number key.
    void refusesTooLongNumber()
    {
        m_pdks->s().exec(QStringLiteral("alter table personel_kartlari modify kartno varchar(30)"));
        m_pdks->kart(1, "100", "A", "B");
        m_pdks->kart(2, "12345678901234567", "Uzun", "Numara");
        m_pdks->kart(3, "1234567890123456", "Tam", "Onaltı");
        m_pdks->kart(4, "102", "C", "D");
        for (int run = 0; run < 2; ++run) {
            EsitlemeSonucu sonuc;
            personelleriEsitle(m_db->session(), m_pdks->s(), sonuc);
            QCOMPARE(sonuc.reddedilenler.size(), 1);
            QCOMPARE(sonuc.reddedilenler.first().kartno, QStringLiteral("12345678901234567"));
            QCOMPARE(sonuc.eklenenler.size(), run == 0 ? 3 : 0);
            QVERIFY(esitlemeMetni(sonuc).contains(QStringLiteral("    12345678901234567 Uzun Numara")));
        }
        QCOMPARE(kartlar(), (QStringList{"00100 A B - -", "00102 C D - -", "1234567890123456 Tam Onaltı - -"}));
    }

    // Cards without group or wage are listed at the end of a run, those added before
    // included, until their group and wage are set.
    void listsCardsWithoutGroupOrWage()
    {
        m_db->session().exec(QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim')"));
        DeductionFixture d(m_db->session());
        d.person(1, "200", "1", "60"); // complete
        d.person(2, "201", "1", "0");  // no wage
        d.person(3, "202", "9", "60"); // a group that does not exist
        m_pdks->kart(1, "100", "Yusuf", "Korkmaz");
        EsitlemeSonucu sonuc;
        personelleriEsitle(m_db->session(), m_pdks->s(), sonuc);
        QStringList eksik;
        for (const EksikKarti &k : sonuc.eksikler)
            eksik << k.kartno + QLatin1Char(' ') + k.eksikler;
        QCOMPARE(eksik,
                 (QStringList{"00100 grubu yok, saatlik ücreti yok", "201 saatlik ücreti yok", "202 grubu yok"}));

        m_db->session().exec(QStringLiteral("update personel_kartlari set hesap_kod=1, saatucreti_1=50 where "
                                            "kartno in ('00100', '201', '202')"));
        EsitlemeSonucu sonra;
        personelleriEsitle(m_db->session(), m_pdks->s(), sonra);
        QVERIFY(sonra.eksikler.isEmpty());
        QCOMPARE(esitlemeMetni(sonra), QStringList{"PDKS'deki 1 karttan 0 kart eklendi."});
    }

    // A payroll card without a number cannot be stored: the run stops there, the cards
    // before it stay added.
    void stopsAtCardWithoutNumber()
    {
        m_pdks->kart(1, "100", "A", "B");
        m_pdks->kart(2, "", "Boş", "Kart");
        m_pdks->kart(3, "102", "C", "D");
        EsitlemeSonucu sonuc;
        try {
            personelleriEsitle(m_db->session(), m_pdks->s(), sonuc);
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), QStringLiteral("Field 'kartno' must have a value"));
        }
        QCOMPARE(sonuc.eklenenler.size(), 1);
        QCOMPARE(kartlar(), QStringList{"00100 A B - -"});
    }
};

QTEST_GUILESS_MAIN(TestPersonelEsitleme)
#include "tst_personelesitleme.moc"
