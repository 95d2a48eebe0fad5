/*
 * Drives the day-type form (Tgunform) and its linked breaks form (Tmolaform) over a fixture
 * database, as a user would. Each test calls ac() to reset the database and build both forms on
 * the same data, then triggers list actions or types into grid cells. Confirmation boxes are
 * answered from Messages::queueAnswer, and the shown texts are collected with Messages::takeShown.
 * The resulting rows are read back with m_o.sayi. cleanup() tears the forms down, ends the
 * environment and drops leftover messages, so every test starts from a clean state.
 */
#include "grid.h"
#include "gunform.h"
#include "kuraldenetimi.h"
#include "kurallistesi.h"
#include "kuralortami.h"
#include "listcommands.h"
#include "messages.h"
#include "molaform.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// The day types window with its windows, and the breaks window.
class TestGunform : public QObject
{
    Q_OBJECT
private:
    // Holds the test database and the environment both forms are built on; ac() clears and
    // restarts it for each test.
    KuralOrtami m_o;
    std::unique_ptr<Tgunform> m_form;
    std::unique_ptr<Tmolaform> m_mola;

    // Fixture: day type 1 has three windows, one of them 23:00–05:00 past midnight, and two
    // breaks, the 13:00 one lying in no window. Day type 2 has one window. One plan row names type
    // 1. The expected messages count exactly these rows.
    static constexpr const char *kVeri
        = "insert into gun (id, aciklama) values (1, 'Hafta İçi'), (2, 'Cumartesi');"
          "insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) values "
          "(1, 1, '08:00', '10:00', '00:00', 2), (1, 2, '10:00', '12:00', '00:15', 0), "
          "(1, 1, '23:00', '05:00', '00:00', 1), (2, 1, '08:00', '12:00', '00:00', 3);"
          "insert into mola (gun_id, basla, bitis) values (1, '09:00', '09:15'), (1, '13:00', '13:30');"
          "insert into plan (grup_id, tarih, gun_id) values (1, '2024-01-01', 1)";

    // Rebuilds everything from scratch. The database is cleared, then filled from veri unless it
    // is empty, and baslat is called. Both forms are built on the returned data, and the breaks
    // form is linked to the day form so its list follows the selected day type. The forms must be
    // built after baslat because they take its data.
    Tgunform &ac(const char *veri = kVeri)
    {
        m_o.db.clear();
        if (*veri)
            m_o.s().exec(QString::fromUtf8(veri));
        Tdatalar &d = m_o.baslat();
        m_form = std::make_unique<Tgunform>(d, nullptr);
        m_mola = std::make_unique<Tmolaform>(d, nullptr);
        m_form->setMolaform(m_mola.get());
        m_form->show();
        return *m_form;
    }

    // The marks of the rows of a list, as the grid shows them.
    static QStringList marks(KuralListesi *l)
    {
        QStringList out;
        for (int r = 0; r < l->sutunlar()->rowCount(); ++r)
            out << (l->sutunlar()->index(r, 0).data(Grid::WarningRole).toBool() ? l->sutunlar()->uyari(r) : QString());
        return out;
    }

private Q_SLOTS:
    // The day form is reset first because it was handed a raw pointer to the breaks form. Draining
    // Messages keeps one test's unread boxes out of the next.
    void cleanup()
    {
        m_form.reset();
        m_mola.reset();
        m_o.bitir();
        Messages::takeShown();
    }

