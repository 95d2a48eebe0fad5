#include "kapiacilmadi.h"

#include "sqlliteral.h"
#include "sqlsession.h"

bool KapiAcilmadi(const GecisOrtami &ortam, int cihazno, const QString &kartno)
{
    SqlSession &s = ortam.session;
    const SqlRows hareket = s.select(
        QStringLiteral("select id, gecisdurum, kapi, tarih, saat from hareketler where cihaz=%1 and kartno=%2 "
                       "order by id desc limit 1")
            .arg(sql::quote(cihazno), sql::quote(kartno)));
    if (hareket.failed() || hareket.isEmpty() || hareket.value(0, 1).toInt() != 1)
        return false;
    // The entry record of that pass: the card's allowed, open one of that door, day and minute.
    const QString saat = hareket.value(0, 4).toTime().toString(QStringLiteral("hh:mm:00"));
    s.execAll({QStringLiteral("update hareketler set gecisdurum=%1, durummesaj=%2 where id=%3")
                   .arg(sql::quote(2), sql::quote(KapiAcilmadiMesaji), sql::quote(hareket.value(0, 0).toLongLong())),
               QStringLiteral("update personel_giriscikis set giris_izin=%1, mesaj=%2 where kartno=%3 and kapi=%4 and "
                              "tarih=%5 and giris_saat=%6 and giris_izin=%7 and cikisvarmi=%8 order by id desc limit 1")
                   .arg(sql::quote(0), sql::quote(KapiAcilmadiMesaji), sql::quote(kartno),
                        sql::quote(hareket.value(0, 2).toString()),
                        sql::quote(hareket.value(0, 3).toDate().toString(Qt::ISODate)), sql::quote(saat), sql::quote(1),
                        sql::quote(0))});
    return true;
}
