/*
 * Wraps the terminal table's SQL model in an identity proxy that changes only what the grid shows
 * and how it is edited: codes become look-up texts, "aktif" becomes a check box stored as 1 or 0,
 * and "durum" becomes a badge with text and cannot be edited. Columns are found by field name in
 * the source model's record, so each override first maps the column index to a name. The state
 * shown comes from the m_durumlar callback by row id when it answers, and from the table
 * otherwise. Terminal numbers are kept unique: setData refuses a duplicate, and a row inserted
 * through DataSet::afterInsert gets the smallest free number. SecimDelegesi edits the look-up
 * columns with a combo box that stores the code.
 */
#include "cihazgridmodeli.h"

#include "dataset.h"
#include "messages.h"

#include <QComboBox>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

// Maps table field names to grid captions; a field with no entry gets an empty value, and
// headerData then falls back to the source model's own header.
const QHash<QString, QString> &basliklar()
{
    static const QHash<QString, QString> b = {
        {QStringLiteral("aktif"), QStringLiteral("Aktif")},
        {QStringLiteral("cihazno"), QStringLiteral("Cz.No")},
        {QStringLiteral("cihazadi"), QStringLiteral("Cihaz Adı")},
        {QStringLiteral("baglantitipi"), QStringLiteral("Bağlan.Tipi")},
        {QStringLiteral("makineno"), QStringLiteral("Mk.No")},
        {QStringLiteral("portno"), QStringLiteral("Port")},
        {QStringLiteral("baudrate"), QStringLiteral("Baudrate")},
        {QStringLiteral("ipadres"), QStringLiteral("IP Adres")},
        {QStringLiteral("ipport"), QStringLiteral("IP Port")},
        {QStringLiteral("durum"), QStringLiteral("Durum")},
    };
    return b;
}

