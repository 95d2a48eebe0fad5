#pragma once

#include "sqlsession.h"

#include <QStringList>

// Cards with their records, written straight into the tables, and the whole content
// of the eight tables that a move touches, to tell "nothing changed".
namespace PersonelFixture {

inline const QStringList kTablolar
    = {QStringLiteral("personel_kartlari"),   QStringLiteral("silinen_personel_kartlari"),
       QStringLiteral("personel_giriscikis"), QStringLiteral("silinen_personel_giriscikis"),
       QStringLiteral("ozel_plan"),           QStringLiteral("silinen_ozel_plan"),
       QStringLiteral("hesapsonuc"),          QStringLiteral("silinen_hesapsonuc")};

inline void kart(SqlSession &s, int id, const QString &kartno, const QString &adi = QStringLiteral("Ayşe"),
                 const QString &soyadi = QStringLiteral("Yılmaz"), int grup = 1, int sirket = 1, int departman = 1,
                 int bolum = 1, const QString &tablo = QStringLiteral("personel_kartlari"))
{
    s.exec(QStringLiteral("insert into %1 (id, kartno, adi, soyadi, hesap_kod, sirket_kod, departman_kod, bolum_kod, "
                          "saatucreti_1) values (%2, '%3', '%4', '%5', %6, %7, %8, %9, 60)")
               .arg(tablo)
               .arg(id)
               .arg(kartno, adi, soyadi)
               .arg(grup)
               .arg(sirket)
               .arg(departman)
               .arg(bolum));
}

// `giriscikis` entry/exit records, `izin` personal permissions and `sonuc` result rows
// of the person, with ids from `ilkId` on.
inline void kayitlar(SqlSession &s, int kisi, int ilkId, int giriscikis, int izin, int sonuc,
                     const QString &onek = QString())
{
    for (int i = 0; i < giriscikis; ++i)
        s.exec(QStringLiteral("insert into %1personel_giriscikis (id, personel_id, kartno, tarih, giris_saat, "
                              "giris_izin, mesaj) values (%2, %3, 'K', '2026-03-02', '10:%4:00', 1, 7)")
                   .arg(onek)
                   .arg(ilkId + i)
                   .arg(kisi)
                   .arg(10 + i));
    for (int i = 0; i < izin; ++i)
        s.exec(QStringLiteral("insert into %1ozel_plan (id, personel_id, tip, basla, bitis, sure, giris_sayisi, tarih) "
                              "values (%2, %3, 1, '08:00', '12:00', '00:30', 3, '2026-03-02')")
                   .arg(onek)
                   .arg(ilkId + i)
                   .arg(kisi));
    for (int i = 0; i < sonuc; ++i)
        s.exec(QStringLiteral("insert into %1hesapsonuc (id, personel_id, kartno, tarih, kesinti) values "
                              "(%2, %3, 'K', '2026-03-02', 1.5)")
                   .arg(onek)
                   .arg(ilkId + i)
                   .arg(kisi));
}

// Every row of the eight tables, as text.
inline QString icerik(SqlSession &s)
{
    QString out;
    for (const QString &t : kTablolar) {
        out += QStringLiteral("[%1]\n").arg(t);
        const SqlRows r = s.select(QStringLiteral("select * from %1 order by id").arg(t));
        for (const QVariantList &row : r.rows()) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    }
    return out;
}

inline QStringList idler(SqlSession &s, const QString &tablo, int kisi)
{
    const QString sutun
        = tablo.endsWith(QLatin1String("kartlari")) ? QStringLiteral("id") : QStringLiteral("personel_id");
    const SqlRows r = s.select(QStringLiteral("select id from %1 where %2=%3 order by id").arg(tablo, sutun).arg(kisi));
    QStringList out;
    for (const QVariantList &row : r.rows())
        out << row.value(0).toString();
    return out;
}

// The engine of all eight tables; "mixed" keeps the live tables on InnoDB and the
// archives on MyISAM, as an old database upgraded in place has them.
inline void motor(SqlSession &s, const QString &motor)
{
    for (const QString &t : kTablolar) {
        const bool arsiv = t.startsWith(QLatin1String("silinen_"));
        const QString m
            = motor == QLatin1String("mixed") ? (arsiv ? QStringLiteral("MyISAM") : QStringLiteral("InnoDB")) : motor;
        s.exec(QStringLiteral("alter table %1 engine=%2").arg(t, m));
    }
}

} // namespace PersonelFixture
