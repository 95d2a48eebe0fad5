#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QIdentityProxyModel>
#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

// The device grid's view of the terminal table: captions, the look-up texts of the
// link type, port and baud-rate codes, "Aktif" as a check box (1 ticked, 0 clear),
// and "Durum" as a picture with its text, read-only. Values stay the table's codes;
// only what is shown changes.
//
// A terminal number names one terminal: passes and doors find the terminal by it. So a
// number that another row of the grid holds is refused with a warning, and a new row
// takes the smallest free number instead of the table's default.
class CihazGridModeli : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using Secenekler = QList<QPair<int, QString>>; // code, text

    explicit CihazGridModeli(QObject *parent = nullptr);

    // The grid's columns, in the order shown; the table's other columns are hidden.
    static const QStringList &kolonlar();
    // The look-up of a column ("baglantitipi", "portno", "baudrate"), empty for others.
    static const Secenekler &secenekler(const QString &kolon);
    // "Bağlantı Kuruldu" for 1, "Bağ. Kurulamadı" for 2, empty otherwise.
    // `korumasiz`: linked without a key, which the state of a connected terminal says.
    static QString durumMetni(int durum, bool korumasiz = false);
    // Which terminals are linked without a key (asked of the panel as the grid is drawn).
    void setKorumasiz(std::function<bool(int cihazno)> soru) { m_korumasiz = std::move(soru); }
    // The states as last read apart from the table (by row id), shown over the table's
    // own; durumlarDegisti() redraws them.
    void setDurumlar(std::function<std::optional<int>(int id)> soru) { m_durumlar = std::move(soru); }
    void durumlarDegisti();
    static QIcon durumResmi(int durum);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel *model) override;

    QString kolonAdi(int column) const;
    int kolon(const QString &ad) const;

    // The row other than `haric` whose terminal number is `cihazno`, or -1.
    int cihazNoSatiri(int cihazno, int haric) const;

private:
    void yeniSatir();

    int durum(const QModelIndex &index) const;

    std::function<bool(int)> m_korumasiz;
    std::function<std::optional<int>(int)> m_durumlar;
};

// The editor of a look-up column: a list of the column's texts, storing the code.
class SecimDelegesi : public QStyledItemDelegate
{
    Q_OBJECT
public:
    SecimDelegesi(const CihazGridModeli::Secenekler &secenekler, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    CihazGridModeli::Secenekler m_secenekler;
};
