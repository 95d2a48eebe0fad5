#include "clock.h"
#include "database.h"
#include "dberror.h"
#include "inifile.h"
#include "ozelsunucu.h"
#include "panel.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "terminalthread.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The database server restarted under a running panel: passes during the outage fail
// and are logged, the panel opens its connection again on its own, and passes are
// judged again within a few seconds of the server's return.
class tst_VeritabaniKopmasi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sunucuYenidenBaslar()
    {
        OzelSunucu sunucu;
        QVERIFY(sunucu.kur());
        QVERIFY2(sunucu.baslat(), qPrintable(sunucu.hataKaydi()));

        // The database, the rules and one terminal at the entry of door 1.
        TerminalThread giris;
        {
            QSqlDatabase db = Database::open(sunucu.parametreler({}), QStringLiteral("kurulum"));
            SqlSession s(db);
            s.exec(QStringLiteral(
                "CREATE DATABASE sorvani CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci; USE sorvani"));
            QVERIFY(Schema::create(s));
            s.exec(QStringLiteral("insert into grup (id) values (1); insert into gun (id) values (1);"
                                  "insert into gun_detay (gun_id, tip, basla, bitis, giris_sayisi) values (1, 1, "
                                  "'00:00:00', '23:59:00', 99);"
                                  "insert into plan (grup_id, tarih, gun_id) values (1, curdate(), 1);"
                                  "insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values (1, "
                                  "'00504', 'Ali', 'Veli', 1);"
                                  "insert into kapilar (id, giris_cihaz_id, cikis_cihaz_id) values (1, 1, 2);"
                                  "insert into cihazlar (cihazno, baglantitipi, ipadres, ipport, aktif) values (1, 1, "
                                  "'127.0.0.1', %1, 1)")
                       .arg(sql::quote(giris.port())));
        }
        Database::close(QStringLiteral("kurulum"));

        QTemporaryDir klasor;
        qputenv("SORVANI_CONFIG_DIR", klasor.path().toUtf8());
        IniFile ini(klasor.filePath(QStringLiteral("Sorvani.ini")));
        ini.setValue(QStringLiteral("login"), QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("login"), QStringLiteral("port"), QString::number(sunucu.port()));
        // Refused during the outage: no deciding from the panel's copy.
        ini.setValue(QStringLiteral("ayarlar"), QStringLiteral("cevrimdisikarar"), QStringLiteral("0"));
        QVERIFY(ini.save());

        SystemClock clock;
        Panel panel(clock);
        panel.setKontrolSuresi(400, 50);
        panel.setKapanisYoklamasi(50);
        panel.setGosterme(50);
        panel.setVeritabaniYoklamasi(300);
        QVERIFY2(panel.FormCreate(ini.path()), qPrintable(panel.hata()));
        QSignalSpy kesildi(&panel, &Panel::veritabaniKesildi);
        QSignalSpy baglandi(&panel, &Panel::veritabaniBaglandi);
        QSignalSpy kararlar(&panel, &Panel::kararVerildi);
        panel.CihazlaraBaglan();
        QTRY_VERIFY(giris.activity().contains(QStringLiteral("subscribe 32767")));

        QVERIFY(giris.swipe(QStringLiteral("504")));
        QTRY_COMPARE(kararlar.count(), 1);

        // The server goes away; a pass meanwhile is not judged but refused at the door
        // at once, and its failed lookup and its refusal are in "Log.ini".
        QSignalSpy retler(&panel, &Panel::gecisReddedildi);
        sunucu.durdur();
        QTRY_COMPARE(kesildi.count(), 1);
        giris.takeActivity(0);
        QVERIFY(giris.swipe(QStringLiteral("504")));
        QTRY_COMPARE(retler.count(), 1);
        QTRY_VERIFY(giris.activity().contains(QStringLiteral("line 2 0 \"  Sistem meşgul\"")));
        QCOMPARE(kararlar.count(), 1);
        QVERIFY(!giris.activity().contains(QStringLiteral("door-open 30")));
        const IniFile log(klasor.filePath(QStringLiteral("Log.ini")));
        QVERIFY(log.exists());
        QFile logDosyasi(log.path());
        QVERIFY(logDosyasi.open(QIODevice::ReadOnly));
        const QString logMetni = QString::fromUtf8(logDosyasi.readAll());
        QVERIFY2(logMetni.contains(QStringLiteral("from personel_kartlari where kartno=\"00504\"")),
                 qPrintable(logMetni));
        QVERIFY2(logMetni.contains(QStringLiteral("HataKodu=2006"))
                     || logMetni.contains(QStringLiteral("HataKodu=2013")),
                 qPrintable(logMetni));
        QVERIFY2(logMetni.contains(QStringLiteral("Kart=00504\nZaman=")), qPrintable(logMetni));
        QVERIFY2(logMetni.contains(QStringLiteral("Neden=Sistem meşgul: veritabanına ulaşılamadı")),
                 qPrintable(logMetni));

        // It comes back: within a few seconds passes are judged again, with no restart.
        QVERIFY2(sunucu.baslat(), qPrintable(sunucu.hataKaydi()));
        QElapsedTimer t;
        t.start();
        QTRY_COMPARE_WITH_TIMEOUT(baglandi.count(), 1, 5000);
        QVERIFY(t.elapsed() < 3000);
        QVERIFY(giris.swipe(QStringLiteral("504")));
        QTRY_COMPARE(kararlar.count(), 2);
        QTRY_VERIFY(giris.activity().contains(QStringLiteral("door-open 30")));
        {
            QSqlDatabase db = Database::open(sunucu.parametreler(QStringLiteral("sorvani")), QStringLiteral("denetim"));
            SqlSession s(db);
            QCOMPARE(s.select(QStringLiteral("select id from hareketler")).size(), 2);
            // The terminal's state is written again after the return.
            QCOMPARE(s.select(QStringLiteral("select durum from cihazlar")).value(0, 0).toInt(), 1);
        }
        Database::close(QStringLiteral("denetim"));

        QSignalSpy bitti(&panel, &Panel::bitti);
        QVERIFY(panel.kapanisiBaslat());
        QVERIFY(bitti.wait(10000));
    }
};

QTEST_GUILESS_MAIN(tst_VeritabaniKopmasi)
#include "tst_veritabanikopmasi.moc"
