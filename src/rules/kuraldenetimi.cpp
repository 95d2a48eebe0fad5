#include "kuraldenetimi.h"

namespace KuralDenetimi {

const QString kTersPencere = QStringLiteral("Başlangıç saati bitişten sonra; bu pencere hiçbir geçişte geçerli olmaz");
const QString kCakisma = QStringLiteral("Başka bir pencereyle çakışıyor; ortak saatlerde yalnızca biri geçerli olur");
const QString kTersMola = QStringLiteral("Mola başlangıcı bitişten sonra");
const QString kMolaDisarida = QStringLiteral("Mola hiçbir pencerenin içinde değil");

QStringList pencereler(const QList<Aralik> &p)
{
    QStringList out;
    for (int i = 0; i < p.size(); ++i) {
        QStringList u;
        if (p[i].basla > p[i].bitis) {
            u << kTersPencere;
        } else {
            for (int j = 0; j < p.size(); ++j) {
                if (j != i && p[j].basla <= p[j].bitis && p[i].basla < p[j].bitis && p[j].basla < p[i].bitis) {
                    u << kCakisma;
                    break;
                }
            }
        }
        out << u.join(QLatin1String("; "));
    }
    return out;
}

QStringList molalar(const QList<Aralik> &m, const QList<Aralik> &p)
{
    QStringList out;
    for (const Aralik &mola : m) {
        if (mola.basla > mola.bitis) {
            out << kTersMola;
            continue;
        }
        bool icinde = false;
        for (const Aralik &pencere : p)
            icinde = icinde || (mola.basla <= pencere.bitis && pencere.basla <= mola.bitis);
        out << (icinde ? QString() : kMolaDisarida);
    }
    return out;
}

} // namespace KuralDenetimi
