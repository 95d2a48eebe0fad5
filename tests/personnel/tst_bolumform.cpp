/*
 * Tests the code-table window Tbolumform against a test database that is cleared before each test.
 * Each test seeds rows with SQL and builds the form's data through FormOrtami::baslat. It then
 * drives the window through the ListCommands actions bound to one data set, and checks both the
 * messages recorded by Messages and the rows left in the database. An answer queued with
 * Messages::queueAnswer is the reply to the question the next triggered action asks. The numbering
 * tests show that a free code number is looked up on the codes table and on both live and archived
 * cards, within 1 to 255.
 */
#include "bolumform.h"
#include "formortami.h"
#include "kodtablosu.h"
#include "listcommands.h"
#include "messages.h"

#include <QAction>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// The code-table window bound to the table its opener names.
class TestBolumform : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;
    FormOrtami m_ortam;

    // Reads the first column of the first result row as an int; the tests use it for counts and
    // for a single id.
    int sayi(const QString &sql) { return m_db.session().select(sql).value(0, 0).toInt(); }

    // Finds the command bar bound to the given data set by comparing each child's dataSet pointer,
    // and returns nullptr when none matches, which callers check with QVERIFY before triggering
    // anything.
    static ListCommands *komutlar(Tbolumform &f, DataSet *ds)
    {
        for (ListCommands *k : f.findChildren<ListCommands *>()) {
            if (k->dataSet() == ds)
                return k;
        }
        return nullptr;
    }

    // "Yeni", a name, "Kaydet" on the companies' page.
    void yeniSirket(Tbolumform &f, Tdatalar &d, const QString &ad)
    {
        ListCommands *k = komutlar(f, d.sirkettable());
        QVERIFY(k);
        k->yeni()->trigger();
        DataSet *ds = d.sirkettable();
        // The name goes into the row that "Yeni" made current, addressed through the aciklama
        // column's field index rather than a fixed column.
        ds->setData(ds->index(ds->currentRow(), ds->fieldIndex(QStringLiteral("aciklama"))), ad);
        k->kaydet()->trigger();
    }

