#include "formortami.h"
#include "messages.h"
#include "personelfixture.h"
#include "personelform.h"
#include "recordnavigator.h"
#include "satirfiltresi.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

// The personnel window: search, storing, deleting and manual intervention.
class TestPersonelform : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;
    FormOrtami m_ortam;

    std::unique_ptr<Tdatalar> baslat(const QString &ayarlar = {}) { return m_ortam.baslat(m_db, ayarlar); }

    static QStringList gorunen(Tpersonelform &f)
    {
        QStringList out;
        for (int r = 0; r < f.filtre()->rowCount(); ++r)
            out << f.filtre()->index(r, 1).data().toString(); // kartno
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_db.clear();
        Messages::takeShown();
        SqlSession &s = m_db.session();
        s.exec(QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim')"));
        PersonelFixture::kart(s, 1, QStringLiteral("12"), QStringLiteral("Ali"), QStringLiteral("Kaya"));
        PersonelFixture::kart(s, 2, QStringLiteral("120"), QStringLiteral("Veli"), QStringLiteral("Demir"));
        PersonelFixture::kart(s, 3, QStringLiteral("312"), QStringLiteral("İsmail"), QStringLiteral("12nci"));
        PersonelFixture::kart(s, 4, QStringLiteral("400"), QStringLiteral("ışık"), QStringLiteral("Öz"));
        PersonelFixture::kayitlar(s, 1, 10, 2, 1, 1);
    }

    void ara_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("kartlar");
        QTest::newRow("prefix on card number, first name and surname") << "12" << QStringList{"12", "120", "312"};
        QTest::newRow("cleared") << "" << QStringList{"12", "120", "312", "400"};
        QTest::newRow("letter case") << "VEL" << QStringList{"120"};
        QTest::newRow("Turkish dotted capital") << "is" << QStringList{"312"};
        QTest::newRow("Turkish dotless capital") << "IŞ" << QStringList{"400"};
        QTest::newRow("% is any run") << "%li" << QStringList{"12", "120"};
        QTest::newRow("_ is one character") << "_li" << QStringList{"12"};
        QTest::newRow("not inside") << "li" << QStringList{};
    }
    void ara()
    {
        QFETCH(QString, metin);
        QFETCH(QStringList, kartlar);
        auto d = baslat();
        Tpersonelform f(*d);
        f.personelAra()->setText(QStringLiteral("x"));
        f.personelAra()->setText(metin);
        QCOMPARE(gorunen(f), kartlar);
        // The card shown is one of the list.
        const QString kart = d->personeltable()->currentValue(QStringLiteral("kartno")).toString();
        QCOMPARE(kart, kartlar.value(0));
    }

    void grupBosKaydedilmez()
    {
        auto d = baslat();
        Tpersonelform f(*d);
        DataSet *k = d->personeltable();
        f.yeni();
        for (const auto &[sutun, deger] : {std::pair{"kartno", "500"},
                                           {"adi", "Can"},
                                           {"soyadi", "Ak"},
                                           {"sirket_kod", "1"},
                                           {"saatucreti_1", "50"}})
            k->setData(k->index(k->currentRow(), k->fieldIndex(QString::fromLatin1(sutun))),
                       QString::fromLatin1(deger));
        Messages::queueAnswer(QMessageBox::Ok);
        f.kaydet();
        QCOMPARE(Messages::takeShown(), QStringList{Tpersonelform::kGrupBos});
        QVERIFY(k->hasPendingChanges());
        QVERIFY(m_db.session().select(QStringLiteral("select id from personel_kartlari where kartno='500'")).isEmpty());
        k->setData(k->index(k->currentRow(), k->fieldIndex(QStringLiteral("hesap_kod"))), 1);
        // Nor without a card number.
        k->setData(k->index(k->currentRow(), k->fieldIndex(QStringLiteral("kartno"))), QString());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.kaydet());
        QVERIFY(k->hasPendingChanges());
        k->setData(k->index(k->currentRow(), k->fieldIndex(QStringLiteral("kartno"))), QStringLiteral("500"));
        f.kaydet();
        QCOMPARE(m_db.session()
                     .select(QStringLiteral("select count(*) from personel_kartlari where kartno='500'"))
                     .value(0, 0)
                     .toInt(),
                 1);
    }

    void silmeSorusu_data()
    {
        QTest::addColumn<bool>("evet");
        QTest::newRow("No: nothing changes") << false;
        QTest::newRow("Yes: the card moves to the archive") << true;
    }
    void silmeSorusu()
    {
        QFETCH(bool, evet);
        auto d = baslat();
        Tpersonelform f(*d);
        d->personeltable()->setCurrentRow(0); // card 12, id 1
        const QString once = PersonelFixture::icerik(m_db.session());
        Messages::queueAnswer(evet ? QMessageBox::Yes : QMessageBox::No);
        f.sil();
        QCOMPARE(Messages::takeShown(), QStringList{Tpersonelform::kSilmeSorusu});
        if (!evet) {
            QCOMPARE(PersonelFixture::icerik(m_db.session()), once);
            return;
        }
        QCOMPARE(PersonelFixture::idler(m_db.session(), QStringLiteral("silinen_personel_giriscikis"), 1),
                 (QStringList{"10", "11"}));
        QCOMPARE(d->SilinenPersonelTable()->rowCountAll(), 1);
        QCOMPARE(d->personeltable()->rowCountAll(), 3);
    }

    void elleMudahale_data()
    {
        QTest::addColumn<QString>("ayar");
        QTest::addColumn<bool>("degisir");
        QTest::newRow("off") << "" << false;
        QTest::newRow("on") << "[ayarlar]\nElleMudahale=1\n" << true;
    }
    void elleMudahale()
    {
        QFETCH(QString, ayar);
        QFETCH(bool, degisir);
        auto d = baslat(ayar);
        Tpersonelform f(*d);
        f.show();
        QCOMPARE(!f.girisCikisNavigator()->isHidden(), degisir);
        QCOMPARE(f.girisCikislar()->editTriggers() != QAbstractItemView::NoEditTriggers, degisir);
        // Only the selected person's records are read.
        QCOMPARE(d->giriscikistable()->rowCount(), 2);
    }
};

QTEST_MAIN(TestPersonelform)
#include "tst_personelform.moc"
