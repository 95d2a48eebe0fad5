#include "coklusecim.h"
#include "formortami.h"
#include "personelfixture.h"
#include "personelsecimform.h"
#include "satirfiltresi.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// The selection dialog's controls wired to its filter, as a caller uses it.
class TestPersonelsecimform : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;
    FormOrtami m_ortam;

    static QStringList kartlar(Tpersonelsecimform &f)
    {
        QStringList out;
        for (int r = 0; r < f.personellist()->model()->rowCount(); ++r)
            out << f.personellist()->model()->index(r, PersonelSecimi::Kartno).data().toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        SqlSession &s = m_db.session();
        s.exec(QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim'), (2, 'Ofis'), (3, 'Deneme')"));
        s.exec(QStringLiteral("insert into kodlar_sirket (id, aciklama) values (1, 'A'), (2, 'B')"));
        s.exec(QStringLiteral("insert into kodlar_departman (id, aciklama) values (1, 'Muhasebe'), (2, 'Satış')"));
        s.exec(QStringLiteral("insert into kodlar_bolum (id, aciklama) values (1, 'Dikiş'), (2, 'Kesim')"));
        PersonelFixture::kart(s, 4, QStringLiteral("100"), {}, {}, 1, 2);
        PersonelFixture::kart(s, 7, QStringLiteral("150"), {}, {}, 3, 1);
        PersonelFixture::kart(s, 12, QStringLiteral("1999"), {}, {}, 3, 2);
        PersonelFixture::kart(s, 13, QStringLiteral("200"), {}, {}, 2, 2);
    }

    void secimVeTamam()
    {
        auto d = m_ortam.baslat(m_db);
        Tpersonelsecimform f(*d);
        QString idlistesi;
        QTimer::singleShot(0, &f, [&] {
            // A failed check returns here: the dialog closes all the same.
            const auto kapat = qScopeGuard([&] {
                if (f.isVisible())
                    f.reject();
            });
            // The boxes hold exactly the rows of their tables; nothing ticked is any value.
            QCOMPARE(f.ccbCalismaGrubu()->count(), 3);
            QCOMPARE(f.ccbSirket()->metin(), CokluSecim::kFarketmez);
            f.ccbCalismaGrubu()->setTikli(QStringLiteral("1"), true);
            f.ccbCalismaGrubu()->setTikli(QStringLiteral("3"), true);
            QCOMPARE(f.ccbCalismaGrubu()->metin(), QStringLiteral("1,3"));
            QCOMPARE(kartlar(f), (QStringList{"100", "150", "1999"}));
            f.ccbSirket()->setTikli(QStringLiteral("2"), true);
            QCOMPARE(kartlar(f), (QStringList{"100", "1999"}));

            // Double click on the same row twice: that person, then the list as before.
            const QModelIndex ikinci = f.personellist()->model()->index(1, PersonelSecimi::Kartno);
            Q_EMIT f.personellist()->doubleClicked(ikinci);
            QCOMPARE(kartlar(f), QStringList{"1999"});
            QCOMPARE(f.kartindan()->currentText(), QStringLiteral("1999"));
            Q_EMIT f.personellist()->doubleClicked(f.personellist()->model()->index(0, PersonelSecimi::Kartno));
            QCOMPARE(kartlar(f), (QStringList{"100", "1999"}));
            QVERIFY(f.kartina()->currentText().isEmpty());

            // One selected row: every shown row is taken.
            f.personellist()->selectRow(1);
            f.BuildList();
            f.accept();
        });
        QCOMPARE(f.exec(), int(QDialog::Accepted));
        QCOMPARE(f.idlistesi(), QStringLiteral("(\"4\",\"12\")"));
        QCOMPARE(f.kartlistesi(), QStringLiteral("(\"100\",\"1999\")"));
        // Closing emptied the controls for the next showing.
        QVERIFY(f.ccbCalismaGrubu()->degerler().isEmpty());
        QVERIFY(f.kartindan()->currentText().isEmpty());
    }

    // A click opens the box and ticks nothing; a click on an entry of the open list
    // ticks that entry and leaves the list open for the next one.
    void tikYalnizcaGirdiye_data()
    {
        QTest::addColumn<QString>("kutu");
        for (const char *k : {"ccbCalismaGrubu", "ccbSirket", "ccbDepartman", "ccbBolum"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void tikYalnizcaGirdiye()
    {
        QFETCH(QString, kutu);
        auto d = m_ortam.baslat(m_db);
        Tpersonelsecimform f(*d);
        QStringList acilinca, ikinciyeTiklayinca;
        bool acik = false;
        QTimer::singleShot(0, &f, [&] {
            const auto kapat = qScopeGuard([&] {
                if (f.isVisible())
                    f.reject();
            });
            CokluSecim *c = f.findChild<CokluSecim *>(kutu);
            QVERIFY(c);
            // Through the window, as the pointer reaches it: the open list takes the
            // release of the click that opened it.
            const QPoint orta = c->mapTo(&f, c->rect().center());
            QTest::mousePress(f.windowHandle(), Qt::LeftButton, {}, orta);
            QTest::mouseRelease(f.windowHandle(), Qt::LeftButton, {}, orta);
            acik = c->view()->isVisible();
            acilinca = c->degerler();
            QWidget *liste = c->view()->viewport();
            const QPoint ikinci = c->view()->visualRect(c->view()->model()->index(1, 0)).center();
            QTest::mouseClick(liste->window()->windowHandle(), Qt::LeftButton, {},
                              liste->mapTo(liste->window(), ikinci));
            ikinciyeTiklayinca = c->degerler();
            c->hidePopup();
        });
        f.exec();
        QVERIFY(acik);
        QCOMPARE(acilinca, QStringList());
        QCOMPARE(ikinciyeTiklayinca, QStringList{"2"});
    }
};

QTEST_MAIN(TestPersonelsecimform)
#include "tst_personelsecimform.moc"
