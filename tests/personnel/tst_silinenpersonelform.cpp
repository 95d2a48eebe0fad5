/*
 * Drives TSilinenPersonelForm on a database that init rebuilds before every test, holding card 5
 * with its records already moved to the archive. The tests check the archive table and the live
 * tables the form environment exposes, and the messages recorded through Messages, whose shown
 * list init empties so each test sees only its own questions.
 */
#include "formortami.h"
#include "messages.h"
#include "personelarsivi.h"
#include "personelfixture.h"
#include "silinenpersonelform.h"

#include <QtTest>

// The archive window: restore and permanent delete of the selected archived card.
class TestSilinenPersonelForm : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;
    FormOrtami m_ortam;

private Q_SLOTS:
    void init()
    {
        m_db.clear();
        Messages::takeShown();
        PersonelFixture::kart(m_db.session(), 5, QStringLiteral("0005"));
        PersonelFixture::kayitlar(m_db.session(), 5, 20, 5, 1, 3);
        PersonelArsivi::arsivle(m_db.session(), 5);
    }

    void geriAl()
    {
        auto d = m_ortam.baslat(m_db);
        TSilinenPersonelForm f(*d);
        f.GeriAl();
        QCOMPARE(d->SilinenPersonelTable()->rowCountAll(), 0);
        QCOMPARE(d->personeltable()->rowCountAll(), 1);
        // The live lists show the person's rows again.
        QCOMPARE(d->giriscikistable()->rowCount(), 5);
        QCOMPARE(d->ozeltable()->rowCount(), 1);
        // Nothing selected any more: nothing happens.
        f.GeriAl();
        QCOMPARE(d->personeltable()->rowCountAll(), 1);
    }

    // A card archived by another program after the start shows when the window opens.
    void showsTheArchiveAsItIsNow()
    {
        auto d = m_ortam.baslat(m_db);
        PersonelFixture::kart(m_db.session(), 6, QStringLiteral("0006"));
        PersonelArsivi::arsivle(m_db.session(), 6);
        // The form is built after card 6 is archived, so its table has to be read when the form is
        // constructed, not when the environment started.
        TSilinenPersonelForm f(*d);
        QCOMPARE(d->SilinenPersonelTable()->rowCountAll(), 2);
    }

    void tamamenSil_data()
    {
        QTest::addColumn<bool>("evet");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void tamamenSil()
    {
        QFETCH(bool, evet);
        auto d = m_ortam.baslat(m_db);
        TSilinenPersonelForm f(*d);
        const QString once = PersonelFixture::icerik(m_db.session());
        // The queued answer is taken by the confirmation question, which must be the only message
        // shown.
        Messages::queueAnswer(evet ? QMessageBox::Yes : QMessageBox::No);
        f.TamamenSil();
        QCOMPARE(Messages::takeShown(), QStringList{TSilinenPersonelForm::kSilmeSorusu});
        if (!evet) {
            // Answering No leaves the whole content of the database as it was.
            QCOMPARE(PersonelFixture::icerik(m_db.session()), once);
            return;
        }
        // After Yes, no table in kTablolar keeps a row for id 5.
        for (const QString &t : PersonelFixture::kTablolar)
            QVERIFY2(PersonelFixture::idler(m_db.session(), t, 5).isEmpty(), qPrintable(t));
        QCOMPARE(d->SilinenPersonelTable()->rowCountAll(), 0);
    }
};

QTEST_MAIN(TestSilinenPersonelForm)
#include "tst_silinenpersonelform.moc"
