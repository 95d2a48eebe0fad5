#pragma once

#include <QIdentityProxyModel>
#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

#include <functional>

class QTableView;

// A table's grid in a door window: which columns show, in which order, under which
// captions; code columns shown by their texts (a fixed list, or a look-up in another
// table) and edited with a list of the texts; check-box columns (1 ticked, 0 clear);
// read-only columns. The values stay the table's own.
class KolonModeli : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using Secenekler = QList<QPair<QVariant, QString>>; // value, text

    struct Kolon
    {
        QString ad;
        QString baslik;
        std::function<Secenekler()> secenekler = {}; // none: the value itself
        bool onay = false;                           // a check box
        bool saltOkunur = false;
    };

    KolonModeli(QList<Kolon> kolonlar, QObject *parent = nullptr);

    // Shows `view` over this model: the listed columns in their order, the others hidden.
    void goster(QTableView *view);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Kolon *kolon(int section) const;

    QList<Kolon> m_kolonlar;
};

// The list of texts a code column is edited with.
class SecenekDelegesi : public QStyledItemDelegate
{
    Q_OBJECT
public:
    SecenekDelegesi(std::function<KolonModeli::Secenekler()> secenekler, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    std::function<KolonModeli::Secenekler()> m_secenekler;
};
