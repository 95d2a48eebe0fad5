#pragma once

#include "geciskontrol.h"

#include <QDateTime>
#include <QStringList>

// Why a pass gets its verdict: the pass judged again as a dry run by the engine
// itself (nothing written, no verdict sent), and the facts the judgement rested on
// told in plain Turkish, one a line.
struct GecisAciklamasi
{
    GecisSonucu sonuc;
    QStringList satirlar;
};

// `ortam` as for GecisKontrol; it is run as a dry run whatever it says.
GecisAciklamasi GecisAcikla(GecisOrtami ortam, const QString &kartno, int cihazno);

// A pass of the movement log explained as of its time, as the management program
// judges: the entry/exit record the pass wrote, and later ones, are left out.
// Throws DbError.
GecisAciklamasi hareketiAcikla(SqlSession &session, const EngineSettings &settings, const QString &kartno, int cihazno,
                               const QDateTime &zaman, int gecisdurum, int durummesaj);
