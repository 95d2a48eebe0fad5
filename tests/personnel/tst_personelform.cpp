#include "formortami.h"
#include "grid.h"
#include "messages.h"
#include "personelarsivi.h"
#include "personelfixture.h"
#include "personelform.h"
#include "recordnavigator.h"
#include "satirfiltresi.h"
#include "sayikutusu.h"
#include "tarihkutusu.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The personnel window: search, storing, deleting, manual intervention and the
// personal permissions grid.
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

    static QTableView *ozelIzinler(Tpersonelform &f) { return f.sekmeler()->widget(2)->findChild<QTableView *>(); }

    // The captions of a grid, or the texts of one of its rows, as the grid shows them.
    static QStringList gosterilen(QTableView *g, int row = -1)
    {
        QStringList out;
        const QAbstractItemModel *m = g->model();
        for (int v = 0; v < g->horizontalHeader()->count(); ++v) {
            const int c = g->horizontalHeader()->logicalIndex(v);
            if (g->isColumnHidden(c))
                continue;
            out << (row < 0 ? m->headerData(c, Qt::Horizontal).toString()
                            : Grid::displayText(m->index(row, c).data(), Grid::columnFormat(m, c)));
        }
        return out;
    }

    // The editor the grid opens on a cell of the permission row.
    static QWidget *duzenleyici(QTableView *g, const char *sutun, DataSet *ds)
    {
        const QModelIndex i = g->model()->index(ds->currentRow(), ds->fieldIndex(QString::fromLatin1(sutun)));
        g->setCurrentIndex(i);
        g->edit(i);
        return g->indexWidget(i);
    }

    QString kayitli(const char *sutun)
    {
        return m_db.session()
            .select(
                QStringLiteral("select cast(%1 as char) from ozel_plan where id=20").arg(QString::fromLatin1(sutun)))
            .value(0, 0)
            .toString();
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
        s.exec(QStringLiteral("insert into ozel_plan (id, personel_id, tip, basla, bitis, sure, giris_sayisi, tarih) "
                              "values (20, 1, 2, '08:30:00', '12:15:00', '00:45:00', 0, '2026-03-03')"));
    }

    void ara_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("kartlar");
        QTest::newRow("prefix on card number, first name and surname") << "12" << QStringList{"12", "120", "312"};
        QTest::newRow("cleared") << "" << QStringList{"00140", "12", "120", "312", "400"};
        QTest::newRow("card number as printed") << "14" << QStringList{"00140"};
        QTest::newRow("card number as stored") << "001" << QStringList{"00140"};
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
        PersonelFixture::kart(m_db.session(), 5, QStringLiteral("00140"), QStringLiteral("Can"), QStringLiteral("Ak"));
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
                     .select(QStringLiteral("select count(*) from personel_kartlari where kartno='00500'"))
                     .value(0, 0)
                     .toInt(),
                 1);
    }

    // A card moved to another group keeps the move with the day it was stored, so the
    // days before it keep the group they had.
    void grupDegisikligiSaklanir()
    {
        m_db.session().exec(QStringLiteral("insert into grup (id, aciklama) values (2, 'Depo')"));
        auto d = baslat();
        Tpersonelform f(*d);
        f.show();
        d->personeltable()->setCurrentRow(0); // card 12, id 1, group "Üretim"
        f.grubu()->setFocus();
        QTest::keyClick(f.grubu(), Qt::Key_Down);
        QCOMPARE(f.grubu()->currentText(), QStringLiteral("Depo"));
        f.kaydet();
        const SqlRows r = m_db.session().select(QStringLiteral(
            "select concat_ws('|', personel_id, tarih, hesap_kod) from personel_grup_gecmisi order by tarih"));
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("1|1000-01-01|1"));
        QCOMPARE(r.value(1, 0).toString(), QStringLiteral("1|2026-03-02|2"));
    }

    // The wage is typed as Turkish is written and stored as that amount. An edit that
    // leaves it as it was keeps nothing from "Kaydet" afterwards; text that is not a
    // number is refused by name and never sent; a name is as long as its column holds.
    void ucretYazildigiGibi()
    {
        auto d = baslat();
        Tpersonelform f(*d);
        f.setWindowModality(Qt::ApplicationModal);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        d->personeltable()->setCurrentRow(0); // card 12, id 1
        auto *ucret = f.findChild<SayiKutusu *>();
        QToolButton *kaydet = nullptr; // the cards' own, the first of the window
        for (QToolButton *b : f.findChildren<QToolButton *>()) {
            if (!kaydet && b->defaultAction() && b->defaultAction()->text() == QStringLiteral("Kaydet"))
                kaydet = b;
        }
        QVERIFY(ucret && kaydet);
        auto yaz = [&](const QString &metin) {
            QTest::mouseClick(ucret, Qt::LeftButton);
            QTest::keyClick(ucret, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(ucret, metin);
        };
        auto kayitli = [&] {
            return m_db.session()
                .select(QStringLiteral("select cast(saatucreti_1 as char) from personel_kartlari where id=1"))
                .value(0, 0)
                .toString();
        };
        yaz(QStringLiteral("85,50"));
        QVERIFY(kaydet->isEnabled());
        QTest::mouseClick(kaydet, Qt::LeftButton);
        QCOMPARE(kayitli(), QStringLiteral("85.50000"));
        QCOMPARE(ucret->text(), QStringLiteral("85,50"));
        QVERIFY(!kaydet->isEnabled());

        // "85,50" to "85,5": the same amount, nothing to store.
        QTest::keyClick(ucret, Qt::Key_End);
        QTest::keyClick(ucret, Qt::Key_Backspace);
        QVERIFY(!kaydet->isEnabled());
        yaz(QStringLiteral("85.75"));
        QVERIFY(kaydet->isEnabled());
        QTest::mouseClick(kaydet, Qt::LeftButton);
        QCOMPARE(kayitli(), QStringLiteral("85.75000"));

        yaz(QStringLiteral("abc12x,5.7"));
        QTest::mouseClick(kaydet, Qt::LeftButton);
        QCOMPARE(Messages::takeShown(), QStringList{QStringLiteral("\"Saatlik Ücreti\" alanına yazılan \"abc12x,5.7\" "
                                                                   "bir sayı değil. Sayıyı 85,50 biçiminde yazınız.")});
        QCOMPARE(kayitli(), QStringLiteral("85.75000"));
        QVERIFY(d->personeltable()->hasPendingChanges());
        d->personeltable()->cancel();

        for (const char *ad : {"adi", "soyadi"}) {
            auto *alan = qobject_cast<QLineEdit *>(f.findChildren<QLineEdit *>().at(ad == QByteArray("adi") ? 2 : 3));
            QCOMPARE(alan->text(), QString::fromLatin1(ad == QByteArray("adi") ? "Ali" : "Kaya"));
            QCOMPARE(alan->maxLength(), 20);
        }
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

    // With a search, the navigator steps through the cards the list shows only, and
    // "Sil" takes the card the clerk sees; "İptal" shows the card as stored again.
    void navigatorAramada()
    {
        auto d = baslat();
        Tpersonelform f(*d);
        DataSet *k = d->personeltable();
        auto *navigator = f.findChild<RecordNavigator *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(navigator);
        auto *adi = f.findChildren<QLineEdit *>().value(2); // search, card number, first name
        QString sonraki, sondan, silinen, iptalde;
        QStringList sorular;
        QTimer::singleShot(0, &f, [&] {
            const auto kart = [k] {
                return k->currentValue(QStringLiteral("kartno")).toString();
            };
            QTest::keyClicks(f.personelAra(), QStringLiteral("12"));
            QTest::mouseClick(navigator->next(), Qt::LeftButton);
            sonraki = kart();
            QTest::mouseClick(navigator->last(), Qt::LeftButton);
            sondan = kart() + QLatin1Char(' ') + navigator->positionText()
                     + (navigator->next()->isEnabled() ? QStringLiteral(" next") : QString());
            // An edit given up shows the stored name again.
            adi->setFocus();
            adi->selectAll();
            QTest::keyClicks(adi, QStringLiteral("Yanlis"));
            auto *iptal = navigator->findChildren<QToolButton *>().value(7); // first..last, Yeni, Sil, Kaydet, İptal
            QTest::mouseClick(iptal, Qt::LeftButton);
            iptalde = adi->text() + QLatin1Char('/') + k->currentValue(QStringLiteral("adi")).toString();
            Messages::queueAnswer(QMessageBox::Yes);
            QTest::mouseClick(navigator->findChildren<QToolButton *>().value(5), Qt::LeftButton);
            sorular = Messages::takeShown();
            silinen = m_db.session()
                          .select(QStringLiteral("select kartno from silinen_personel_kartlari"))
                          .value(0, 0)
                          .toString();
            f.reject();
        });
        f.exec();
        QCOMPARE(sonraki, QStringLiteral("120"));
        QCOMPARE(sondan, QStringLiteral("312 3 / 3"));
        QCOMPARE(iptalde, QStringLiteral("İsmail/İsmail"));
        QCOMPARE(sorular, QStringList{Tpersonelform::kSilmeSorusu});
        QCOMPARE(silinen, QStringLiteral("312"));
    }

    // A card number typed as printed is stored and shown as the terminals send it.
    void kartnoTerminalBiciminde()
    {
        auto d = baslat();
        Tpersonelform f(*d);
        DataSet *k = d->personeltable();
        auto *kartno = f.findChildren<QLineEdit *>().value(1);
        QString gorunenKart;
        QTimer::singleShot(0, &f, [&] {
            f.yeni();
            QTest::keyClicks(kartno, QStringLiteral("140"));
            k->setData(k->index(k->currentRow(), k->fieldIndex(QStringLiteral("hesap_kod"))), 1);
            f.kaydet();
            gorunenKart = kartno->text();
            // A card stored short before takes the terminals' form when it is saved.
            k->setCurrentRow(2); // 120
            QTest::keyClicks(f.findChildren<QLineEdit *>().value(2), QStringLiteral("x"));
            f.kaydet();
            gorunenKart += QLatin1Char(' ') + kartno->text();
            f.reject();
        });
        f.exec();
        QCOMPARE(gorunenKart, QStringLiteral("00140 00120"));
        QCOMPARE(m_db.session()
                     .select(QStringLiteral("select kartno from personel_kartlari where kartno like '%140'"))
                     .value(0, 0)
                     .toString(),
                 QStringLiteral("00140"));
    }

    // A code numbered above what a card holds (from an older program) is refused on
    // the card, not stored cut to 255.
    void kodNumarasiKartaSigar()
    {
        m_db.session().exec(QStringLiteral("insert into kodlar_sirket (id, aciklama) values (255, 'Eski'), "
                                           "(300, 'Taşan')"));
        auto d = baslat();
        Tpersonelform f(*d);
        DataSet *k = d->personeltable();
        k->setCurrentRow(0);
        const int sirket = k->fieldIndex(QStringLiteral("sirket_kod"));
        k->setData(k->index(0, sirket), 300);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.kaydet());
        QCOMPARE(
            m_db.session().select(QStringLiteral("select sirket_kod from personel_kartlari where id=1")).value(0, 0),
            QVariant(1));
        k->setData(k->index(0, sirket), 255);
        f.kaydet();
        QCOMPARE(m_db.session()
                     .select(QStringLiteral("select sirket_kod from personel_kartlari where id=1"))
                     .value(0, 0)
                     .toInt(),
                 255);
    }

    // Cards moved by another program since the start show when the window opens; a card
    // being edited keeps its edit.
    void showsTheCardsAsTheyAreNow()
    {
        auto d = baslat();
        Tpersonelform f(*d);
        PersonelArsivi::arsivle(m_db.session(), 4);
        f.show();
        QCOMPARE(d->personeltable()->rowCountAll(), 3);
        f.hide();
        d->personeltable()->setCurrentRow(0);
        QVERIFY(d->personeltable()->setData(d->personeltable()->index(0, d->personeltable()->fieldIndex("adi")),
                                            QStringLiteral("Alp")));
        PersonelArsivi::arsivle(m_db.session(), 3);
        f.show();
        QVERIFY(d->personeltable()->hasPendingChanges());
        d->personeltable()->cancel();
    }

    // A card taken over from payroll has neither group nor wage: the card says so until
    // they are set.
    void eksikKartIsaretli()
    {
        m_db.session().exec(
            QStringLiteral("insert into personel_kartlari (id, kartno, adi, soyadi) values (5, '600', 'Yeni', 'Kart')"));
        auto d = baslat();
        Tpersonelform f(*d);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        DataSet *k = d->personeltable();
        k->setCurrentRow(0);
        QVERIFY(!f.eksikKart()->isVisible());
        for (int r = 0; r < k->rowCount(); ++r) {
            if (k->index(r, k->fieldIndex(QStringLiteral("kartno"))).data().toString() == QLatin1String("600"))
                k->setCurrentRow(r);
        }
        QVERIFY(f.eksikKart()->isVisible());
        QVERIFY2(f.eksikKart()->text().contains(QStringLiteral("grubu yok, saatlik ücreti yok")),
                 qPrintable(f.eksikKart()->text()));
        // The group chosen with the keyboard: the wage is still missing.
        f.grubu()->setFocus();
        QTest::keyClick(f.grubu(), Qt::Key_Down);
        QCOMPARE(k->currentValue(QStringLiteral("hesap_kod")).toInt(), 1);
        QVERIFY2(f.eksikKart()->text().startsWith(QStringLiteral("Eksik kart: saatlik ücreti yok.")),
                 qPrintable(f.eksikKart()->text()));
        k->cancel();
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

    // A permission is shown as a time window of the day types window is: its kind as
    // text, times as hours and minutes.
    void ozelIzinlerGosterilen()
    {
        auto d = baslat();
        Tpersonelform f(*d);
        f.show();
        QCOMPARE(gosterilen(ozelIzinler(f)), (QStringList{"Tarih", "Hesap Tipi", "Başla", "Bitiş", "Süre", "G.Sayı"}));
        QCOMPARE(gosterilen(ozelIzinler(f), 0),
                 (QStringList{"02.03.2026", "Giriş Sayısına Göre", "08:00", "12:00", "00:30", "3"}));
        QCOMPARE(gosterilen(ozelIzinler(f), 1),
                 (QStringList{"03.03.2026", "Toplam Süreye Göre", "08:30", "12:15", "00:45", "0"}));
        QVERIFY(!ozelIzinler(f)->isSortingEnabled());
    }

    // Every text of the entry/exit and permission grids is shown whole in its cell.
    void metinlerSigar()
    {
        auto d = baslat();
        Tpersonelform f(*d);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        for (QTableView *g : {f.girisCikislar(), ozelIzinler(f)}) {
            f.sekmeler()->setCurrentWidget(g->parentWidget());
            QCoreApplication::processEvents(); // the tab's layout
            QVERIFY(g->model()->rowCount() > 0);
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                for (int r = 0; r < g->model()->rowCount() && !g->isColumnHidden(c); ++r) {
                    const QString metin = Grid::displayText(g->model()->index(r, c).data());
                    QVERIFY2(g->fontMetrics().horizontalAdvance(metin) + 8 <= g->columnWidth(c), qPrintable(metin));
                }
            }
        }
    }

    // "Hesap Tipi" is chosen from its two kinds, and the choice is stored as its code.
    void hesapTipiSecilir()
    {
        auto d = baslat();
        Tpersonelform f(*d);
        f.show();
        DataSet *ozel = d->ozeltable();
        ozel->setCurrentRow(1); // id 20, "Toplam Süreye Göre"
        auto *liste = qobject_cast<QComboBox *>(duzenleyici(ozelIzinler(f), "tip", ozel));
        QVERIFY(liste);
        QStringList secenekler;
        for (int i = 0; i < liste->count(); ++i)
            secenekler << QStringLiteral("%1 %2").arg(liste->itemData(i).toString(), liste->itemText(i));
        QCOMPARE(secenekler, (QStringList{"1 Giriş Sayısına Göre", "2 Toplam Süreye Göre"}));
        QCOMPARE(liste->currentIndex(), 1);
        liste->setCurrentIndex(0);
        Q_EMIT ozelIzinler(f)->itemDelegate()->commitData(liste);
        ozel->post();
        QCOMPARE(kayitli("tip"), QStringLiteral("1"));
    }

    // A permission holds on its own date only, so one whose end is before its start would
    // never hold: "Kaydet" refuses it, saying how a night is entered, and keeps the edit so
    // that it can be put right.
    void geceIzniReddedilir()
    {
        auto d = baslat();
        Tpersonelform f(*d);
        f.setWindowModality(Qt::ApplicationModal);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.sekmeler()->setCurrentIndex(2);
        DataSet *ozel = d->ozeltable();
        ozel->setCurrentRow(1); // id 20, 03.03.2026 08:30–12:15
        QTableView *g = ozelIzinler(f);
        QToolButton *kaydet = nullptr;
        for (QToolButton *b : f.sekmeler()->widget(2)->findChildren<QToolButton *>()) {
            if (b->defaultAction() && b->defaultAction()->text() == QStringLiteral("Kaydet"))
                kaydet = b;
        }
        QVERIFY(kaydet);
        const auto yaz = [&](const char *sutun, const QString &saat) {
            auto *edit = qobject_cast<QDateTimeEdit *>(duzenleyici(g, sutun, ozel));
            QVERIFY(edit);
            edit->setSelectedSection(edit->sectionAt(0)); // as the grid opens it
            QTest::keyClicks(edit, saat);
            QTest::keyClick(edit, Qt::Key_Return);
            QCoreApplication::processEvents(); // Enter commits and closes the editor after the key
        };
        yaz("basla", QStringLiteral("22:00"));
        yaz("bitis", QStringLiteral("06:00"));
        Messages::queueAnswer(QMessageBox::Ok);
        QTest::mouseClick(kaydet, Qt::LeftButton);
        QCOMPARE(Messages::takeShown(),
                 QStringList{QStringLiteral(
                     "03.03.2026 tarihli 22:00–06:00 özel izni kaydedilmedi: bitişi başlangıcından önce.\n\n"
                     "Bir özel izin yalnızca kendi tarihinde geçerlidir. Gece süren bir izni iki satır olarak "
                     "girin: 03.03.2026 tarihinde 22:00–23:59 ve 04.03.2026 tarihinde 00:00–06:00.")});
        QCOMPARE(kayitli("basla") + " " + kayitli("bitis"), QStringLiteral("08:30:00 12:15:00"));
        QVERIFY(kaydet->isEnabled());
        QCOMPARE(gosterilen(g, 1).mid(2, 2), (QStringList{"22:00", "06:00"}));

        yaz("bitis", QStringLiteral("23:59"));
        QTest::mouseClick(kaydet, Qt::LeftButton);
        QCOMPARE(Messages::takeShown(), QStringList());
        QCOMPARE(kayitli("basla") + " " + kayitli("bitis"), QStringLiteral("22:00:00 23:59:00"));
        QVERIFY(!ozel->hasPendingChanges());
    }

    // A date or a time typed into its cell is stored as that value: times in hours and
    // minutes, with no seconds. The time editor moves on by itself when a part is full;
    // a date is typed as it is written, with or without dots. A date that does not exist
    // is refused with a message, and the permission keeps its date.
    void yazilanSaklanir_data()
    {
        QTest::addColumn<QByteArray>("sutun");
        QTest::addColumn<QString>("bicim"); // the time editor's; empty: a date box
        QTest::addColumn<QString>("tuslar");
        QTest::addColumn<QString>("gorunen"); // empty: refused
        QTest::addColumn<QString>("kayit");
        auto satir = [](const char *ad, const char *sutun, const char *bicim, const char *tuslar, const char *gorunen,
                        const char *kayit) {
            QTest::newRow(ad) << QByteArray(sutun) << QString::fromLatin1(bicim) << QString::fromLatin1(tuslar)
                              << QString::fromLatin1(gorunen) << QString::fromLatin1(kayit);
        };
        satir("start", "basla", "HH:mm", "09:41", "09:41", "09:41:00");
        satir("end, last minute of the day", "bitis", "HH:mm", "23:59", "23:59", "23:59:00");
        satir("total time: minutes, not seconds", "sure", "HH:mm", "00:05", "00:05", "00:05:00");
        satir("midnight", "basla", "HH:mm", "00:00", "00:00", "00:00:00");
        satir("date as digits", "tarih", "", "05032026", "05.03.2026", "2026-03-05");
        satir("date with dots", "tarih", "", "5.3.2026", "05.03.2026", "2026-03-05");
        satir("date with a short year", "tarih", "", "29.02.24", "29.02.2024", "2024-02-29");
        satir("a day the month has not", "tarih", "", "31.02.2024", "", "2026-03-03");
    }
    void yazilanSaklanir()
    {
        QFETCH(QByteArray, sutun);
        QFETCH(QString, bicim);
        QFETCH(QString, tuslar);
        QFETCH(QString, gorunen);
        QFETCH(QString, kayit);
        auto d = baslat();
        Tpersonelform f(*d);
        f.show();
        DataSet *ozel = d->ozeltable();
        ozel->setCurrentRow(1); // id 20
        QWidget *editor = duzenleyici(ozelIzinler(f), sutun.constData(), ozel);
        if (auto *edit = qobject_cast<QDateTimeEdit *>(editor)) {
            QCOMPARE(edit->displayFormat(), bicim);
            edit->setSelectedSection(edit->sectionAt(0)); // as the grid opens it
            QTest::keyClicks(edit, tuslar);
            QCOMPARE(edit->text(), gorunen);
        } else {
            auto *kutu = qobject_cast<TarihKutusu *>(editor);
            QVERIFY(kutu && bicim.isEmpty());
            QTest::keyClick(kutu, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(kutu, tuslar);
        }
        Messages::queueAnswer(QMessageBox::Ok); // the refusal, where there is one
        Q_EMIT ozelIzinler(f)->itemDelegate()->commitData(editor);
        if (gorunen.isEmpty()) {
            QCOMPARE(Messages::takeShown(),
                     QStringList{QStringLiteral("\"%1\" geçerli bir tarih değil. Tarihi gün, ay ve yıl sırasıyla "
                                                "13.12.2026 biçiminde yazınız.")
                                     .arg(tuslar)});
        } else {
            QCOMPARE(Messages::takeShown(), QStringList());
            Messages::warning(nullptr, {}); // the answer not asked for
            Messages::takeShown();
        }
        if (ozel->hasPendingChanges())
            ozel->post();
        QCOMPARE(kayitli(sutun.constData()), kayit);
        for (int r = 0; r < ozel->rowCount() && !gorunen.isEmpty(); ++r) {
            if (ozel->index(r, ozel->fieldIndex(QStringLiteral("id"))).data().toInt() != 20)
                continue;
            const int c = ozel->fieldIndex(QString::fromLatin1(sutun));
            QCOMPARE(Grid::displayText(ozelIzinler(f)->model()->index(r, c).data()), gorunen);
        }
    }
};

QTEST_MAIN(TestPersonelform)
#include "tst_personelform.moc"
