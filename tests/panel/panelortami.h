#pragma once

#include "clock.h"
#include "panel.h"
#include "sqlliteral.h"
#include "terminalthread.h"
#include "testdatabase.h"
#include "zaman.h"

#include <QDate>
#include <QTcpServer>
#include <QtTest>

#include <map>
#include <memory>

// A control panel on the test program's database (emptied for each case), with
// simulated network terminals on threads of their own and a short check period.
//
// The rules: one group whose plan for today has a window over the whole day allowing
// ten entries; card 00504 is Ali Veli of that group; door 1 has entry terminal 1 and
// exit terminal 2.
class PanelOrtami
{
public:
    static constexpr int kSure = 400; // ms between probes in tests
    static constexpr int kAdim = 50;

    explicit PanelOrtami(TestDatabase &veritabani)
        : db(veritabani)
    {
        db.clear();
        ayarlariYaz();
    }

    TestDatabase &db;
    SystemClock clock;

    void kurallar()
    {
        const QString bugun = sql::quote(QDate::currentDate().toString(Qt::ISODate));
        db.session().exec(
            QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim');"
                           "insert into gun (id, aciklama) values (1, 'Hafta İçi');"
                           "insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) values (1, 1, "
                           "'00:00:00', '23:59:00', '00:00:00', 10);"
                           "insert into plan (grup_id, tarih, gun_id) values (1, %1, 1);"
                           "insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values (1, '00504', "
                           "'Ali', 'Veli', 1);"
                           "insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values (1, 'WC', 1, 2)")
                .arg(bugun));
    }

    // A terminal row; `port` 0 gives a running simulated terminal of its own.
    TerminalThread *cihazEkle(int cihazno, quint16 port = 0, int aktif = 1, int tip = 1)
    {
        TerminalThread *t = nullptr;
        if (port == 0) {
            auto yeni = std::make_unique<TerminalThread>();
            t = yeni.get();
            port = t->port();
            terminaller[cihazno] = std::move(yeni);
        }
        db.session().exec(
            QStringLiteral("insert into cihazlar (cihazno, cihazadi, baglantitipi, ipadres, ipport, makineno, "
                           "portno, baudrate, aktif, durum) values (%1, %2, %3, '127.0.0.1', %4, 1, 1, 5, %5, 7)")
                .arg(sql::quote(cihazno), sql::quote(QStringLiteral("Kapı %1").arg(cihazno)), sql::quote(tip),
                     sql::quote(port), sql::quote(aktif)));
        return t;
    }

    void ayarlariYaz(const QString &ek = QStringLiteral("[ayarlar]\ntetiksuresi=7\nizinlises=3\nizinsizses=4"))
    {
        db.writeSettings(ek, QStringLiteral("Sorvani.ini"));
    }
    QString ayarDosyasi() const { return db.folder() + QStringLiteral("Sorvani.ini"); }

    std::unique_ptr<Panel> panel(bool baslat = true)
    {
        auto p = std::make_unique<Panel>(clock);
        p->setKontrolSuresi(kSure, kAdim);
        p->setKapanisYoklamasi(50);
        p->setGosterme(100);
        if (baslat) {
            if (!p->FormCreate(ayarDosyasi()))
                qWarning("panel did not start: %s", qPrintable(p->hata()));
        }
        return p;
    }

    int durum(int cihazno)
    {
        const SqlRows r = db.session().select(
            QStringLiteral("select durum from cihazlar where cihazno=%1").arg(sql::quote(cihazno)));
        return r.isEmpty() ? -1 : r.value(0, 0).toInt();
    }

    // A TCP port on which nothing listens.
    static quint16 kapaliPort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    std::map<int, std::unique_ptr<TerminalThread>> terminaller;
};

// Ends a panel's closing sequence and waits for its end.
inline bool kapat(Panel &panel, int ms = 10000)
{
    QSignalSpy bitti(&panel, &Panel::bitti);
    if (!panel.kapanisiBaslat())
        return false;
    return bitti.wait(ms) || bitti.count() == 1;
}