    // Asked first, with what hangs on the day type; on Yes its windows go with it, its
    // breaks and the plan rows naming it stay.
    void deletingADayType_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No changes nothing") << false;
        QTest::newRow("Yes deletes") << true;
    }
    void deletingADayType()
    {
        QFETCH(bool, yes);
        // The fixture selects day type 1, "Hafta İçi", so the question counts its 1 plan day, 3
        // windows and 2 breaks.
        Tgunform &f = ac();
        Messages::queueAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        f.gunler()->sil()->trigger();
        QCOMPARE(Messages::takeShown(),
                 QStringList{"\"Hafta İçi\" gün tipini silmek istediğinizden emin misiniz?\n\n1 grubun planında 1 gün "
                             "bu gün tipini kullanıyor: bu günlerde geçişler sınırsız serbest olacak (\"Günlük Plan "
                             "Boş\").\nGün tipinin 3 zaman penceresi de silinecek.\n2 molası yerinde kalacak."});
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from gun where id=1")), yes ? 0 : 1);
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from gun_detay where gun_id=1")), yes ? 0 : 3);
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from gun_detay where gun_id=2")), 1);
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from mola where gun_id=1")), 2);
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from plan where gun_id=1")), 1);
        // After Yes the selection moves on to day type 2, whose single window is shown; after No
        // type 1 and its 3 windows remain.
        QCOMPARE(f.pencereler()->dataSet()->rowCount(), yes ? 1 : 3); // the windows of the day type now selected
    }

    // A window or a break: asked first, with the plan dates of its day type.
    void deletingAWindowOrABreak_data()
    {
        QTest::addColumn<bool>("mola");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("soru");
        const QString pencere = QStringLiteral("08:00-10:00 zaman penceresini silmek istediğinizden emin misiniz?\n\n"
                                               "Bu gün tipini 1 plan günü kullanıyor: bu günlerde 08:00-10:00 "
                                               "arasındaki geçişler sınırsız serbest olacak.");
        const QString mola = QStringLiteral("09:00-09:15 molasını silmek istediğinizden emin misiniz?\n\nBu gün tipini "
                                            "1 plan günü kullanıyor: bu günlerde 09:00-09:15 arasındaki geçişler artık "
                                            "mola sayılmayacak.");
        QTest::newRow("window, No") << false << false << pencere;
        QTest::newRow("window, Yes") << false << true << pencere;
        QTest::newRow("break, No") << true << false << mola;
        QTest::newRow("break, Yes") << true << true << mola;
    }
    void deletingAWindowOrABreak()
    {
        QFETCH(bool, mola);
        QFETCH(bool, yes);
        QFETCH(QString, soru);
        Tgunform &f = ac();
        // Row 0 is 08:00–10:00 in the windows list or 09:00–09:15 in the breaks list, which is
        // what the expected question names.
        KuralListesi *liste = mola ? m_mola->molalar() : f.pencereler();
        liste->dataSet()->setCurrentRow(0);
        // Either table's count for day type 1 drops by one on Yes and stays at this value on No.
        const int once = liste->dataSet()->rowCount();
        Messages::queueAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        liste->sil()->trigger();
        QCOMPARE(Messages::takeShown(), QStringList{soru});
        QCOMPARE(m_o.sayi(mola ? QStringLiteral("select count(*) from mola where gun_id=1")
                               : QStringLiteral("select count(*) from gun_detay where gun_id=1")),
                 yes ? once - 1 : once);
    }

    void silOnEmptyLists()
    {
        // An empty string skips the fixture insert, so every list is empty; sil on each must
        // neither delete nor ask anything.
        Tgunform &f = ac("");
        f.gunler()->sil()->trigger();
        f.pencereler()->sil()->trigger();
        m_mola->molalar()->sil()->trigger();
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from gun")), 0);
        QCOMPARE(Messages::takeShown(), QStringList());
    }

    // A new window starts with no kind; a window without a start time is refused with
    // the column named, and "Kaydet" stays enabled.
    void newWindow()
    {
        Tgunform &f = ac();
        KuralListesi *p = f.pencereler();
        p->komutlar()->yeni()->trigger();
        DataSet *ds = p->dataSet();
        const int row = ds->currentRow();
        QCOMPARE(ds->currentValue(QStringLiteral("tip")).toInt(), 0);
        // The kind shows as blank in the grid rather than as any named kind, while the stored
        // value is 0.
        QCOMPARE(p->sutunlar()->index(row, ds->fieldIndex(QStringLiteral("tip"))).data().toString(), QString());
        // After Yeni the cursor lands on the kind column, the first one to fill.
        QCOMPARE(p->grid()->currentIndex().column(), ds->fieldIndex(QStringLiteral("tip")));
        p->kaydet()->trigger();
        QCOMPARE(Messages::takeShown(), QStringList{"Field 'Başla' must have a value"});
        // Kaydet staying enabled shows the refused row is still pending, not dropped.
        QVERIFY(p->kaydet()->isEnabled());
        // Start, end and duration are all written through the grid model, the same path as a
        // user's edit.
        for (const char *c : {"basla", "bitis", "sure"})
            p->sutunlar()->setData(p->sutunlar()->index(row, ds->fieldIndex(QString::fromLatin1(c))), QTime(13, 0));
        ds->setData(ds->index(row, ds->fieldIndex(QStringLiteral("giris_sayisi"))), 0);
        p->kaydet()->trigger();
        QCOMPARE(Messages::takeShown(), QStringList());
        // The saved row is found with kind 0 and its 13:00 start, stored as '13:00:00'.
        QCOMPARE(m_o.sayi(QStringLiteral("select count(*) from gun_detay where gun_id=1 and tip=0 and "
                                         "basla='13:00:00'")),
                 1);
        QCOMPARE(ds->currentRow(), ds->rowCount() - 1);
        // "İptal" after "Yeni" leaves nothing.
        p->komutlar()->yeni()->trigger();
        p->komutlar()->iptal()->trigger();
        // 3 fixture windows plus the one saved above; the cancelled new row adds none.
        QCOMPARE(ds->rowCount(), 4);
    }

    // "Giriş Sayısı" is typed into its cell as a whole number: text that is not one is
    // refused with a message on Enter and the cell stays open to be put right; a number
    // is stored as typed.
    void entryCountTypedIntoItsCell_data()
    {
        QTest::addColumn<QString>("tuslar");
        QTest::addColumn<QString>("uyari"); // empty: taken
        QTest::addColumn<int>("kayit");
        QTest::newRow("a whole number") << "7" << "" << 7;
        // Each refused case leaves the stored value at the fixture's 2.
        QTest::newRow("a fraction") << "3,5" << "\"Giriş Sayısı\" bir tam sayı olmalıdır." << 2;
        QTest::newRow("letters") << "iki"
                                 << "\"Giriş Sayısı\" alanına yazılan \"iki\" bir sayı değil. Sayıyı 85,50 "
                                    "biçiminde yazınız."
                                 << 2;
        // 3000000000 is above 2147483647, the largest value of a 32-bit signed integer.
        QTest::newRow("more than the column holds")
            << "3000000000" << "\"Giriş Sayısı\" -2147483648 ile 2147483647 arasında bir tam sayı olmalıdır." << 2;
    }
    void entryCountTypedIntoItsCell()
    {
        QFETCH(QString, tuslar);
        QFETCH(QString, uyari);
        QFETCH(int, kayit);
        Tgunform &f = ac();
        // Made modal and waited on until active so the F2 editor receives keyboard focus and
        // QApplication::focusWidget returns it.
        f.setWindowModality(Qt::ApplicationModal);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        KuralListesi *p = f.pencereler();
        DataSet *ds = p->dataSet();
        const QModelIndex hucre = p->sutunlar()->index(0, ds->fieldIndex(QStringLiteral("giris_sayisi")));
        p->grid()->setFocus();
        p->grid()->setCurrentIndex(hucre);
        QTest::keyClick(p->grid(), Qt::Key_F2);
        auto *kutu = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(kutu);
        // The editor opens on the first window's stored entry count, 2.
        QCOMPARE(kutu->text(), QStringLiteral("2"));
        // Selects the current text so the typed keys replace it rather than append.
        QTest::keyClick(kutu, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(kutu, tuslar);
        Messages::queueAnswer(QMessageBox::Ok);
        QTest::keyClick(kutu, Qt::Key_Return);
        if (uyari.isEmpty()) {
            // When the value is accepted no box uses the queued Ok. This empty warning consumes
            // it, and the single empty string then proves nothing else was shown.
            Messages::warning(nullptr, {}); // the answer not asked for
            QCOMPARE(Messages::takeShown(), QStringList{QString()});
            QTRY_VERIFY(!p->grid()->indexWidget(hucre));
            p->kaydet()->trigger();
        } else {
            QCOMPARE(Messages::takeShown(), QStringList{uyari});
            QCoreApplication::processEvents();
            // On refusal the same editor widget remains on the cell, keeping the rejected text.
            QCOMPARE(p->grid()->indexWidget(hucre), kutu); // still open, with what was typed
            QCOMPARE(kutu->text(), tuslar);
            // Kaydet is disabled while the cell editor holds an unaccepted value.
            QVERIFY(!p->kaydet()->isEnabled());
        }
        // The first fixture window by id holds the result: the typed 7, or 2 when refused.
        QCOMPARE(m_o.sayi(QStringLiteral("select giris_sayisi from gun_detay where gun_id=1 order by id limit 1")),
                 kayit);
    }

    // Odd rules are stored, and marked: a window past midnight written elsewhere (the window
    // splits one), windows that overlap, a break in no window.
    void oddRulesMarked()
    {
        Tgunform &f = ac();
        // Only the third window, 23:00–05:00, is marked, with kTersPencere.
        QCOMPARE(marks(f.pencereler()), (QStringList{QString(), QString(), KuralDenetimi::kTersPencere}));
        m_mola->show();
        QCOMPARE(marks(m_mola->molalar()), (QStringList{QString(), KuralDenetimi::kMolaDisarida}));
        // The warning line names the second row, the 13:00–13:30 break that lies in no window.
        QVERIFY(m_mola->molalar()->uyariSatiri()->text().contains(QStringLiteral("2. satır")));
        // Editing a window to overlap the next marks both.
        KuralListesi *p = f.pencereler();
        DataSet *ds = p->dataSet();
        // Ending the first window at 10:30 runs it into the 10:00–12:00 window, so both become
        // kCakisma while the third keeps kTersPencere.
        p->sutunlar()->setData(p->sutunlar()->index(0, ds->fieldIndex(QStringLiteral("bitis"))), QTime(10, 30));
        QCOMPARE(marks(p),
                 (QStringList{KuralDenetimi::kCakisma, KuralDenetimi::kCakisma, KuralDenetimi::kTersPencere}));
        QVERIFY(!p->uyariSatiri()->isHidden());
    }

    // A window past midnight is not stored as one row: "Kaydet" offers its two rows, saying
    // what they allow; declined, nothing is stored and the edit stays; accepted, the two rows
    // are stored with the window's kind and allowance.
    void nightWindowSplit()
    {
        Tgunform &f = ac();
        KuralListesi *p = f.pencereler();
        DataSet *ds = p->dataSet();
        p->komutlar()->yeni()->trigger();
        const int row = ds->currentRow();
        const auto yaz = [&](const char *c, const QVariant &v) {
            p->sutunlar()->setData(p->sutunlar()->index(row, ds->fieldIndex(QString::fromLatin1(c))), v);
        };
        // 22:00–06:00 of kind 1 with 2 entries: split, each part allows 2 entries, 4 over the
        // night.
        yaz("tip", 1);
        yaz("basla", QTime(22, 0));
        yaz("bitis", QTime(6, 0));
        yaz("sure", QTime(0, 0));
        yaz("giris_sayisi", 2);
        QToolButton *kaydet = nullptr;
        // The toolbar button carrying the kaydet action is found so the save goes through a real
        // mouse click.
        for (QToolButton *b : p->findChildren<QToolButton *>()) {
            if (b->defaultAction() == p->kaydet())
                kaydet = b;
        }
        QVERIFY(kaydet);
        // Joins the start/end/kind/duration/count of rows starting at 22:00 or 00:00, ordered by
        // start, into one string to check what was stored.
        const QString gece = QStringLiteral("select group_concat(concat_ws('/', basla, bitis, tip, sure, giris_sayisi) "
                                            "order by basla) from gun_detay where gun_id=1 and (basla='22:00:00' or "
                                            "basla='00:00:00')");

        Messages::queueAnswer(QMessageBox::No);
        QTest::mouseClick(kaydet, Qt::LeftButton);
        QStringList kutular = Messages::takeShown();
        // Declining shows two boxes: the split offer, then the kGeceReddi refusal.
        QCOMPARE(kutular.size(), 2);
        QVERIFY2(kutular[0].contains(QStringLiteral("İki satıra bölünsün mü: 22:00–23:59 ve 00:00–06:00?"))
                     && kutular[0].contains(QStringLiteral("Her satır ayrı ayrı 2 girişe izin verir: gece boyunca 4 "
                                                           "giriş kullanılabilir")),
                 qPrintable(kutular[0]));
        QCOMPARE(kutular[1], KuralDenetimi::kGeceReddi);
        // Nothing matching is stored, and Kaydet stays enabled with the edit still pending.
        QCOMPARE(m_o.s().select(gece).value(0, 0).toString(), QString());
        QVERIFY(p->kaydet()->isEnabled());

        Messages::queueAnswer(QMessageBox::Yes);
        QTest::mouseClick(kaydet, Qt::LeftButton);
        kutular = Messages::takeShown();
        // Accepting shows only the offer. The evening part ends at 23:59:59 and both parts keep
        // kind 1, duration 00:00 and count 2.
        QCOMPARE(kutular.size(), 1);
        QCOMPARE(m_o.s().select(gece).value(0, 0).toString(),
                 QStringLiteral("00:00:00/06:00:00/1/00:00:00/2,22:00:00/23:59:59/1/00:00:00/2"));
        // With the split rows saved nothing is pending, so Kaydet is disabled.
        QVERIFY(!p->kaydet()->isEnabled());
        // The fixture's 23:00–05:00, judged as its two parts, overlaps both.
        QCOMPARE(marks(p), (QStringList{QString(), QString(), KuralDenetimi::kTersPencere + "; " + KuralDenetimi::kCakisma,
                                        KuralDenetimi::kCakisma, KuralDenetimi::kCakisma}));
    }

    // Another day type shows its own windows and breaks.
    void followsTheDayType()
    {
        Tgunform &f = ac();
        QCOMPARE(f.pencereler()->dataSet()->rowCount(), 3);
        // Row 1 is day type 2: its one window is shown, and the linked breaks list has none.
        f.gunler()->dataSet()->setCurrentRow(1);
        QCOMPARE(f.pencereler()->dataSet()->rowCount(), 1);
        QCOMPARE(m_mola->molalar()->dataSet()->rowCount(), 0);
    }
};

QTEST_MAIN(TestGunform)
#include "tst_gunform.moc"