// A round badge: green with a tick for a link that is up, red with a cross for one
// that could not be made.
QPixmap rozet(bool kuruldu, int boyut)
{
    QPixmap p(boyut, boyut);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half a pixel so the one-pixel outline stays inside the pixmap;
    // boyut 16 gives a 15x15 ellipse starting at (0.5, 0.5).
    const QRectF r(0.5, 0.5, boyut - 1.0, boyut - 1.0);
    // The highlight sits up and to the left of the centre by a fifth of the size: for boyut 20 the
    // centre (10, 10) moves to (6, 6), with a radius of 16.
    QRadialGradient dolgu(r.center() - QPointF(boyut / 5.0, boyut / 5.0), boyut * 0.8);
    dolgu.setColorAt(0, kuruldu ? QColor(0x7C, 0xD6, 0x6B) : QColor(0xF2, 0x7A, 0x6E));
    dolgu.setColorAt(1, kuruldu ? QColor(0x2E, 0x8B, 0x2E) : QColor(0xC0, 0x25, 0x1C));
    g.setPen(QPen(kuruldu ? QColor(0x1F, 0x66, 0x1F) : QColor(0x8A, 0x17, 0x11), 1));
    g.setBrush(dolgu);
    g.drawEllipse(r);
    // The stroke width scales with the size (boyut / 7, about 2.3 px at 16), and the brush is
    // cleared so the tick path is drawn as a line, not filled.
    g.setPen(QPen(Qt::white, boyut / 7.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    const double s = boyut;
    // Every point is a fraction of the size, so each icon size draws the same shape.
    if (kuruldu) {
        QPainterPath tik;
        tik.moveTo(s * 0.27, s * 0.52);
        tik.lineTo(s * 0.44, s * 0.68);
        tik.lineTo(s * 0.74, s * 0.34);
        g.drawPath(tik);
    } else {
        g.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
        g.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
    }
    return p;
}

} // namespace

CihazGridModeli::CihazGridModeli(QObject *parent)
    : QIdentityProxyModel(parent)
{}

const QStringList &CihazGridModeli::kolonlar()
{
    static const QStringList k
        = {QStringLiteral("aktif"),        QStringLiteral("cihazno"),  QStringLiteral("cihazadi"),
           QStringLiteral("baglantitipi"), QStringLiteral("makineno"), QStringLiteral("portno"),
           QStringLiteral("baudrate"),     QStringLiteral("ipadres"),  QStringLiteral("ipport"),
           QStringLiteral("durum")};
    return k;
}

// Each list is built once; any other column gets the empty static list, which data() takes as
// having no look-up, so the raw value is shown.
const CihazGridModeli::Secenekler &CihazGridModeli::secenekler(const QString &kolon)
{
    static const Secenekler tip = {{1, QStringLiteral("Ethernet")}, {2, QStringLiteral("Comm Port")}};
    static const Secenekler port = {{1, QStringLiteral("Com1")},
                                    {2, QStringLiteral("Com2")},
                                    {3, QStringLiteral("Com3")},
                                    {4, QStringLiteral("Com4")}};
    static const Secenekler baud = {{1, QStringLiteral("9600")},
                                    {2, QStringLiteral("19200")},
                                    {3, QStringLiteral("38400")},
                                    {4, QStringLiteral("57600")},
                                    {5, QStringLiteral("115200")}};
    static const Secenekler yok;
    if (kolon == QLatin1String("baglantitipi"))
        return tip;
    if (kolon == QLatin1String("portno"))
        return port;
    if (kolon == QLatin1String("baudrate"))
        return baud;
    return yok;
}

// Any state other than 1 or 2, such as 0, gives an empty string, so the cell shows no text.
QString CihazGridModeli::durumMetni(int durum, bool korumasiz)
{
    switch (durum) {
    case 1:
        return korumasiz ? QStringLiteral("Bağlantı Kuruldu (korumasız)") : QStringLiteral("Bağlantı Kuruldu");
    case 2:
        return QStringLiteral("Bağ. Kurulamadı");
    default:
        return {};
    }
}

QIcon CihazGridModeli::durumResmi(int durum)
{
    if (durum != 1 && durum != 2)
        return {};
    // Each icon is rendered once, on first use, at four sizes, so the view can take a pixmap close
    // to the size it draws.
    static const QIcon kuruldu = [] {
        QIcon i;
        for (int boyut : {14, 16, 20, 28})
            i.addPixmap(rozet(true, boyut));
        return i;
    }();
    static const QIcon kurulamadi = [] {
        QIcon i;
        for (int boyut : {14, 16, 20, 28})
            i.addPixmap(rozet(false, boyut));
        return i;
    }();
    return durum == 1 ? kuruldu : kurulamadi;
}

// Names come from the source QSqlQueryModel's record; with no source, or a source of any other
// kind, the name is empty and the overrides fall through to the base behaviour.
QString CihazGridModeli::kolonAdi(int column) const
{
    const auto *tablo = qobject_cast<const QSqlQueryModel *>(sourceModel());
    return tablo ? tablo->record().fieldName(column) : QString();
}

// Gives -1 when the field is missing or the source is not a QSqlQueryModel.
int CihazGridModeli::kolon(const QString &ad) const
{
    const auto *tablo = qobject_cast<const QSqlQueryModel *>(sourceModel());
    return tablo ? tablo->record().indexOf(ad) : -1;
}

// Prefers the state kept outside the table, looked up by the row's "id"; when no callback is set,
// or it returns nothing, the "durum" value stored in the table is used.
int CihazGridModeli::durum(const QModelIndex &index) const
{
    if (m_durumlar) {
        const int id
            = QIdentityProxyModel::data(index.siblingAtColumn(kolon(QStringLiteral("id"))), Qt::EditRole).toInt();
        if (const std::optional<int> okunan = m_durumlar(id))
            return *okunan;
    }
    return QIdentityProxyModel::data(index, Qt::EditRole).toInt();
}

// Only the state column is signalled, for every row, and only for the display and decoration roles
// that data() computes from the callbacks; nothing is sent when the column is missing or the grid
// is empty.
void CihazGridModeli::durumlarDegisti()
{
    const int c = kolon(QStringLiteral("durum"));
    if (c >= 0 && rowCount() > 0)
        Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::DisplayRole, Qt::DecorationRole});
}

// Each role is worked out from the raw EditRole value of the cell; roles not handled below go to
// the source unchanged.
QVariant CihazGridModeli::data(const QModelIndex &index, int role) const
{
    const QString ad = kolonAdi(index.column());
    const QVariant deger = QIdentityProxyModel::data(index, Qt::EditRole);
    if (ad == QLatin1String("aktif")) {
        // A value of 1 is ticked; any other value, including null, is clear.
        if (role == Qt::CheckStateRole)
            return deger.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        // The check box fills the cell, so the raw number is not drawn beside it.
        if (role == Qt::DisplayRole)
            return {};
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    } else if (ad == QLatin1String("durum")) {
        if (role == Qt::DisplayRole) {
            const int cihazno
                = QIdentityProxyModel::data(index.siblingAtColumn(kolon(QStringLiteral("cihazno"))), Qt::EditRole)
                      .toInt();
            // The "korumasiz" question is asked only when its callback is set, and it is keyed by
            // terminal number, not by row id.
            return durumMetni(durum(index), m_korumasiz && m_korumasiz(cihazno));
        }
        if (role == Qt::DecorationRole)
            return durumResmi(durum(index));
    } else if (role == Qt::DisplayRole) {
        const Secenekler &s = secenekler(ad);
        // Only a non-null value in a look-up column is translated; a code that is not in the list,
        // such as baudrate 7, falls through and is shown as the number.
        if (!s.isEmpty() && !deger.isNull()) {
            for (const auto &[kod, metin] : s) {
                if (kod == deger.toInt())
                    return metin;
            }
        }
    }
    return QIdentityProxyModel::data(index, role);
}

