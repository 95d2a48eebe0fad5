/*
 * Maps the numeric pass codes to the captions shown for them, one switch for each code column.
 * Each function returns an empty text for any code outside its listed cases, so the caller gets a
 * blank caption rather than an error.
 */
#include "kodlar.h"

QString gecisdurumMetni(int gecisdurum)
{
    switch (gecisdurum) {
    case 1:
        return QStringLiteral("Giriş - İzin Verildi");
    case 2:
        return QStringLiteral("Giriş - İzin Verilmedi");
    case 3:
        return QStringLiteral("Çıkış - İzin Verildi");
    case 4:
        return QStringLiteral("Çıkış- İzin Verilmedi");
    case 5:
        return QStringLiteral("Tanımsız Kapı");
    }
    // Code 0, negative codes and codes above 5 all reach this point.
    return {};
}

QString durummesajMetni(int durummesaj)
{
    switch (durummesaj) {
    case 1:
        return QStringLiteral("Giriş Hakkı Dolmuş");
    case 2:
        return QStringLiteral("Süresi Dolmuş ");
    case 3:
        return QStringLiteral("Günlük Plan Boş");
    case 4:
        return QStringLiteral("Plan Yapılmamış");
    case 5:
        return QStringLiteral("Hesap Grubu Yok");
    case 6:
        return QStringLiteral("Tanımsız Personel");
    case 7:
        return QStringLiteral("Geçiş İzni Verildi");
    case 8:
        return QStringLiteral("Tanımsız Cihaz");
    case 9:
        return QStringLiteral("Mola sırasında giriş");
    case 10:
        return QStringLiteral("Giriş Bulunamadı");
    case 11:
        return QStringLiteral("İçeride Biri Var");
    case 12:
        return QStringLiteral("Kapı Açılmadı");
    }
    // Code 0 and any code above 12 give an empty caption.
    return {};
}
