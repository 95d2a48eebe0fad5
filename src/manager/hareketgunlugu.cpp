#include "hareketgunlugu.h"

#include "dataset.h"
#include "grid.h"
#include "kodlar.h"
#include "schema.h"
#include "sqlsession.h"

#include <QSqlRecord>
#include <QTime>

namespace HareketGunlugu {

void tazele(DataSet &harekettable, SqlSession &isci, int limit, int sayi)
{
    harekettable.refresh();
    harekettable.setCurrentRow(0);
    if (harekettable.rowCountAll() > limit && sayi > 0) {
        // LIMIT takes a number, not a quoted literal; `sayi` is an int.
        isci.exec(QStringLiteral("delete from hareketler order by id limit %1").arg(sayi));
        harekettable.refresh();
        harekettable.setCurrentRow(0);
    }
}

void temizle(DataSet &harekettable, SqlSession &isci)
{
    // "if exists": a log that is already gone is created again rather than left missing.
    isci.exec(QStringLiteral("drop table if exists hareketler"));
    isci.exec(Schema::createBareMovementLogSql());
    harekettable.open();
}

} // namespace HareketGunlugu

const QStringList HareketModel::kSutunlar = {
    QStringLiteral("id"),    QStringLiteral("kartno"),     QStringLiteral("isim"),
    QStringLiteral("tarih"), QStringLiteral("saat"),       QStringLiteral("cihaz"),
    QStringLiteral("kapi"),  QStringLiteral("gecisdurum"), QStringLiteral("durummesaj"),
};

HareketModel::HareketModel(DataSet *harekettable, DataSet *cihaztable, DataSet *kapitable, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_hareket(harekettable)
    , m_cihaz(cihaztable)
    , m_kapi(kapitable)
{
    setSourceModel(harekettable);
    lookupsYenile();
}

void HareketModel::lookupsYenile()
{
    auto read = [](DataSet *ds, const char *key, const char *name) {
        QHash<int, QString> out;
        if (!ds)
            return out;
        const int k = ds->fieldIndex(QString::fromLatin1(key));
        const int n = ds->fieldIndex(QString::fromLatin1(name));
        const int rows = ds->rowCountAll();
        for (int r = 0; r < rows; ++r)
            out.insert(ds->index(r, k).data().toInt(), ds->index(r, n).data().toString());
        return out;
    };
    m_cihazAdi = read(m_cihaz, "cihazno", "cihazadi");
    m_kapiAdi = read(m_kapi, "id", "kapiadi");
}

QString HareketModel::sutun(int column) const
{
    return m_hareket->record().fieldName(column);
}

bool HareketModel::gorunur(int column) const
{
    return kSutunlar.contains(sutun(column));
}

QVariant HareketModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole || !index.isValid())
        return value;
    const QString name = sutun(index.column());
    if (name == QLatin1String("cihaz"))
        return m_cihazAdi.value(value.toInt());
    if (name == QLatin1String("kapi"))
        return m_kapiAdi.value(value.toInt());
    if (name == QLatin1String("gecisdurum"))
        return gecisdurumMetni(value.toInt());
    if (name == QLatin1String("durummesaj"))
        return durummesajMetni(value.toInt());
    if (name == QLatin1String("saat") && value.typeId() == QMetaType::QString) {
        // The driver gives TIME columns as text; a time of day is shown as one.
        const QTime t = QTime::fromString(value.toString(), QStringLiteral("hh:mm:ss"));
        if (t.isValid())
            return t;
    }
    return value;
}

QVariant HareketModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QIdentityProxyModel::headerData(section, orientation, role);
    const QString name = sutun(section);
    if (role == Grid::FormatRole)
        return name == QLatin1String("saat") ? QStringLiteral("hh:mm") : QVariant();
    if (role != Qt::DisplayRole)
        return QIdentityProxyModel::headerData(section, orientation, role);
    static const QHash<QString, QString> captions = {
        {QStringLiteral("id"), QStringLiteral("S.No")},
        {QStringLiteral("kartno"), QStringLiteral("Kart No")},
        {QStringLiteral("isim"), QStringLiteral("Personel Adı Soyadı")},
        {QStringLiteral("tarih"), QStringLiteral("Tarih")},
        {QStringLiteral("saat"), QStringLiteral("Saat")},
        {QStringLiteral("cihaz"), QStringLiteral("Cihaz")},
        {QStringLiteral("kapi"), QStringLiteral("Sorvani")},
        {QStringLiteral("gecisdurum"), QStringLiteral("Geçiş Durumu")},
        {QStringLiteral("durummesaj"), QStringLiteral("Açıklama")},
    };
    return captions.value(name, name);
}

Qt::ItemFlags HareketModel::flags(const QModelIndex &index) const
{
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}
