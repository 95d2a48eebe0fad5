#pragma once

#include "clock.h"
#include "datalar.h"
#include "inifile.h"
#include "programfolder.h"
#include "sqlsession.h"
#include "testdatabase.h"

#include <QtTest>

#include <memory>

// A door window's surroundings: the test's database with one person who may enter now
// (card `kart`, group 1 planned today with a window of two entries), the settings file
// naming the serial port and family, and the data module started on them.
class KapiOrtami
{
public:
    explicit KapiOrtami(TestDatabase &db)
        : m_db(db)
    {}

    // `kart`: the person's card text; `ayarlar`: lines of section `ayarlar`.
    std::unique_ptr<Tdatalar> baslat(const QString &kart, const QString &ayarlar)
    {
        m_db.clear();
        m_db.session().execAll(
            {QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim')"),
             QStringLiteral("insert into gun (id, aciklama) values (1, 'Hafta İçi')"),
             QStringLiteral("insert into plan (grup_id, tarih, gun_id) values (1, '2009-06-05', 1)"),
             QStringLiteral("insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) values "
                            "(1, 1, '10:00', '12:00', '00:00', 2)"),
             QStringLiteral("insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values "
                            "(1, '%1', 'Ali', 'Kaya', 1)")
                 .arg(kart)});
        m_db.writeSettings(QStringLiteral("[ayarlar]\n") + ayarlar);
        m_ini = IniFile(ProgramFolder::file(QStringLiteral("sorvani.ini")));
        auto d = std::make_unique<Tdatalar>(m_ini, m_clock, [](const QString &m) { qWarning() << m; });
        if (!d->DataModuleCreate())
            return nullptr;
        return d;
    }

    const Clock &clock() const { return m_clock; }
    SqlSession &s() { return m_db.session(); }

    // One network terminal of the door "WC 1" (entry terminal 1, exit terminal 2) on the
    // simulator's port, with `sonra` run in the same round trip.
    void kapi(int cihazno, const QString &cihazadi, quint16 port, const QStringList &sonra = {})
    {
        s().execAll(QStringList{QStringLiteral("insert into cihazlar (cihazno, cihazadi, baglantitipi, makineno, "
                                               "ipadres, ipport) values (%1, '%2', 1, 1, '127.0.0.1', %3)")
                                    .arg(cihazno)
                                    .arg(cihazadi)
                                    .arg(port),
                                QStringLiteral("insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) "
                                               "values (1, 'WC 1', 1, 2)")}
                    + sonra);
    }
    // The movement log, one "kartno|isim|cihaz|gecisdurum" a row.
    QStringList hareketler()
    {
        QStringList out;
        const SqlRows rows
            = s().select(QStringLiteral("select kartno, isim, cihaz, gecisdurum from hareketler order by id"));
        for (int r = 0; r < rows.size(); ++r) {
            QStringList v;
            for (int c = 0; c < 4; ++c)
                v << rows.value(r, c).toString();
            out << v.join(u'|');
        }
        return out;
    }

private:
    TestDatabase &m_db;
    IniFile m_ini;
    FixedClock m_clock{QDateTime(QDate(2009, 6, 5), QTime(11, 30, 20))};
};
