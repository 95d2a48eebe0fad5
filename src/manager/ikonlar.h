#pragma once

#include <QIcon>

// The management program's icons, drawn rather than shipped as files so that they
// look the same on every desktop theme.
namespace Ikonlar {

enum class Ikon { Program, Personel, Ayarlar, Kapi, Araclar, Rapor, Cikis, Pdks, Tanim, Yardim, Sql };

QIcon ikon(Ikon which);

} // namespace Ikonlar
