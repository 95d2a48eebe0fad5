#include "ayarlarform.h"
#include "kurallistesi.h"
#include "kuralortami.h"
#include "listcommands.h"
#include "messages.h"
#include "planlamaform.h"
#include "tarihkutusu.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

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

    // The button of the window that shows `action`.
    static QToolButton *dugme(QWidget *pencere, QAction *action)
    {
        for (QToolButton *b : pencere->findChildren<QToolButton *>()) {
            if (b->defaultAction() == action)
                return b;
        }
        return nullptr;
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

    // Asked first, with what hangs on the group; on Yes the group's plan goes first,
    // then the group, and the card keeps naming it.
    void deletingAGroup_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No changes nothing") << false;
        QTest::newRow("Yes deletes") << true;
    }
    void deletingAGroup()
    {
        QFETCH(bool, yes);
        Tayarlarform &f = ac(QString::fromUtf8(kVeri));
        Messages::queueAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        f.gruplar()->sil()->trigger();
        QCOMPARE(Messages::takeShown(),
                 QStringList{"\"Üretim\" grubunu silmek istediğinizden emin misiniz?\n\nBu grupta 1 personel var: "
                             "başka bir gruba alınana kadar kapıda geri çevrilecekler (\"Hesap Grubu yok\").\nGrubun "
                             "planındaki 2 gün de silinecek."});
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from grup where id=1")), yes ? 0 : 1);
        QCOMPARE(m_o.sayi(QStringLiteral("select hesap_kod from personel_kartlari where id=5")), 1);
        if (!yes) {
            QCOMPARE(plan(), QStringLiteral("1:2024-01-01:1,1:2024-01-02:1,2:2024-01-01:2"));
            return;
        }
        QCOMPARE(plan(), QStringLiteral("2:2024-01-01:2"));
        QCOMPARE(f.gruplar()->dataSet()->currentId().toInt(), 2);
        QCOMPARE(f.plan()->dataSet()->rowCount(), 1); // the plan follows the group now selected
        // A group nobody is in and with no plan: the question alone.
        Messages::queueAnswer(QMessageBox::Yes);
        f.gruplar()->sil()->trigger();
        m_o.s().exec(QStringLiteral("insert into grup (id, aciklama) values (3, 'Boş')"));
        f.gruplar()->dataSet()->refresh();
        Messages::takeShown();
        Messages::queueAnswer(QMessageBox::No);
        f.gruplar()->sil()->trigger();
        QCOMPARE(Messages::takeShown(), QStringList{"\"Boş\" grubunu silmek istediğinizden emin misiniz?"});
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

    // A plan cell opened and closed without a change leaves "Kaydet" free for the edit
    // after it, and that edit is stored.
    void anUnchangedCellDoesNotHideTheNextEdit()
    {
        Tayarlarform &f = ac(QString::fromUtf8(kVeri));
        f.setWindowModality(Qt::ApplicationModal);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTableView *g = f.plan()->grid();
        DataSet *planlar = f.plan()->dataSet();
        const QModelIndex hucre = g->model()->index(1, planlar->fieldIndex(QStringLiteral("gun_id"))); // 2024-01-02
        g->setFocus();
        g->setCurrentIndex(hucre);
        auto duzenle = [&](auto &&tuslar) {
            QTest::keyClick(g, Qt::Key_F2);
            auto *liste = qobject_cast<QComboBox *>(QApplication::focusWidget());
            QVERIFY(liste);
            tuslar(liste);
            QTest::keyClick(liste, Qt::Key_Return);
            QTRY_VERIFY(!g->indexWidget(hucre));
        };
        duzenle([](QComboBox *) {});
        QVERIFY(!f.plan()->kaydet()->isEnabled());
        duzenle([](QComboBox *liste) { QTest::keyClick(liste, Qt::Key_Down); }); // Hafta İçi -> Cumartesi
        QVERIFY(f.plan()->kaydet()->isEnabled());
        QTest::mouseClick(dugme(&f, f.plan()->kaydet()), Qt::LeftButton);
        QCOMPARE(plan(), QStringLiteral("1:2024-01-01:1,1:2024-01-02:2,2:2024-01-01:2"));
    }

    // Dates are typed into the generation window as they are written, after a click or
    // Tab, whatever was in the box; a date that does not exist is refused with a message
    // and nothing is generated until it is put right.
    void datesTypedIntoTheGenerationWindow_data()
    {
        QTest::addColumn<QString>("tarihinden");
        QTest::addColumn<QString>("tarihine");
        QTest::addColumn<QString>("sonuc"); // empty: refused, the window stays open
        const QString ikiGun = QStringLiteral("1:2024-01-01:2,1:2024-01-02:-,2:2024-01-01:2");
        QTest::newRow("with dots") << "01.01.2024"
                                   << "02.01.2024" << ikiGun;
        QTest::newRow("as digits") << "01012024"
                                   << "02012024" << ikiGun;
        QTest::newRow("short forms") << "1.1.24"
                                     << "2.1.2024" << ikiGun;
        QTest::newRow("a day February has not") << "01.01.2024"
                                                << "31.02.2024"
                                                << "";
        QTest::newRow("a year of no digits") << "01.01.2024"
                                             << "13.12.0000"
                                             << "";
    }
    void datesTypedIntoTheGenerationWindow()
    {
        QFETCH(QString, tarihinden);
        QFETCH(QString, tarihine);
        QFETCH(QString, sonuc);
        ac(QString::fromUtf8(kVeri));
        const QString once = plan();
        m_planlama->setWindowModality(Qt::ApplicationModal);
        m_planlama->show();
        QVERIFY(QTest::qWaitForWindowActive(m_planlama.get()));
        m_planlama->gun(0)->setCurrentIndex(2);
        // "Tarihinden" clicked, its text chosen whole with Ctrl+A; "Tarihine" reached with Tab.
        QTest::mouseClick(m_planlama->tarihinden(), Qt::LeftButton);
        QTest::keyClick(m_planlama->tarihinden(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m_planlama->tarihinden(), tarihinden);
        m_planlama->tarihine()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(m_planlama->tarihine(), tarihine);
        Messages::queueAnswer(QMessageBox::Ok);
        QTest::mouseClick(m_planlama->islembaslat(), Qt::LeftButton);
        if (sonuc.isEmpty()) {
            QCOMPARE(Messages::takeShown(),
                     QStringList{QStringLiteral("\"%1\" geçerli bir tarih değil. Tarihi gün, ay ve yıl sırasıyla "
                                                "13.12.2026 biçiminde yazınız.")
                                     .arg(tarihine)});
            QVERIFY(m_planlama->isVisible());
            QCOMPARE(plan(), once);
            m_planlama->hide();
            return;
        }
        Messages::warning(nullptr, {}); // the queued answer, not asked for
        QCOMPARE(Messages::takeShown(), QStringList{QString()});
        QVERIFY(!m_planlama->isVisible());
        QCOMPARE(plan(), sonuc);
    }

    // The plan generation window fills the selected group's plan for its range, each
    // weekday with its choice, and the plan list shows it.
    void generatingFromTheWindow()
    {
        Tayarlarform &f = ac(QString::fromUtf8(kVeri));
        m_planlama->show();
        QCOMPARE(Tplanlamaform::tarih(m_planlama->tarihinden()), QDate::currentDate());
        // No weekday chosen: every date would have no limits, and the group would pass freely.
        m_planlama->tarihinden()->setTarih(QDate(2024, 1, 1));
        m_planlama->tarihine()->setTarih(QDate(2024, 1, 2));
        Messages::takeShown();
        QTest::mouseClick(m_planlama->islembaslat(), Qt::LeftButton);
        const QStringList kutular = Messages::takeShown();
        QVERIFY2(kutular.size() == 1 && kutular.first().startsWith(QStringLiteral("Hiçbir güne gün tipi seçilmedi")),
                 qPrintable(kutular.join(u'|')));
        QVERIFY(m_planlama->isVisible());
        QCOMPARE(plan(), QStringLiteral("1:2024-01-01:1,1:2024-01-02:1,2:2024-01-01:2"));
        m_planlama->gun(0)->setCurrentIndex(2); // Monday: Cumartesi
        m_planlama->tarihinden()->setTarih(QDate(2024, 1, 1));
        m_planlama->tarihine()->setTarih(QDate(2024, 1, 2));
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