private Q_SLOTS:
    void init()
    {
        // Starting from an empty database and an empty message list keeps one test's rows and
        // messages out of the next one's comparisons.
        m_db.clear();
        Messages::takeShown();
    }

    // A card keeps a code in one byte: a new code takes the lowest number free on the
    // codes and on the cards (live and archived), never one above 255.
    void yeniKodBosNumarayi_data()
    {
        QTest::addColumn<QString>("veri");
        QTest::addColumn<int>("numara");
        // Ids 1, 2 and 255 are taken, so the new code gets 3: the lowest gap counts, not the
        // highest id plus one.
        QTest::newRow("after 255, the lowest free") << "insert into kodlar_sirket (id, aciklama) values (1, 'A'), "
                                                       "(2, 'B'), (255, 'C')"
                                                    << 3;
        // Codes 1 and 255 exist, 2 is carried only by a live card and 3 only by an archived one,
        // so 4 is the first number free everywhere.
        QTest::newRow("a card still carries a deleted code's number")
            << "insert into kodlar_sirket (id, aciklama) values (1, 'A'), (255, 'C');"
               "insert into personel_kartlari (id, kartno, sirket_kod) values (1, '00001', 2);"
               "insert into silinen_personel_kartlari (id, kartno, sirket_kod) values (2, '00002', 3)"
            << 4;
        QTest::newRow("empty table") << "" << 1;
    }
    void yeniKodBosNumarayi()
    {
        QFETCH(QString, veri);
        QFETCH(int, numara);
        if (!veri.isEmpty())
            m_db.session().exec(veri);
        auto d = m_ortam.baslat(m_db);
        Tbolumform f(*d);
        yeniSirket(f, *d, QStringLiteral("Yeni Şirket"));
        // No message means the store was not refused.
        QCOMPARE(Messages::takeShown(), QStringList());
        QCOMPARE(sayi(QStringLiteral("select id from kodlar_sirket where aciklama='Yeni Şirket'")), numara);
    }

    void ikiYuzElliAltinciKodReddedilir()
    {
        // The seq_1_to_255 sequence table fills every number from 1 to 255, leaving none free.
        m_db.session().exec(QStringLiteral("insert into kodlar_sirket (id, aciklama) select seq, concat('Ş', seq) "
                                           "from seq_1_to_255"));
        auto d = m_ortam.baslat(m_db);
        Tbolumform f(*d);
        yeniSirket(f, *d, QStringLiteral("Fazla"));
        QCOMPARE(Messages::takeShown(), QStringList{KodTablosu::doluMesaji(QStringLiteral("kodlar_sirket"))});
        QCOMPARE(sayi(QStringLiteral("select count(*) from kodlar_sirket")), 255);
        // Drops the refused row, which is still pending, so the data set is left without unsaved
        // edits.
        d->sirkettable()->cancel();
    }

    // Deleting a code asks first and says how many cards carry it.
    void kodSilmeSorusu_data()
    {
        QTest::addColumn<bool>("evet");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void kodSilmeSorusu()
    {
        QFETCH(bool, evet);
        m_db.session().exec(QStringLiteral("insert into kodlar_bolum (id, aciklama) values (4, 'Dikiş');"
                                           "insert into personel_kartlari (id, kartno, bolum_kod) values "
                                           "(1, '00001', 4), (2, '00002', 4), (3, '00003', 1)"));
        auto d = m_ortam.baslat(m_db);
        Tbolumform f(*d);
        ListCommands *k = komutlar(f, d->bolumtable());
        QVERIFY(k);
        d->bolumtable()->setCurrentRow(0);
        // The answer has to be queued before the trigger, because the question is asked while the
        // delete runs.
        Messages::queueAnswer(evet ? QMessageBox::Yes : QMessageBox::No);
        k->sil()->trigger();
        // The count in the question is 2: cards 1 and 2 carry code 4, while card 3 carries code 1.
        QCOMPARE(Messages::takeShown(),
                 QStringList{"\"Dikiş\" kodunu silmek istediğinizden emin misiniz?\n\n2 personel kartı bu kodu "
                             "taşıyor: kartlar kodun numarasını taşımaya devam eder, ama listelerde ve seçimde kodun "
                             "adı görünmez."});
        QCOMPARE(sayi(QStringLiteral("select count(*) from kodlar_bolum")), evet ? 0 : 1);
        // With either answer, both cards still hold code 4.
        QCOMPARE(sayi(QStringLiteral("select count(*) from personel_kartlari where bolum_kod=4")), 2);
    }

    void acilanTablo()
    {
        m_db.session().exec(QStringLiteral("insert into kodlar_sirket (aciklama) values ('Merkez')"));
        m_db.session().exec(QStringLiteral("insert into kodlar_departman (aciklama) values ('Muhasebe'), ('Satış')"));
        auto d = m_ortam.baslat(m_db);
        Tbolumform f(*d);
        const struct
        {
            QString baslik, tablo, ilk;
        } acilislar[]
            = {{"Departman Kodları", "kodlar_departman", "Muhasebe"}, {"Şirket Kodları", "kodlar_sirket", "Merkez"}};
        for (const auto &a : acilislar) {
            QString gorunen;
            // ac does not return until the window closes, so the check is scheduled on a
            // zero-delay timer. The timer reads column 1 of the first row of the visible grid,
            // then calls reject to end the window.
            QTimer::singleShot(0, &f, [&] {
                for (QTableView *g : f.findChildren<QTableView *>()) {
                    if (g->isVisible())
                        gorunen = g->model()->index(0, 1).data().toString();
                }
                f.reject();
            });
            // The same form object is opened on both tables in turn, so the second pass checks
            // that it rebinds its title, table and grid.
            f.ac(a.baslik, a.tablo);
            QCOMPARE(f.windowTitle(), a.baslik);
            QCOMPARE(f.tablo(), a.tablo);
            QCOMPARE(gorunen, a.ilk);
        }
    }
};

QTEST_MAIN(TestBolumform)
#include "tst_bolumform.moc"