bool CihazGridModeli::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QString ad = kolonAdi(index.column());
    // A tick stores 1 and any other check state stores 0, written with EditRole so the table holds
    // the code.
    if (role == Qt::CheckStateRole && ad == QLatin1String("aktif"))
        return QIdentityProxyModel::setData(index, value.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
    if (role == Qt::EditRole && ad == QLatin1String("cihazno")) {
        // The edited row is left out of the search, so entering the number it already has is
        // accepted.
        const int sahibi = cihazNoSatiri(value.toInt(), index.row());
        if (sahibi >= 0) {
            const QString cihazAdi = this->index(sahibi, kolon(QStringLiteral("cihazadi"))).data().toString();
            Messages::warning(qobject_cast<QWidget *>(QObject::parent()),
                              QStringLiteral("%1 numaralı cihaz zaten var (\"%2\"). Her cihazın numarası farklı "
                                             "olmalıdır; lütfen başka bir numara giriniz.")
                                  .arg(value.toInt())
                                  .arg(cihazAdi));
            // Returning false means the duplicate number is never written to the table.
            return false;
        }
    }
    return QIdentityProxyModel::setData(index, value, role);
}

// A linear scan over every row; null numbers never match, and -1 is returned when there is no
// "cihazno" column.
int CihazGridModeli::cihazNoSatiri(int cihazno, int haric) const
{
    const int c = kolon(QStringLiteral("cihazno"));
    if (c < 0)
        return -1;
    // Every row, also those not read yet.
    while (canFetchMore({}))
        const_cast<CihazGridModeli *>(this)->fetchMore({});
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant deger = QIdentityProxyModel::data(this->index(r, c), Qt::EditRole);
        if (r != haric && !deger.isNull() && deger.toInt() == cihazno)
            return r;
    }
    return -1;
}

void CihazGridModeli::setSourceModel(QAbstractItemModel *model)
{
    // The afterInsert hook moves from the old DataSet to the new one, so only the current source
    // gets numbers filled in; a source that is not a DataSet gets none.
    if (auto *eski = qobject_cast<DataSet *>(sourceModel()))
        disconnect(eski, &DataSet::afterInsert, this, nullptr);
    QIdentityProxyModel::setSourceModel(model);
    if (auto *tablo = qobject_cast<DataSet *>(model))
        connect(tablo, &DataSet::afterInsert, this, &CihazGridModeli::yeniSatir);
}

void CihazGridModeli::yeniSatir()
{
    // The static_cast relies on this slot being connected only for a DataSet source; the new row
    // is that DataSet's current row.
    const auto *tablo = static_cast<DataSet *>(sourceModel());
    const int satir = tablo->currentRow();
    int no = 1;
    // Counts up from 1 and skips the new row itself: with 1, 2 and 4 in use, the new row gets 3.
    while (cihazNoSatiri(no, satir) >= 0)
        ++no;
    // Written through the base class, so setData's duplicate check and warning are bypassed.
    QIdentityProxyModel::setData(index(satir, kolon(QStringLiteral("cihazno"))), no, Qt::EditRole);
}

Qt::ItemFlags CihazGridModeli::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    const QString ad = kolonAdi(index.column());
    // "aktif" loses its text editor and is changed only through its check box.
    if (ad == QLatin1String("durum"))
        f &= ~Qt::ItemIsEditable;
    else if (ad == QLatin1String("aktif"))
        f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
}

QVariant CihazGridModeli::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display captions are replaced; vertical headers and other roles come from
    // the source.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString baslik = basliklar().value(kolonAdi(section));
        if (!baslik.isEmpty())
            return baslik;
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

SecimDelegesi::SecimDelegesi(const CihazGridModeli::Secenekler &secenekler, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_secenekler(secenekler)
{}

// Items keep the list order, and each carries its code as user data.
QWidget *SecimDelegesi::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *liste = new QComboBox(parent);
    for (const auto &[kod, metin] : m_secenekler)
        liste->addItem(metin, kod);
    return liste;
}

void SecimDelegesi::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *liste = static_cast<QComboBox *>(editor);
    // findData gives -1 for a value that is not in the list, such as a null cell, which leaves the
    // combo with nothing selected.
    liste->setCurrentIndex(liste->findData(index.data(Qt::EditRole).toInt()));
}

void SecimDelegesi::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *liste = static_cast<QComboBox *>(editor);
    // With nothing selected nothing is written, so an empty combo never overwrites the stored
    // code.
    if (liste->currentIndex() >= 0)
        model->setData(index, liste->currentData(), Qt::EditRole);
}
