/*
 * Undoes what a recorded pass granted when its door stayed shut. Each entry point reads the card's
 * latest movement row at the terminal, then rewrites that row and the matching entry/exit record,
 * found by the values they share (card, door, day, minute), as the movement row holds no record
 * id. Statements go straight to the session, with no read ahead.
 */
#include "kapiacilmadi.h"

#include "sqlliteral.h"
#include "sqlsession.h"

#include <QDate>
#include <QTime>

namespace {

// The card's latest pass at the terminal: id, gecisdurum, durummesaj, kapi, tarih, saat.
SqlRows sonHareket(SqlSession &s, int cihazno, const QString &kartno)
{
    // Newest by id, whatever its verdict, so a later refused pass at the same terminal hides an
    // earlier allowed one.
    return s.select(QStringLiteral("select id, gecisdurum, durummesaj, kapi, tarih, saat from hareketler where "
                                   "cihaz=%1 and kartno=%2 order by id desc limit 1")
                        .arg(sql::quote(cihazno), sql::quote(kartno)));
}

// Takes back the allowed entry that `hareket` (a row of sonHareket) recorded.
bool giristenVazgec(SqlSession &s, const SqlRows &hareket, const QString &kartno)
{
    // Only an allowed entry (gecisdurum 1) is taken back; a failed or empty read writes nothing.
    if (hareket.failed() || hareket.isEmpty() || hareket.value(0, 1).toInt() != 1)
        return false;
    // The entry record of that pass: the card's allowed, open one of that door, day and minute.
    const QString saat = hareket.value(0, 5).toTime().toString(QStringLiteral("hh:mm:00"));
    // Both updates go in one call. Records keep minutes only, so a pass at 09:41:37 is matched as
    // 09:41:00; of several matches only the newest record changes.
    s.execAll({QStringLiteral("update hareketler set gecisdurum=%1, durummesaj=%2 where id=%3")
                   .arg(sql::quote(2), sql::quote(KapiAcilmadiMesaji), sql::quote(hareket.value(0, 0).toLongLong())),
               QStringLiteral("update personel_giriscikis set giris_izin=%1, mesaj=%2 where kartno=%3 and kapi=%4 and "
                              "tarih=%5 and giris_saat=%6 and giris_izin=%7 and cikisvarmi=%8 order by id desc limit 1")
                   .arg(sql::quote(0), sql::quote(KapiAcilmadiMesaji), sql::quote(kartno),
                        sql::quote(hareket.value(0, 3).toString()),
                        sql::quote(hareket.value(0, 4).toDate().toString(Qt::ISODate)), sql::quote(saat), sql::quote(1),
                        sql::quote(0))});
    return true;
}

} // namespace

bool KapiAcilmadi(const GecisOrtami &ortam, int cihazno, const QString &kartno)
{
    return giristenVazgec(ortam.session, sonHareket(ortam.session, cihazno, kartno), kartno);
}

bool SaklananGecisKapiAcilmadi(const GecisOrtami &ortam, int cihazno, const QString &kartno)
{
    SqlSession &s = ortam.session;
    const SqlRows hareket = sonHareket(s, cihazno, kartno);
    if (giristenVazgec(s, hareket, kartno))
        return true;
    // From here only an exit (gecisdurum 3) is handled.
    if (hareket.failed() || hareket.isEmpty() || hareket.value(0, 1).toInt() != 3)
        return false;
    const QString tarih = hareket.value(0, 4).toDate().toString(Qt::ISODate);
    const QTime cikis = hareket.value(0, 5).toTime();
    const QString cikisSaat = cikis.toString(QStringLiteral("hh:mm:00"));
    // An exit row with durummesaj 10 changes the record of that day and exit minute carrying mesaj
    // 10, not a visit it closed.
    if (hareket.value(0, 2).toInt() == 10) {
        s.exec(QStringLiteral("update personel_giriscikis set giris_izin=%1, mesaj=%2 where kartno=%3 and tarih=%4 and "
                              "cikis_saat=%5 and giris_izin=%6 and mesaj=%7 order by id desc limit 1")
                   .arg(sql::quote(0), sql::quote(KapiAcilmadiMesaji), sql::quote(kartno), sql::quote(tarih),
                        sql::quote(cikisSaat), sql::quote(1), sql::quote(10)));
        return true;
    }
    // The visit this exit closed: the card's allowed one of that day that it ended.
    const SqlRows ziyaret = s.select(
        QStringLiteral("select id, giris_saat from personel_giriscikis where kartno=%1 and tarih=%2 and cikis_saat=%3 "
                       "and giris_izin=%4 and cikisvarmi=%5 and ellecikis=%6 order by id desc limit 1")
            .arg(sql::quote(kartno), sql::quote(tarih), sql::quote(cikisSaat), sql::quote(1), sql::quote(1),
                 sql::quote(0)));
    if (ziyaret.failed() || ziyaret.isEmpty())
        return false;
    const QTime giris = ziyaret.value(0, 1).toTime();
    // ekCikisSaat counts minutes. Example: entry 09:00 is 540, plus 120 gives 660; an exit at
    // 14:30 (870) moves the close to 11:00:00, one at 10:30 (630) changes nothing. As varsayilan
    // must stay below the exit's minutes, the QTime built is valid.
    const int varsayilan = giris.hour() * 60 + giris.minute() + ortam.settings.ekCikisSaat;
    if (varsayilan >= cikis.hour() * 60 + cikis.minute())
        return false;
    // ellecikis 1 marks the new close as assumed; cikisvarmi stays 1.
    s.exec(QStringLiteral("update personel_giriscikis set cikis_saat=%1, ellecikis=%2 where id=%3")
               .arg(sql::quote(QTime(varsayilan / 60, varsayilan % 60).toString(QStringLiteral("hh:mm:00"))),
                    sql::quote(1), sql::quote(ziyaret.value(0, 0).toLongLong())));
    return true;
}
