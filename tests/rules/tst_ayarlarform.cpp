#include "ayarlarform.h"
#include "kurallistesi.h"
#include "kuralortami.h"
#include "listcommands.h"
#include "messages.h"
#include "planlamaform.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

// The groups and plans window and the plan generation window on the data module.
class TestAyarlarform : public QObject
{
    Q_OBJECT
private:
    KuralOrtami m_o;
    std::unique_ptr<Tayarlarform> m_form;
    std::unique_ptr<Tplanlamaform> m_planlama;

    Tayarlarform &ac(const QString &veri)
    {
        m_o.db.clear();
        if (!veri.isEmpty())
            m_o.s().exec(veri);
        Tdatalar &d = m_o.baslat();
        m_form = std::make_unique<Tayarlarform>(d, nullptr);
        m_planlama = std::make_unique<Tplanlamaform>(d, nullptr);
        m_form->setPencereler(nullptr, m_planlama.get());
        return *m_form;
    }
    QString plan()
    {
        return m_o.s()
            .select(QStringLiteral("select group_concat(concat(grup_id, ':', tarih, ':', ifnull(gun_id, '-')) order by "
                                   "grup_id, tarih) from plan"))
            .value(0, 0)
            .toString();
    }

    static constexpr const char *kVeri
        = "insert into grup (id, aciklama) values (1, 'Üretim'), (2, 'Depo');"
          "insert into gun (id, aciklama) values (1, 'Hafta İçi'), (2, 'Cumartesi');"
          "insert into plan (grup_id, tarih, gun_id) values (1, '2024-01-01', 1), (1, '2024-01-02', 1), "
          "(2, '2024-01-01', 2);"
          "insert into personel_kartlari (id, kartno, hesap_kod) values (5, '00005', 1)";

private Q_SLOTS:
    void cleanup()
    {
        m_form.reset();
        m_planlama.reset();
        m_o.bitir();
        Messages::takeShown();
    }

    void topluSil_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("after");
        QTest::newRow("No changes nothing") << false << "1:2024-01-01:1,1:2024-01-02:1,2:2024-01-01:2";
        QTest::newRow("Yes empties the selected group's plan only") << true << "2:2024-01-01:2";
    }

    void topluSil()
    {
        QFETCH(bool, yes);
        QFETCH(QString, after);
        Tayarlarform &f = ac(QString::fromUtf8(kVeri));
        Messages::queueAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        f.topluSil()->click();
        QCOMPARE(Messages::takeShown(), QStringList{Tayarlarform::kTopluSilSorusu});
        QCOMPARE(plan(), after);
        QCOMPARE(f.plan()->dataSet()->rowCount(), yes ? 0 : 2);
    }

    // The group's plan goes first, then the group; the card keeps naming it. No question.
    void deletingAGroup()
    {
        Tayarlarform &f = ac(QString::fromUtf8(kVeri));
        f.gruplar()->sil()->trigger();
        QCOMPARE(Messages::takeShown(), QStringList());
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from grup where id=1")), 0);
        QCOMPARE(plan(), QStringLiteral("2:2024-01-01:2"));
        QCOMPARE(m_o.sayi(QStringLiteral("select hesap_kod from personel_kartlari where id=5")), 1);
        QCOMPARE(f.gruplar()->dataSet()->currentId().toInt(), 2);
        QCOMPARE(f.plan()->dataSet()->rowCount(), 1); // the plan follows the group now selected
    }

    void silOnEmptyLists()
    {
        Tayarlarform &f = ac(QString());
        f.gruplar()->sil()->trigger();
        f.plan()->sil()->trigger();
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from grup")), 0);
        QCOMPARE(Messages::takeShown(), QStringList());
    }

    // "Yeni", then "Kaydet": the new group is stored and the cursor stands on it, last.
    void newGroupStoredAndLast()
    {
        Tayarlarform &f = ac(QString::fromUtf8(kVeri));
        f.gruplar()->dataSet()->setCurrentRow(0);
        f.gruplar()->komutlar()->yeni()->trigger();
        DataSet *g = f.gruplar()->dataSet();
        g->setData(g->index(g->currentRow(), g->fieldIndex(QStringLiteral("aciklama"))), QStringLiteral("Bakım"));
        QVERIFY(f.gruplar()->kaydet()->isEnabled());
        f.gruplar()->kaydet()->trigger();
        QVERIFY(!f.gruplar()->kaydet()->isEnabled());
        QCOMPARE(g->currentRow(), 2);
        QCOMPARE(g->currentValue(QStringLiteral("aciklama")).toString(), QStringLiteral("Bakım"));
    }

    // The plan generation window fills the selected group's plan for its range, each
    // weekday with its choice, and the plan list shows it.
    void generatingFromTheWindow()
    {
        Tayarlarform &f = ac(QString::fromUtf8(kVeri));
        m_planlama->show();
        QCOMPARE(Tplanlamaform::tarih(m_planlama->tarihinden()), QDate::currentDate());
        // No weekday chosen: every date would have no limits, and the group would pass freely.
        m_planlama->tarihinden()->setDate(QDate(2024, 1, 1));
        m_planlama->tarihine()->setDate(QDate(2024, 1, 2));
        Messages::takeShown();
        QTest::mouseClick(m_planlama->islembaslat(), Qt::LeftButton);
        const QStringList kutular = Messages::takeShown();
        QVERIFY2(kutular.size() == 1 && kutular.first().startsWith(QStringLiteral("Hiçbir güne gün tipi seçilmedi")),
                 qPrintable(kutular.join(u'|')));
        QVERIFY(m_planlama->isVisible());
        QCOMPARE(plan(), QStringLiteral("1:2024-01-01:1,1:2024-01-02:1,2:2024-01-01:2"));
        m_planlama->gun(0)->setCurrentIndex(2); // Monday: Cumartesi
        m_planlama->tarihinden()->setDate(QDate(2024, 1, 1));
        m_planlama->tarihine()->setDate(QDate(2024, 1, 2));
        m_planlama->islembaslat()->click();
        QVERIFY(!m_planlama->isVisible());
        QCOMPARE(plan(), QStringLiteral("1:2024-01-01:2,1:2024-01-02:-,2:2024-01-01:2"));
        QCOMPARE(f.plan()->dataSet()->rowCount(), 2);
        // Closed, it forgets the week.
        QCOMPARE(m_planlama->gun(0)->currentIndex(), 0);
    }
};

QTEST_MAIN(TestAyarlarform)
#include "tst_ayarlarform.moc"
