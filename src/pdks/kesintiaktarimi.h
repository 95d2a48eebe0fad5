#pragma once

#include "dberror.h"
#include "deduction.h"
#include "personelsecimi.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <stdexcept>

class SqlSession;

// A check stopped a payroll run before it changed anything; the text is the warning the
// user is shown.
class PdksUyarisi : public std::runtime_error
{
public:
    explicit PdksUyarisi(const QString &metin)
        : std::runtime_error(metin.toStdString())
        , m_metin(metin)
    {}
    QString metin() const { return m_metin; }

private:
    QString m_metin;
};

namespace kesintiaktarimi {

extern const QString kBordroYok; // "Seçilen bordro alanı PDKS'de bulunamadı. ..."
extern const QString kSecimYok;  // "Personel Seçimi Yapılmamış..."
extern const QString kTarihYok;  // "Tarih Seçimi Yapılmamış..."
extern const QString kAktarildi; // "Kesintiler PDKS programına aktarılmıştır."

// `bordroalani` as the payroll field: 199 when it is no whole number.
int bordroAlani(const QString &text);
// `aktarilacakgun` as the day of the month: 30 when it is no whole number or above 31.
int aktarilacakGun(const QString &text);
// The posting date of a period starting on `tarihinden`: day `gun` of the start's
// month, or of the month after when the start lies past that day; a month shorter
// than `gun` days gives its last day.
QDate aktarimTarihi(const QDate &tarihinden, int gun);

// The lists of every card ("Tüm Personel"), in the order read; ("") for none.
SecimSonucu tumKartlar(SqlSession &sorvani);

} // namespace kesintiaktarimi

struct AktarimIstegi
{
    QString idlistesi; // the chosen cards' ids as a value list; empty: nothing chosen yet
    QDate tarihinden;
    QDate tarihine;
    QString bordroAlani = QStringLiteral("199");   // settings text
    QString aktarilacakGun = QStringLiteral("30"); // settings text
    DeductionSettings hesap;
};

struct Avans
{
    QString kartno;
    qint64 pdksId = 0;
    QString ucret; // two decimals
    QString adSoyad;
};

// One chosen person of a transfer and what becomes of it.
struct AktarimKalemi
{
    enum Durum {
        Yazilacak,  // the total goes to payroll as an advance
        PdksteYok,  // payroll has no card of the number: nothing is written
        KesintiYok, // the total is 0: an earlier advance is removed, none written
    };
    QString kartno;
    QString adSoyad;
    QString ucret;            // the card's total, two decimals
    QList<qint64> pdksIdleri; // the payroll cards of the same number; the advance goes to the first
    Durum durum = Yazilacak;
};

// What a transfer will post, known once the deductions are computed and before payroll
// is touched.
struct AktarimPlani
{
    bool yapildi = false; // false: the end date lies before the start, nothing was done
    QDate tarih;          // posting date
    int bordroAlani = 0;
    QString bordroAdi; // its `aciklama` in payroll
    int hesaplanan = 0;
    QVector<AktarimKalemi> kisiler; // in the order of their cards' ids

    int sayi(AktarimKalemi::Durum durum) const;
    qint64 kurus(AktarimKalemi::Durum durum) const; // the sum of their totals in kuruş
};

struct AktarimSonucu
{
    bool yapildi = false; // false: the end date lies before the start, nothing was done
    QDate tarih;          // posting date
    int bordroAlani = 0;
    int hesaplanan = 0;           // persons computed
    QVector<Avans> silinen;       // advances replaced or removed
    QVector<Avans> yazilan;       // advances written
    QStringList pdksteOlmayanlar; // chosen card numbers that payroll lacks
    bool tekIslem = false;        // the advances were written in one payroll transaction
    AktarimPlani plan;
};

// A payroll statement failed while the advances were written. Without transactions
// (MyISAM) the persons in `sonuc.yazilan` have their new advance in payroll already;
// with a transaction nothing of the run stayed there. When the server gave no answer
// (isLostOrTimedOut) the last statement may have taken effect or not.
class AktarimYarida : public DbError
{
public:
    AktarimYarida(const DbError &hata, const AktarimSonucu &sonuc)
        : DbError(hata)
        , m_sonuc(sonuc)
    {}
    const AktarimSonucu &sonuc() const { return m_sonuc; }

private:
    AktarimSonucu m_sonuc;
};

// The first half of the deduction transfer: checks the payroll field and the request
// (PdksUyarisi with the warning otherwise, nothing changed), recomputes the chosen
// persons' deductions of the period (transfer variant) and finds their payroll cards.
// Payroll is only read. `ilerleme(done, count)` is called once the persons are known
// (done 0) and after each.
//
// Throws DbError, and DeductionsBusy while another deduction run is going on.
AktarimPlani aktarimiHazirla(SqlSession &sorvani, SqlSession &pdks, const AktarimIstegi &istek,
                             const std::function<void(int done, int count)> &ilerleme = {});

// The second half: replaces the planned persons' advances of the posting date and
// payroll field with their new totals.
//
// Payroll tables that take transactions get the replacement in one transaction: a
// failure leaves payroll as it was. Others (MyISAM) get each person's new advance
// first and the old ones removed after, so that a failure never leaves a person with
// neither; a second run tidies what a failure left. A failure throws AktarimYarida.
AktarimSonucu aktarimiYap(SqlSession &pdks, const AktarimPlani &plan);

// Both halves, without asking in between (the command line, tests).
AktarimSonucu kesintileriAktar(SqlSession &sorvani, SqlSession &pdks, const AktarimIstegi &istek,
                               const std::function<void(int done, int count)> &ilerleme = {});

// The accounts the window shows and the command line prints, one line each.
namespace kesintiaktarimi {
QStringList planMetni(const AktarimPlani &plan);    // what will be posted and what not, and why
QStringList sonucMetni(const AktarimSonucu &sonuc); // what was posted and what not, and why
QStringList yaridaMetni(const AktarimYarida &hata); // what stayed in payroll after a failure
extern const QString kSoru;                         // asked under the plan

// An account for a message box: short ones whole; a long one's summary (the lines that
// are not indented) as the text and the whole account in `ayrinti`, which the box
// shows on request, scrolled.
QString kutuMetni(const QStringList &hesap, QString *ayrinti);
} // namespace kesintiaktarimi
