#pragma once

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
};

// The deduction transfer: checks the payroll field and the request (PdksUyarisi with
// the warning otherwise, nothing changed), recomputes the chosen persons' deductions
// of the period (transfer variant) and replaces their advances of the posting date and
// payroll field with their new totals. `ilerleme(done, count)` is called once the
// persons are known (done 0) and after each.
//
// Payroll tables that take transactions get the replacement in one transaction: a
// failure leaves payroll as it was. Others (MyISAM) get each person's new advance
// first and the old ones removed after, so that a failure never leaves a person with
// neither; a second run tidies what a failure left.
//
// Throws DbError, and DeductionsBusy while another deduction run is going on.
AktarimSonucu kesintileriAktar(SqlSession &sorvani, SqlSession &pdks, const AktarimIstegi &istek,
                               const std::function<void(int done, int count)> &ilerleme = {});
