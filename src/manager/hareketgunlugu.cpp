/*
 * Keeps the movement log's grid live. tazele re-reads the log and trims its oldest rows, and
 * temizle rebuilds the table. HareketModel sits over the log's dataset and turns terminal and door
 * numbers and pass codes into text, using lookups taken from separate terminal and door datasets.
 * LiveRowKeeper hooks the view's model resets: remember runs before the rows change and restore
 * after, putting the current row, the top row and the horizontal scroll back.
 */
#include "hareketgunlugu.h"

#include "datalar.h"
#include "dataset.h"
#include "grid.h"
#include "kodlar.h"
#include "schema.h"
#include "socketwatchdog.h"
#include "sqlsession.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTableView>
#include <QTime>

namespace HareketGunlugu {

void tazele(DataSet &harekettable, SqlSession &isci, int limit, int sayi)
{
    // Every second on the window's thread: a frozen server fails the tick as a lost
    // connection instead of holding the window.
    withinBound(isci.database(), Tdatalar::kYanitSiniri, [&] {
        harekettable.refresh();
        // Rows are counted after the first refresh: with limit 1000, sayi 100 and 1005 rows, the
        // 100 lowest ids go and the second refresh shows 905. A sayi of 0 or less never trims.
        if (harekettable.rowCountAll() > limit && sayi > 0) {
            // LIMIT takes a number, not a quoted literal; `sayi` is an int.
            isci.exec(QStringLiteral("delete from hareketler order by id limit %1").arg(sayi));
            harekettable.refresh();
        }
    });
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
    , m_gecisdurum(harekettable->fieldIndex(QStringLiteral("gecisdurum")))
{
    setSourceModel(harekettable);
    // Lookups are read only here and in later lookupsYenile calls, so changes to the terminal or
    // door tables show only after such a call.
    lookupsYenile();
}

bool HareketModel::lookupsYenile()
{
    // A null dataset yields an empty map; for a key met twice the row read last wins, since
    // QHash::insert replaces.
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
    const QHash<int, QString> cihazAdi = read(m_cihaz, "cihazno", "cihazadi");
    const QHash<int, QString> kapiAdi = read(m_kapi, "id", "kapiadi");
    // The members are replaced only when either map differs, and the return value tells which
    // happened.
    if (cihazAdi == m_cihazAdi && kapiAdi == m_kapiAdi)
        return false;
    m_cihazAdi = cihazAdi;
    m_kapiAdi = kapiAdi;
    return true;
}

QStringList HareketModel::ornekler(int column) const
{
    const QString name = sutun(column);
    QStringList out;
    // Names come in QHash order, which is unspecified; for measuring a column the order does not
    // matter.
    if (name == QLatin1String("cihaz"))
        return m_cihazAdi.values();
    if (name == QLatin1String("kapi"))
        return m_kapiAdi.values();
    if (name == QLatin1String("gecisdurum")) {
        // Pass codes 1 to 5 and durummesaj codes 1 to 12 are walked, each giving its text.
        for (int code = 1; code <= 5; ++code)
            out << gecisdurumMetni(code);
    } else if (name == QLatin1String("durummesaj")) {
        for (int code = 1; code <= 12; ++code)
            out << durummesajMetni(code);
    } else if (name == QLatin1String("isim")) {
        // Only rows already fetched are counted, and a name repeated in the log appears once per
        // row.
        for (int r = 0; r < rowCount(); ++r)
            out << index(r, column).data().toString();
    }
    return out;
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
    // The warning role on any cell reads its row's gecisdurum: a row with code 4 answers true, one
    // with code 3 false.
    if (role == Grid::WarningRole && index.isValid() && m_gecisdurum >= 0)
        return reddedildi(QIdentityProxyModel::data(index.siblingAtColumn(m_gecisdurum)).toInt());
    const QVariant value = QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole || !index.isValid())
        return value;
    const QString name = sutun(index.column());
    // A number missing from a lookup shows as empty text, since QHash::value then gives a default
    // QString.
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
    // The edit flag is cleared on every cell, so the grid cannot write back to the log.
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

// As the model's child the keeper is deleted with it; the view is held by a QPointer, so a view
// gone first makes both slots return at once.
LiveRowKeeper::LiveRowKeeper(QTableView *view, int idColumn)
    : QObject(view->model()) // it goes with the model it watches
    , m_view(view)
    , m_idColumn(idColumn)
{
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &LiveRowKeeper::remember);
    connect(model, &QAbstractItemModel::modelReset, this, &LiveRowKeeper::restore);
}

void LiveRowKeeper::remember()
{
    if (!m_view)
        return;
    const QAbstractItemModel *model = m_view->model();
    auto idAt = [this, model](int row) {
        // EditRole gives the raw id; a row of -1, from no current row or an empty view, maps to id
        // -1.
        return row < 0 ? -1 : model->index(row, m_idColumn).data(Qt::EditRole).toLongLong();
    };
    const int rows = model->rowCount();
    const int current = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
    m_currentId = idAt(current);
    m_topId = idAt(m_view->indexAt(QPoint(0, 0)).row());
    m_left = m_view->horizontalScrollBar()->value();
    // The row's place from the header's sections, which follow the model at once; the
    // scroll bar's range is laid out later.
    const bool lastVisible
        = rows == 0 || m_view->verticalHeader()->sectionViewportPosition(rows - 1) < m_view->viewport()->height();
    // With all 50 rows fetched, row 49 on screen and row 49 current, the grid is at its newest; a
    // current row 30, or rows still left to fetch, keeps it in place instead.
    m_atNewest = !model->canFetchMore({}) && lastVisible && (current < 0 || current == rows - 1);
}

void LiveRowKeeper::restore()
{
    if (!m_view)
        return;
    QAbstractItemModel *model = m_view->model();
    // Every row is read: the newest row, or a kept one, may lie beyond the first batch.
    while (model->canFetchMore({}))
        model->fetchMore({});
    m_view->doItemsLayout();
    const int rows = model->rowCount();
    // At the newest, the last row becomes current only if some row was current before; otherwise
    // the old current id must match exactly, and a row trimmed away leaves no row current.
    const int current = m_atNewest ? (m_currentId >= 0 ? rows - 1 : -1) : rowOf(m_currentId, false);
    if (current >= 0) {
        const QModelIndex index = model->index(current, m_idColumn);
        m_view->selectionModel()->setCurrentIndex(index,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (m_atNewest) {
        m_view->scrollToBottom();
    } else {
        // The top row allows the next id: if trimming removed id 40 and rows now start at 101, row
        // 0 goes to the top.
        const int top = rowOf(m_topId, true);
        if (top >= 0)
            m_view->scrollTo(model->index(top, m_idColumn), QAbstractItemView::PositionAtTop);
    }
    // Rows are found by their id column; the columns the user scrolled to stay.
    m_view->horizontalScrollBar()->setValue(m_left);
}

int LiveRowKeeper::rowOf(qint64 id, bool orNext) const
{
    if (id < 0)
        return -1;
    const QAbstractItemModel *model = m_view->model();
    // A linear scan from the top; since ids grow with the rows, the first id above `id` is its
    // nearest successor.
    for (int r = 0; r < model->rowCount(); ++r) {
        const qint64 rowId = model->index(r, m_idColumn).data(Qt::EditRole).toLongLong();
        if (rowId == id || (orNext && rowId > id))
            return r;
    }
    return -1;
}
