#pragma once

#include <QString>

// Every statement of a pass, written once: the engine and the pass records issue
// them, the batched read answers them by their exact text, and the index test
// explains them. Dates and times come as the program writes them (TarihMetni,
// SaatMetni); every value is quoted with sql::quote.
namespace GecisSql {

// Persons by card.
QString kartSahibi(const QString &kartno); // the first lookup of a pass
QString kisiGiris(const QString &kartno);  // the person at an entry terminal
QString kisiCikis(const QString &kartno);  // the person at an exit terminal
QString isim(const QString &kartno);       // the name in the movement log

// Doors.
QString kapiGiris(int cihazno);
QString kapiCikis(int cihazno);
QString kapiDoluKapi(int cihazno);
QString kapiDoluSon(const QString &tarih, int kapi);

// Rules.
QString grup(int grup);
QString plan(int grup, const QString &tarih);
QString pencere(int gun, const QString &saat);
// The condition that a window of `gun_detay` (its columns prefixed by `onek`, e.g. "w.")
// holds at `saat` (an SQL literal, or "?" bound four times): from its start to its end,
// or, for one that runs past midnight (geceParcalari), from its start or to its end.
QString pencereSaatte(const QString &onek, const QString &saat);
QString ozel(int personel, const QString &saat, const QString &tarih);
QString mola(int gun);

// Entry/exit records.
QString acikZiyaretler(int personel, const QString &tarih, const QString &basla, const QString &saat);
QString kullanim(int personel, const QString &tarih, const QString &basla, const QString &bitis);
QString cikisAcik(int personel, const QString &tarih);
QString sistemKapatir(const QString &cikis, qint64 id); // an open visit closed at a later entry
QString cikisKapatir(const QString &cikis, qint64 id);  // an open visit closed by an exit pass

} // namespace GecisSql
