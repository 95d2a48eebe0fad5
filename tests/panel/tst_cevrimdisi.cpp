#include "anlikkopya.h"
#include "clock.h"
#include "database.h"
#include "gecisgunlugu.h"
#include "geciskontrol.h"
#include "gecisortami.h"
#include "gunluktelafi.h"
#include "inifile.h"
#include "ozelsunucu.h"
#include "panel.h"
#include "panelform.h"
#include "sahtecihaz.h"
#include "schema.h"
#include "simulatedterminal.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

// The panel while the database does not answer (a server of this test alone, frozen
// with SIGSTOP or stopped): passes are judged from the panel's copy at once, kept in a
// journal on disk, and written to the database in order when it is back, as the same
// passes judged online would have been.
class tst_Cevrimdisi : public QObject
{
    Q_OBJECT

    OzelSunucu m_sunucu;
    QTemporaryDir m_klasor;
    std::unique_ptr<SqlSession> m_s;
    SystemClock m_clock;

    SqlSession &s() { return *m_s; }
    int sayi(const QString &sql) { return s().select(sql).value(0, 0).toInt(); }
    QString dosya(const char *ad) const { return m_klasor.filePath(QString::fromLatin1(ad)); }

    QString logMetni() const
    {
        QFile f(dosya("Log.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    void ayarlar(const QString &ek = {})
    {
        IniFile ini(dosya("Sorvani.ini"));
        ini.setValue(QStringLiteral("login"), QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("login"), QStringLiteral("port"), QString::number(m_sunucu.port()));
        ini.setValue(QStringLiteral("ayarlar"), QStringLiteral("tetiksuresi"), QStringLiteral("7"));
        ini.setValue(QStringLiteral("ayarlar"), QStringLiteral("gecissuresi"), QStringLiteral("2000"));
        if (!ek.isEmpty())
            ini.setValue(QStringLiteral("terminal"), QStringLiteral("key"), ek);
        QVERIFY(ini.save());
    }

    // The terminals, each a fake one found by its port: 1 at the entry of door 1, 2 at
    // its exit.
    void panel(std::unique_ptr<Panel> &p, std::map<int, SahteCihaz *> &cihazlar)
    {
        s().exec(QStringLiteral("insert into cihazlar (cihazno, baglantitipi, ipadres, ipport, aktif) values "
                                "(1, 1, '127.0.0.1', 1, 1), (2, 1, '127.0.0.1', 2, 1)"));
        p = std::make_unique<Panel>(m_clock);
        p->setKontrolSuresi(400, 50);
        p->setKapanisYoklamasi(50);
        p->setGosterme(50);
        p->setVeritabaniYoklamasi(300);
        auto yapilanlar = std::make_shared<std::vector<SahteCihaz *>>();
        p->setCihazYapici([yapilanlar] {
            auto *c = new SahteCihaz;
            yapilanlar->push_back(c);
            return c;
        });
        if (!p->FormCreate(dosya("Sorvani.ini")))
            qWarning("panel did not start: %s", qPrintable(p->hata()));
        p->CihazlaraBaglan();
        QTRY_VERIFY(yapilanlar->size() == 2 && std::all_of(yapilanlar->begin(), yapilanlar->end(), [](SahteCihaz *c) {
                        return c->cagrilar().filter(QStringLiteral("SubscribeEvents")).size() == 1;
                    }));
        for (SahteCihaz *c : *yapilanlar)
            cihazlar[c->cagrilar().contains(QStringLiteral("ConnectNetwork 127.0.0.1 1")) ? 1 : 2] = c;
    }

    // A fresh copy, asked for and waited for.
    static void kopyaHazir(Panel &p, const QString &hazir)
    {
        QFile::remove(hazir);
        p.hakem()->kopyayiYenile();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hazir), 10000);
    }

    static bool kapat(Panel &p)
    {
        QSignalSpy bitti(&p, &Panel::bitti);
        return p.kapanisiBaslat() && (bitti.wait(15000) || bitti.count() == 1);
    }

    // The records of the passes, without their ids, in their order.
    QStringList kayitlar()
    {
        QStringList out;
        for (const char *sql :
             {"select kartno, isim, tarih, saat, cihaz, kapi, gecisdurum, durummesaj from hareketler order by id",
              "select personel_id, kartno, tarih, giris_saat, cikis_saat, giris_izin, kapi, cikisvarmi, ellegiris, "
              "ellecikis, mesaj from personel_giriscikis order by id"}) {
            const SqlRows r = s().select(QString::fromLatin1(sql));
            for (const QVariantList &row : r.rows()) {
                QStringList alanlar;
                for (const QVariant &v : row)
                    alanlar << v.toString();
                out << alanlar.join(QLatin1Char('|'));
            }
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sunucu.kur());
        QVERIFY2(m_sunucu.baslat(), qPrintable(m_sunucu.hataKaydi()));
        m_sunucu.veritabaniOlustur(QStringLiteral("sorvani"));
        qputenv("SORVANI_CONFIG_DIR", m_klasor.path().toUtf8());
    }

    // Two entries a day allowed by number; card 00504 (Ali Veli); door 1 has entry
    // terminal 1 and exit terminal 2.
    void init()
    {
        if (!m_s) {
            m_s = std::make_unique<SqlSession>(
                Database::open(m_sunucu.parametreler(QStringLiteral("sorvani")), QStringLiteral("test")));
            QVERIFY(Schema::create(s()));
            Schema::createPassNumbers(s());
        }
        for (const char *tablo : {"hareketler", "personel_giriscikis", "cihazlar", "kapilar", "personel_kartlari",
                                  "plan", "gun_detay", "gun", "grup", "terminal_gecisleri", "cevrimdisi_gecisler"})
            s().exec(QStringLiteral("delete from %1").arg(QLatin1String(tablo)));
        s().exec(QStringLiteral(
            "insert into grup (id) values (1); insert into gun (id) values (1);"
            "insert into gun_detay (gun_id, tip, basla, bitis, giris_sayisi) values (1, 1, '00:00:00', '23:59:00', 2);"
            "insert into plan (grup_id, tarih, gun_id) values (1, curdate(), 1);"
            "insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values (1, '00504', 'Ali', 'Veli', 1);"
            "insert into kapilar (id, giris_cihaz_id, cikis_cihaz_id) values (1, 1, 2)"));
        for (const char *ad : {"Log.ini", "gecisgunlugu.sqlite", "gecisgunlugu.sqlite-wal", "gecisgunlugu.sqlite-shm",
                               "anlikkopya.sqlite", "anlikkopya-hazir.sqlite"})
            QFile::remove(dosya(ad));
        ayarlar();
    }

    void cleanup()
    {
        m_sunucu.coz();
        if (!m_s) // stopped by the case: started again for the next one
            QVERIFY2(m_sunucu.baslat(), qPrintable(m_sunucu.hataKaydi()));
    }

    void cleanupTestCase()
    {
        m_s.reset();
        Database::close(QStringLiteral("test"));
    }

    // Statements written for the server, as the copy runs them.
    void sqliteMetni_data()
    {
        QTest::addColumn<QString>("sunucu");
        QTest::addColumn<QString>("kopya");
        QTest::newRow("double quotes") << QStringLiteral("where a=\"1\" and b=\"x\"")
                                       << QStringLiteral("where a='1' and b='x'");
        QTest::newRow("escapes") << QStringLiteral("values (\"O\\'Brien \\\"Jr\\\" \\\\\")")
                                 << QStringLiteral("values ('O''Brien \"Jr\" \\')");
        QTest::newRow("short date") << QStringLiteral("tarih=\"2026-1-5\" and t='2026-12-31'")
                                    << QStringLiteral("tarih='2026-01-05' and t='2026-12-31'");
        QTest::newRow("not a date") << QStringLiteral("k=\"12-1-5\"") << QStringLiteral("k='12-1-5'");
        QTest::newRow("empty id") << QStringLiteral("Values(\"\", `kartno`)")
                                  << QStringLiteral("Values('', \"kartno\")");
        QTest::newRow("doubled quote") << QStringLiteral("a='it''s'") << QStringLiteral("a='it''s'");
    }
    void sqliteMetni()
    {
        QFETCH(QString, sunucu);
        QFETCH(QString, kopya);
        QCOMPARE(::sqliteMetni(sunucu), kopya);
    }

    // A frozen server: each pass gets the copy's verdict in time (no "Sistem meşgul"), is
    // acknowledged once journaled, and counts for the next one (the third entry is
    // refused). When the server goes on, the journal is written: row by row the records
    // that the same passes judged online at the same times give.
    void donukSunucu()
    {
        std::map<int, SahteCihaz *> c;
        std::unique_ptr<Panel> p;
        panel(p, c);
        if (QTest::currentTestFailed())
            return;
        // An exit recorded online (a visit of its own), whose acknowledgement the terminal
        // does not get: it sends it again during the outage.
        s().exec(QStringLiteral("update gun_detay set giris_sayisi=3"));
        Q_EMIT c[2]->OnNumberedPass(c[2], QStringLiteral("504"), 40, okuma());
        QTRY_VERIFY(c[2]->cagrilar().contains(QStringLiteral("AcknowledgePass 40")));
        QTRY_VERIFY(c[2]->cagrilar().contains(QStringLiteral("OpenDoor 1 7")));
        c[2]->al();
        kopyaHazir(*p, dosya("anlikkopya-hazir.sqlite"));

        m_sunucu.dondur();
        struct Gecis
        {
            int cihaz;
            quint32 no;
        };
        const QVector<Gecis> gecisler = {{1, 41}, {2, 42}, {1, 43}, {2, 44}, {1, 45}};
        for (const Gecis &g : gecisler) {
            Q_EMIT c[g.cihaz]->OnNumberedPass(c[g.cihaz], QStringLiteral("504"), g.no, okuma());
            QTRY_VERIFY(c[g.cihaz]->cagrilar().contains(QStringLiteral("AcknowledgePass %1").arg(g.no)));
        }
        QTRY_COMPARE(c[1]->cagrilar().count(QStringLiteral("OpenDoor 1 7")), 2);
        QTRY_COMPARE(c[2]->cagrilar().count(QStringLiteral("OpenDoor 1 7")), 2);
        for (SahteCihaz *t : {c[1], c[2]})
            QVERIFY(!t->cagrilar().join(u'\n').contains(QStringLiteral("Sistem meşgul")));
        QVERIFY(p->hakem()->cevrimdisi());
        QCOMPARE(p->hakem()->gunlukteBekleyen(), 5);
        QVERIFY(logMetni().contains(QStringLiteral("geçişler çevrimdışı değerlendiriliyor")));
        // Recorded online before: only acknowledged, the door is not told again.
        c[2]->al();
        Q_EMIT c[2]->OnNumberedPass(c[2], QStringLiteral("504"), 40, okuma());
        QTRY_VERIFY(c[2]->cagrilar().contains(QStringLiteral("AcknowledgePass 40")));
        QVERIFY(!c[2]->cagrilar().contains(QStringLiteral("OpenDoor 1 7")));
        auto form = std::make_unique<TPanelForm>(*p);
        QTRY_VERIFY(form->cevrimdisiEtiketi()->isVisibleTo(form.get()));
        QVERIFY2(form->cevrimdisiEtiketi()->text().contains(QStringLiteral("5 geçiş kayıt bekliyor")),
                 qPrintable(form->cevrimdisiEtiketi()->text()));
        QVERIFY(form->windowTitle().endsWith(QStringLiteral(" - Çevrimdışı")));
        // Sent again while still offline: in the journal already, only acknowledged.
        c[1]->al();
        Q_EMIT c[1]->OnNumberedPass(c[1], QStringLiteral("504"), 45, okuma());
        QTRY_VERIFY(c[1]->cagrilar().contains(QStringLiteral("AcknowledgePass 45")));
        QCOMPARE(p->hakem()->gunlukteBekleyen(), 5);

        m_sunucu.coz();
        QTRY_VERIFY_WITH_TIMEOUT(!p->hakem()->cevrimdisi(), 20000);
        QCOMPARE(p->hakem()->gunlukteBekleyen(), 0);
        QVERIFY(logMetni().contains(QStringLiteral("yeniden veritabanından değerlendiriliyor")));
        QVERIFY(logMetni().contains(QStringLiteral("Yazilan=")));
        QTRY_VERIFY(!form->cevrimdisiEtiketi()->isVisibleTo(form.get()));
        form.reset();
        QCOMPARE(sayi(QStringLiteral("select count(*) from terminal_gecisleri")), 6);
        const QStringList yazilan = kayitlar();
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler")), 6);
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler where gecisdurum=2 and durummesaj=1")), 1);

        // The same passes judged online at their times.
        const SqlRows zamanlar
            = s().select(QStringLiteral("select tarih, saat, cihaz, kartno from hareketler order by id"));
        s().exec(QStringLiteral("delete from hareketler; delete from personel_giriscikis"));
        for (const QVariantList &r : zamanlar.rows()) {
            FixedClock saat(QDateTime(r[0].toDate(), r[1].toTime()));
            GecisOrtami o(s(), saat);
            o.form = ProgramForm::Panel;
            GecisKontrol(o, r[3].toString(), r[2].toInt());
        }
        QCOMPARE(yazilan, kayitlar());

        // Online again: the next pass is judged on the server.
        Q_EMIT c[2]->OnNumberedPass(c[2], QStringLiteral("504"), 46, okuma());
        QTRY_VERIFY(c[2]->cagrilar().contains(QStringLiteral("AcknowledgePass 46")));
        QCOMPARE(sayi(QStringLiteral("select count(*) from terminal_gecisleri")), 7);
        QVERIFY(kapat(*p));
    }

    // The server stopped while the judge still holds its link: the first pass finds the
    // link dead before its records begin, and is judged from the copy in time like the
    // ones after it, not refused at the door to wait for the server.
    void durmusSunucuEskiBaglanti()
    {
        std::map<int, SahteCihaz *> c;
        std::unique_ptr<Panel> p;
        panel(p, c);
        if (QTest::currentTestFailed())
            return;
        kopyaHazir(*p, dosya("anlikkopya-hazir.sqlite"));
        m_s.reset();
        Database::close(QStringLiteral("test"));
        m_sunucu.durdur();

        for (quint32 no : {51, 52}) {
            Q_EMIT c[1]->OnNumberedPass(c[1], QStringLiteral("504"), no, okuma());
            QTRY_VERIFY_WITH_TIMEOUT(c[1]->cagrilar().contains(QStringLiteral("AcknowledgePass %1").arg(no)), 3000);
        }
        QVERIFY2(c[1]->cagrilar().count(QStringLiteral("OpenDoor 1 7")) == 2
                     && !c[1]->cagrilar().join(u'\n').contains(QStringLiteral("Sistem meşgul")),
                 qPrintable(c[1]->cagrilar().join(u'\n')));
        QVERIFY(p->hakem()->cevrimdisi());
        QCOMPARE(p->hakem()->gunlukteBekleyen(), 2);

        QVERIFY2(m_sunucu.baslat(), qPrintable(m_sunucu.hataKaydi()));
        m_s = std::make_unique<SqlSession>(
            Database::open(m_sunucu.parametreler(QStringLiteral("sorvani")), QStringLiteral("test")));
        QTRY_VERIFY_WITH_TIMEOUT(!p->hakem()->cevrimdisi(), 20000);
        QCOMPARE(sayi(QStringLiteral("select count(*) from personel_giriscikis where giris_izin=1")), 2);
        QVERIFY(kapat(*p));
    }

    // A rule changed in the management program reaches the copy on its refresh; a copy
    // that is behind the rules lets the door decide as it knew, and the records keep
    // what happened at the door, with a note in "Log.ini".
    void kuralDegisikligi()
    {
        std::map<int, SahteCihaz *> c;
        std::unique_ptr<Panel> p;
        panel(p, c);
        if (QTest::currentTestFailed())
            return;
        s().exec(QStringLiteral("update gun_detay set giris_sayisi=0"));
        kopyaHazir(*p, dosya("anlikkopya-hazir.sqlite"));
        s().exec(QStringLiteral("update gun_detay set giris_sayisi=2")); // the copy does not know yet

        m_sunucu.dondur();
        Q_EMIT c[1]->OnNumberedPass(c[1], QStringLiteral("504"), 7, okuma());
        QTRY_VERIFY(c[1]->cagrilar().contains(QStringLiteral("AcknowledgePass 7")));
        QVERIFY(p->hakem()->cevrimdisi());
        QVERIFY(!c[1]->cagrilar().contains(QStringLiteral("OpenDoor 1 7")));

        m_sunucu.coz();
        QTRY_VERIFY_WITH_TIMEOUT(!p->hakem()->cevrimdisi(), 20000);
        // Online it would be allowed; the door said no, so nobody went in.
        QCOMPARE(s().select(QStringLiteral("select gecisdurum, durummesaj from hareketler")).rows(),
                 (QVector<QVariantList>{{2, 12}}));
        QCOMPARE(sayi(QStringLiteral("select count(*) from personel_giriscikis where giris_izin=1")), 0);
        QVERIFY2(logMetni().contains(QStringLiteral("Not=Çevrimdışı karar farklı: kapıda izin verilmedi, şimdi izin "
                                                    "verilir")),
                 qPrintable(logMetni()));
        QVERIFY(kapat(*p));
    }

    // A journal entry is written once: again after a restart that found it not yet
    // removed, it is dropped by its key; an entry let in at the door that the rules now
    // refuse stays an allowed entry, and a door that did not open takes it back.
    void telafiBirKez()
    {
        s().exec(QStringLiteral("update gun_detay set giris_sayisi=0"));
        GecisGunlugu::Kayit k;
        k.anahtar = QStringLiteral("6a1d1f5e-0000-4000-8000-000000000001");
        k.varis = QDateTime(QDate::currentDate(), QTime(10, 15, 30));
        k.kartno = QStringLiteral("504");
        k.cihazno = 1;
        k.izin = 1;
        QCOMPARE(TelafiYaz(s(), k, {}), TelafiSonucu::Yazildi);
        QCOMPARE(TelafiYaz(s(), k, {}), TelafiSonucu::ZatenVardi);
        QCOMPARE(s().select(QStringLiteral("select gecisdurum, durummesaj, cast(saat as char) from hareketler")).rows(),
                 (QVector<QVariantList>{{1, 7, QStringLiteral("10:15:30")}}));
        QCOMPARE(sayi(QStringLiteral("select count(*) from personel_giriscikis where giris_izin=1 and "
                                     "giris_saat='10:15:00'")),
                 1);

        // Its door did not open after all: the entry is taken back, once.
        GecisGunlugu::Kayit acilmadi = k;
        acilmadi.tur = GecisGunlugu::Tur::KapiAcilmadi;
        acilmadi.anahtar = QStringLiteral("6a1d1f5e-0000-4000-8000-000000000002");
        acilmadi.varis = k.varis.addSecs(2);
        QCOMPARE(TelafiYaz(s(), acilmadi, {}), TelafiSonucu::Yazildi);
        QCOMPARE(TelafiYaz(s(), acilmadi, {}), TelafiSonucu::ZatenVardi);
        QCOMPARE(s().select(QStringLiteral("select gecisdurum, durummesaj from hareketler")).rows(),
                 (QVector<QVariantList>{{2, 12}}));
        QCOMPARE(sayi(QStringLiteral("select count(*) from personel_giriscikis where giris_izin=1")), 0);
    }

    // An entry that the server refuses is tried a few times, then set aside whole into
    // "Log.ini": the entries after it are written, and the journal empties.
    void reddedilenKayitBirakilir()
    {
        s().execAll({QStringLiteral("create trigger bozuk_kart before insert on hareketler for each row if "
                                    "new.kartno = '66666' then signal sqlstate '45000' set message_text = 'bozuk "
                                    "kart'; end if")});
        const auto tetikSil = qScopeGuard([this] { s().exec(QStringLiteral("drop trigger if exists bozuk_kart")); });
        {
            GecisGunlugu gunluk(dosya("gecisgunlugu.sqlite"), QStringLiteral("test-gunluk"));
            for (const char *kart : {"00504", "66666", "00504"}) {
                GecisGunlugu::Kayit k;
                k.varis = QDateTime(QDate::currentDate(), QTime(10, 15, 30));
                k.kartno = QString::fromLatin1(kart);
                k.cihazno = 1;
                k.izin = 1;
                QVERIFY(gunluk.ekle(k));
            }
        }
        std::unique_ptr<Panel> p;
        std::map<int, SahteCihaz *> cihazlar;
        panel(p, cihazlar);
        QTRY_COMPARE_WITH_TIMEOUT(sayi(QStringLiteral("select count(*) from cevrimdisi_gecisler")), 2, 15000);
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler where kartno='00504'")), 2);
        QTRY_COMPARE(p->hakem()->gunlukteBekleyen(), 0);
        const QString log = logMetni();
        QVERIFY2(log.contains(QStringLiteral("Kart=66666")) && log.contains(QStringLiteral("HataKodu=1644"))
                     && log.contains(QStringLiteral("günlükten çıkarıldı")),
                 qPrintable(log));
        QVERIFY(kapat(*p));
    }

    // The server stopped and the panel killed (SIGKILL) with passes in its journal: they
    // were let through in time, and once the server and the panel are back each is
    // recorded once (also with offline judging switched off by then).
    void durmusSunucuVeOldurulenPanel()
    {
        ayarlar(QStringLiteral("anahtar"));
        SimulatedTerminal terminal;
        terminal.setKey(QByteArrayLiteral("anahtar"));
        QVERIFY(terminal.start());
        s().exec(QStringLiteral("insert into cihazlar (cihazno, baglantitipi, ipadres, ipport, aktif) values (1, 1, "
                                "'127.0.0.1', %1, 1)")
                     .arg(sql::quote(terminal.port())));
        QStringList etkinlik;
        connect(&terminal, &SimulatedTerminal::activity, this, [&](quint16, const QString &ne) { etkinlik << ne; });

        QProcess panel;
        panel.start(QStringLiteral(PANEL_PROGRAM), {QStringLiteral("--service"), QStringLiteral("cevrimdisi-testi")});
        QVERIFY(panel.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(etkinlik.join(u'\n').contains(QStringLiteral("subscribe")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dosya("anlikkopya-hazir.sqlite")), 15000);

        m_s.reset();
        Database::close(QStringLiteral("test"));
        m_sunucu.durdur();
        for (int i = 0; i < 3; ++i)
            QVERIFY(terminal.swipe(QStringLiteral("504")));
        QTRY_COMPARE_WITH_TIMEOUT(terminal.pending(), 0, 10000);
        QTRY_COMPARE(etkinlik.filter(QStringLiteral("door-open 7")).size(), 2);
        ::kill(pid_t(panel.processId()), SIGKILL);
        QVERIFY(panel.waitForFinished(5000));

        QVERIFY2(m_sunucu.baslat(), qPrintable(m_sunucu.hataKaydi()));
        m_s = std::make_unique<SqlSession>(
            Database::open(m_sunucu.parametreler(QStringLiteral("sorvani")), QStringLiteral("test")));
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler")), 0);
        // Offline judging switched off meanwhile: what the journal holds is written all the same.
        IniFile ini(dosya("Sorvani.ini"));
        ini.setValue(QStringLiteral("ayarlar"), QStringLiteral("cevrimdisikarar"), QStringLiteral("0"));
        QVERIFY(ini.save());
        QProcess yeniden;
        yeniden.start(QStringLiteral(PANEL_PROGRAM), {QStringLiteral("--service"), QStringLiteral("cevrimdisi-testi")});
        QVERIFY(yeniden.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(sayi(QStringLiteral("select count(*) from cevrimdisi_gecisler")), 3, 20000);
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler")), 3);
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler where gecisdurum=1")), 2);
        QCOMPARE(sayi(QStringLiteral("select count(*) from terminal_gecisleri")), 3);
        ::kill(pid_t(yeniden.processId()), SIGTERM);
        QVERIFY(yeniden.waitForFinished(15000));
    }
};

QTEST_MAIN(tst_Cevrimdisi)
#include "tst_cevrimdisi.moc"
