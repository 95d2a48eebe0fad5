#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class SqlSession;

struct PdksKarti
{
    QString kartno;
    QString adi;
    QString soyadi;
};

// A card of this system that lacks its group or wage.
struct EksikKarti
{
    QString kartno;
    QString adi;
    QString soyadi;
    QString eksikler; // e.g. "grubu yok, saatlik ücreti yok"
};

struct EsitlemeSonucu
{
    int pdksKartSayisi = 0;
    QVector<PdksKarti> eklenenler;    // in the order of payroll's cards
    QVector<PdksKarti> reddedilenler; // card numbers the card cannot hold, in payroll's order
    QVector<EksikKarti> eksikler;     // after the run: every card without group or wage, by number
};

// The longest card number a card holds.
inline constexpr int kKartNoUzunlugu = 16;

// Takes over the payroll cards whose card number this system lacks, each as a new card
// with its number and names; every other column keeps its default, and no existing
// card is changed. A card counts as present when the card-number key would refuse it
// as a duplicate. `ilerleme(done, count)` is called once the payroll cards are read
// (done 0) and after each.
//
// A card number longer than a card holds is refused (in `reddedilenler`) and the run
// goes on: cut, it would be another card's number, or a twin that the key refuses at
// every later run. At the end `eksikler` lists the cards still without group or wage.
//
// A payroll card without a number ends the run (DbError "Field 'kartno' must have a
// value"), as does any failed statement; the cards added before stay and are in
// `sonuc`, which is filled as the run goes.
void personelleriEsitle(SqlSession &sorvani, SqlSession &pdks, EsitlemeSonucu &sonuc,
                        const std::function<void(int done, int count)> &ilerleme = {});

// The cards of this system without group or wage, by card number.
QVector<EksikKarti> eksikKartlar(SqlSession &sorvani);

// The account of a run, one line each, that the window shows and the command line
// prints.
QStringList esitlemeMetni(const EsitlemeSonucu &sonuc);
