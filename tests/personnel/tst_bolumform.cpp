#include "bolumform.h"
#include "formortami.h"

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

private Q_SLOTS:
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
            QTimer::singleShot(0, &f, [&] {
                for (QTableView *g : f.findChildren<QTableView *>()) {
                    if (g->isVisible())
                        gorunen = g->model()->index(0, 1).data().toString();
                }
                f.reject();
            });
            f.ac(a.baslik, a.tablo);
            QCOMPARE(f.windowTitle(), a.baslik);
            QCOMPARE(f.tablo(), a.tablo);
            QCOMPARE(gorunen, a.ilk);
        }
    }
};

QTEST_MAIN(TestBolumform)
#include "tst_bolumform.moc"
