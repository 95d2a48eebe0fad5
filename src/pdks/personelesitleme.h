#pragma once

#include <QString>
#include <QVector>

#include <functional>

class SqlSession;

struct PdksKarti
{
    QString kartno;
    QString adi;
    QString soyadi;
};

struct EsitlemeSonucu
{
    int pdksKartSayisi = 0;
    QVector<PdksKarti> eklenenler; // in the order of payroll's cards
};

// Takes over the payroll cards whose card number this system lacks, each as a new card
// with its number and names; every other column keeps its default, and no existing
// card is changed. A card counts as present when the card-number key would refuse it
// as a duplicate. `ilerleme(done, count)` is called once the payroll cards are read
// (done 0) and after each.
//
// A payroll card without a number ends the run (DbError "Field 'kartno' must have a
// value"), as does any failed statement; the cards added before stay and are in
// `sonuc`, which is filled as the run goes.
void personelleriEsitle(SqlSession &sorvani, SqlSession &pdks, EsitlemeSonucu &sonuc,
                        const std::function<void(int done, int count)> &ilerleme = {});
